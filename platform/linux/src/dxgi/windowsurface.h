#pragma once

#include <SDL.h>
#include <vulkan/vulkan.h>

// The Vulkan surface of an SDL window, made from the window system's own
// handles (an Xlib window, or a Wayland surface), so that SDL never loads
// Vulkan: the window opens while the platform's instance is made on a
// thread of its own, without waiting for the loader SDL would take.
class WindowSurface {
public:
  // VK_ERROR_SURFACE_LOST_KHR for a window of another window system, or a
  // window system whose surface extension the instance lacks.
  static VkResult Create(VkInstance instance, SDL_Window* window, VkSurfaceKHR* surface);
  // The window's size in pixels, which a surface without a size of its own
  // takes (the swapchain's size).
  static void PixelSize(SDL_Window* window, int* width, int* height);
};
