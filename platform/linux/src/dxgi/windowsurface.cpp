/*
 * Makes a Vulkan surface from the native handles SDL reports for a window, and reads the window's
 * size in pixels. The creation functions are looked up through the instance by name, so a missing
 * extension is an error returned to the caller.
 */
#include "windowsurface.h"

#include <SDL_syswm.h>

#define VK_USE_PLATFORM_XLIB_KHR
#define VK_USE_PLATFORM_WAYLAND_KHR
#include <vulkan/vulkan_wayland.h>
#include <vulkan/vulkan_xlib.h>

// The caller owns the surface and must destroy it before the instance. It is null after any
// failure that comes before the creation call.
VkResult WindowSurface::Create(VkInstance instance, SDL_Window* window, VkSurfaceKHR* surface) {
  *surface = VK_NULL_HANDLE;
  SDL_SysWMinfo info;
  // SDL checks the version the caller filled in, so it must be set before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) {
    return VK_ERROR_SURFACE_LOST_KHR;
  }
  // The instance enables each surface extension the loader offers; where
  // one is missing, its entry point is null.
  if (info.subsystem == SDL_SYSWM_X11) {
    auto create = reinterpret_cast<PFN_vkCreateXlibSurfaceKHR>(
        vkGetInstanceProcAddr(instance, "vkCreateXlibSurfaceKHR"));
    if (create == nullptr) {
      return VK_ERROR_SURFACE_LOST_KHR;
    }
    VkXlibSurfaceCreateInfoKHR made{};
    made.sType = VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR;
    made.dpy = info.info.x11.display;
    made.window = info.info.x11.window;
    return create(instance, &made, nullptr, surface);
  }
  if (info.subsystem == SDL_SYSWM_WAYLAND) {
    auto create = reinterpret_cast<PFN_vkCreateWaylandSurfaceKHR>(
        vkGetInstanceProcAddr(instance, "vkCreateWaylandSurfaceKHR"));
    if (create == nullptr) {
      return VK_ERROR_SURFACE_LOST_KHR;
    }
    VkWaylandSurfaceCreateInfoKHR made{};
    made.sType = VK_STRUCTURE_TYPE_WAYLAND_SURFACE_CREATE_INFO_KHR;
    made.display = info.info.wl.display;
    made.surface = info.info.wl.surface;
    return create(instance, &made, nullptr, surface);
  }
  return VK_ERROR_SURFACE_LOST_KHR;
}

[[gnu::hot]] void WindowSurface::PixelSize(SDL_Window* window, int* width, int* height) {
  SDL_GetWindowSizeInPixels(window, width, height);
}
