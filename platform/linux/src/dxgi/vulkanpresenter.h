#pragma once

#include <memory>
#include <vector>

#include <SDL.h>
#include <vulkan/vulkan.h>

#include "vulkan/gpucopypass.h"
#include "dxgiinterfaces.h"
#include "presenter.h"

class GpuImage;
class GpuImageView;

// Shows images in an SDL window through a Vulkan surface and swapchain on
// the device's queue. Follows the window's size on its own: a swapchain that
// is out of date or no longer matches the surface is made again, and a
// window with no area (minimised) is skipped.
class VulkanPresenter final : public Presenter {
public:
  // Shows image, the back buffer's. srgb picks an sRGB swapchain format, so
  // that an sRGB back buffer's bytes arrive unchanged.
  static VkResult Create(ISwapChainDevice& device, SDL_Window* window,
                         std::shared_ptr<GpuImage> image, bool srgb,
                         std::unique_ptr<VulkanPresenter>* presenter);
  ~VulkanPresenter() override;
  VulkanPresenter(const VulkanPresenter&) = delete;
  VulkanPresenter& operator=(const VulkanPresenter&) = delete;

  // Records the copy of the image (scaled to the window) after the device's
  // work, submits and presents. An image of the window's size is drawn
  // across by the copy pass, others are blitted.
  HRESULT Present(UINT syncInterval, bool* shown) override;
  long ImageHolds() const override { return source != nullptr ? 1 : 0; }

private:
  VulkanPresenter(ISwapChainDevice& device, SDL_Window* window, std::shared_ptr<GpuImage> image,
                  bool srgb)
      : device(device), window(window), image(std::move(image)), srgb(srgb) {}
  VkResult Show(bool* shown);
  // Whether the window's size in pixels is the swapchain's, without asking
  // the surface.
  bool WindowMatches() const;
  VkResult CurrentExtent(VkExtent2D* extent);
  // The size a swapchain takes on the surface as it is now.
  VkExtent2D ExtentOf(const VkSurfaceCapabilitiesKHR& caps) const;
  // A new swapchain, of the size the surface has when it is made; VK_NOT_READY
  // (and none) while that size is empty.
  VkResult Rebuild();
  void DropSwapchain(VkSwapchainKHR keep);
  // The copy pass's view of image, made when image is new.
  VkResult SourceView(const std::shared_ptr<GpuImage>& image);

  ISwapChainDevice& device;
  SDL_Window* window;
  std::shared_ptr<GpuImage> image;
  bool srgb;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  VkSurfaceFormatKHR format{};
  VkPresentModeKHR mode = VK_PRESENT_MODE_FIFO_KHR;
  VkExtent2D extent{};
  bool stale = false;
  std::vector<VkImage> images;
  // The same images wrapped once per swapchain rather than per frame: what
  // blits copy into.
  std::vector<std::shared_ptr<GpuImage>> wrapped;
  // The swapchain's images as draw targets, and the image last presented
  // as a draw source, for the copy pass (null where it cannot be made).
  std::vector<std::shared_ptr<GpuImageView>> targets;
  std::shared_ptr<GpuImageView> source;
  std::unique_ptr<GpuCopyPass> copyPass;
  // One per image: a present waits on its image's semaphore, which is not
  // signalled again before that image has been acquired again.
  std::vector<VkSemaphore> rendered;
  VkFence acquired = VK_NULL_HANDLE;
};
