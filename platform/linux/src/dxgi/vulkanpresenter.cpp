/*
 * Puts one back buffer image on a window through a Vulkan swapchain. Create settles the surface,
 * format, present mode and fence once; Show then runs for each present: it checks the size,
 * rebuilds the swapchain if it must, acquires an image, records a draw or a blit into it, submits,
 * and queues the present. The stale flag carries an out-of-date or suboptimal answer to the next
 * attempt or the next frame. The images, wrappers, draw targets and semaphores belong to one
 * swapchain, are looked up by the acquired index and are dropped together.
 */
#include "vulkanpresenter.h"

#include <algorithm>

#include "common/platformnew.h"
#include "vulkan/gpucommands.h"
#include "vulkan/gpucopypass.h"
#include "vulkan/gpudevice.h"
#include "vulkan/gpuimage.h"
#include "vulkan/gpuresult.h"
#include "windowsurface.h"

VkResult VulkanPresenter::Create(ISwapChainDevice& device, SDL_Window* window,
                                 std::shared_ptr<GpuImage> image, bool srgb,
                                 std::unique_ptr<VulkanPresenter>* presenter) {
  presenter->reset();
  GpuDevice& gpu = device.Gpu();
  if (!gpu.SwapchainSupported()) {
    return VK_ERROR_EXTENSION_NOT_PRESENT;
  }
  // From here on an early return destroys made, and its destructor frees what exists so far. It
  // skips null handles, which is why a failed surface or fence creation sets its handle back to
  // null before returning.
  std::unique_ptr<VulkanPresenter> made(
      new (OrNull) VulkanPresenter(device, window, std::move(image), srgb));
  if (made == nullptr) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  if (WindowSurface::Create(gpu.Instance(), window, &made->surface) != VK_SUCCESS) {
    made->surface = VK_NULL_HANDLE;
    return VK_ERROR_SURFACE_LOST_KHR;
  }
  VkBool32 supported = VK_FALSE;
  vkGetPhysicalDeviceSurfaceSupportKHR(gpu.PhysicalDevice(), gpu.QueueFamily(), made->surface,
                                       &supported);
  if (!supported) {
    return VK_ERROR_INCOMPATIBLE_DISPLAY_KHR;
  }

  uint32_t count = 0;
  vkGetPhysicalDeviceSurfaceFormatsKHR(gpu.PhysicalDevice(), made->surface, &count, nullptr);
  std::vector<VkSurfaceFormatKHR> formats(count);
  vkGetPhysicalDeviceSurfaceFormatsKHR(gpu.PhysicalDevice(), made->surface, &count, formats.data());
  if (formats.empty()) {
    return VK_ERROR_FORMAT_NOT_SUPPORTED;
  }
  const VkFormat wanted[] = {
      srgb ? VK_FORMAT_B8G8R8A8_SRGB : VK_FORMAT_B8G8R8A8_UNORM,
      srgb ? VK_FORMAT_R8G8B8A8_SRGB : VK_FORMAT_R8G8B8A8_UNORM,
  };
  // The surface's first format is the fallback when neither wanted one is offered. The order of
  // wanted decides otherwise: with srgb set and a surface offering B8G8R8A8_UNORM and
  // R8G8B8A8_SRGB, the first candidate finds nothing and the second picks R8G8B8A8_SRGB.
  made->format = formats[0];
  for (VkFormat candidate : wanted) {
    auto found =
        std::find_if(formats.begin(), formats.end(),
                     [candidate](const VkSurfaceFormatKHR& f) { return f.format == candidate; });
    if (found != formats.end()) {
      made->format = *found;
      break;
    }
  }

  // Mailbox never tears and never blocks, so interval 0 runs free and
  // interval 1 is paced by the swap chain itself; FIFO, which every driver
  // has, does not tear either and is the fallback (it may block interval 0 on
  // a display that really waits for the vertical blank).
  vkGetPhysicalDeviceSurfacePresentModesKHR(gpu.PhysicalDevice(), made->surface, &count, nullptr);
  std::vector<VkPresentModeKHR> modes(count);
  vkGetPhysicalDeviceSurfacePresentModesKHR(gpu.PhysicalDevice(), made->surface, &count,
                                            modes.data());
  made->mode = std::find(modes.begin(), modes.end(), VK_PRESENT_MODE_MAILBOX_KHR) != modes.end()
                   ? VK_PRESENT_MODE_MAILBOX_KHR
                   : VK_PRESENT_MODE_FIFO_KHR;

  // Without the pass, presents blit.
  GpuCopyPass::Create(gpu, made->format.format, &made->copyPass);

  VkFenceCreateInfo fenceInfo{};
  fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
  VkResult result = vkCreateFence(gpu.Device(), &fenceInfo, nullptr, &made->acquired);
  if (result != VK_SUCCESS) {
    made->acquired = VK_NULL_HANDLE;
    return result;
  }
  *presenter = std::move(made);
  return VK_SUCCESS;
}

VulkanPresenter::~VulkanPresenter() {
  GpuDevice& gpu = device.Gpu();
  // The last frame's commands may still use the objects freed below. The swapchain has to go
  // before the surface it was made on, so the surface comes last.
  vkDeviceWaitIdle(gpu.Device());
  DropSwapchain(VK_NULL_HANDLE);
  source.reset();
  copyPass.reset();
  if (acquired != VK_NULL_HANDLE) {
    vkDestroyFence(gpu.Device(), acquired, nullptr);
  }
  if (surface != VK_NULL_HANDLE) {
    vkDestroySurfaceKHR(gpu.Instance(), surface, nullptr);
  }
}

// Lets go of everything tied to the current swapchain, the views and wrappers before the swapchain
// whose images they refer to. The raw images are the swapchain's own and are not destroyed one by
// one. The GPU must be done with them, so callers wait for the device first. A handle passed as
// keep survives and becomes the current one; VK_NULL_HANDLE leaves none.
void VulkanPresenter::DropSwapchain(VkSwapchainKHR keep) {
  VkDevice handle = device.Gpu().Device();
  for (VkSemaphore semaphore : rendered) {
    vkDestroySemaphore(handle, semaphore, nullptr);
  }
  rendered.clear();
  targets.clear();
  wrapped.clear();
  images.clear();
  if (swapchain != VK_NULL_HANDLE && swapchain != keep) {
    vkDestroySwapchainKHR(handle, swapchain, nullptr);
  }
  swapchain = keep;
}

VkExtent2D VulkanPresenter::ExtentOf(const VkSurfaceCapabilitiesKHR& caps) const {
  VkExtent2D size = caps.currentExtent;
  if (size.width == 0xFFFFFFFFu) {
    // The surface takes the swapchain's size: the window's drawable size.
    int width = 0, height = 0;
    WindowSurface::PixelSize(window, &width, &height);
    size.width = static_cast<uint32_t>(std::max(width, 0));
    size.height = static_cast<uint32_t>(std::max(height, 0));
  }
  // Tested before the clamp, which could lift an empty size to the surface's minimum: 0 x 600 with
  // a minimum of 1 x 1 would become 1 x 600 and no longer count as nothing to show.
  if (size.width == 0 || size.height == 0) {
    return VkExtent2D{0, 0};
  }
  // Within what the surface allows, whatever the window's size.
  size.width = std::clamp(size.width, caps.minImageExtent.width, caps.maxImageExtent.width);
  size.height = std::clamp(size.height, caps.minImageExtent.height, caps.maxImageExtent.height);
  // A surface may allow more than any image the device makes (an X window
  // 32767 pixels wide): then no swapchain fits it, and nothing shows.
  const uint32_t largest = device.Gpu().Properties().limits.maxImageDimension2D;
  if (size.width > largest || size.height > largest) {
    return VkExtent2D{0, 0};
  }
  return size;
}

[[gnu::hot]] bool VulkanPresenter::WindowMatches() const {
  int width = 0, height = 0;
  WindowSurface::PixelSize(window, &width, &height);
  // The sizes are signed, so they are checked to be positive before the casts. An empty window
  // counts as no match, which makes Show ask the surface.
  return width > 0 && height > 0 && static_cast<uint32_t>(width) == extent.width &&
         static_cast<uint32_t>(height) == extent.height;
}

// An empty extent is still VK_SUCCESS and tells Show to skip the frame; an error means that the
// query itself failed.
VkResult VulkanPresenter::CurrentExtent(VkExtent2D* current) {
  VkSurfaceCapabilitiesKHR caps{};
  VkResult result =
      vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device.Gpu().PhysicalDevice(), surface, &caps);
  if (result != VK_SUCCESS) {
    return result;
  }
  *current = ExtentOf(caps);
  return VK_SUCCESS;
}

VkResult VulkanPresenter::Rebuild() {
  GpuDevice& gpu = device.Gpu();
  // The old images may still be read by the last frame's copy.
  vkDeviceWaitIdle(gpu.Device());
  // Asked right before the swapchain is made: a window in a storm of
  // resizes may have changed its size since the last look.
  VkSurfaceCapabilitiesKHR caps{};
  VkResult result = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(gpu.PhysicalDevice(), surface, &caps);
  if (result != VK_SUCCESS) {
    return result;
  }
  const VkExtent2D wanted = ExtentOf(caps);
  if (wanted.width == 0 || wanted.height == 0) {
    return VK_NOT_READY;
  }
  if (!(caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT)) {
    return VK_ERROR_FEATURE_NOT_PRESENT;
  }
  // One image above the minimum lets the next acquire find one sooner. A maxImageCount of 0 means
  // no limit: a minimum of 2 gives 3 images without a limit, but 2 where the maximum is 2.
  uint32_t imageCount = std::max(caps.minImageCount + 1, 2u);
  if (caps.maxImageCount != 0) {
    imageCount = std::min(imageCount, caps.maxImageCount);
  }
  VkCompositeAlphaFlagBitsKHR alpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  if (!(caps.supportedCompositeAlpha & alpha)) {
    // Without opaque, the lowest supported bit is taken: a mask of binary 1100 gives 4. The loop
    // ends by itself when the shift pushes the bit out and leaves 0.
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
      if (caps.supportedCompositeAlpha & bit) {
        alpha = static_cast<VkCompositeAlphaFlagBitsKHR>(bit);
        break;
      }
    }
  }

  VkSwapchainCreateInfoKHR info{};
  info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
  info.surface = surface;
  info.minImageCount = imageCount;
  info.imageFormat = format.format;
  info.imageColorSpace = format.colorSpace;
  info.imageExtent = wanted;
  info.imageArrayLayers = 1;
  // Drawing needs both the copy pass and a surface that allows colour attachments. Otherwise
  // targets stays empty and presents blit, which is why transfer use is asked for in either case.
  const bool drawn =
      copyPass != nullptr && (caps.supportedUsageFlags & VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT) != 0;
  info.imageUsage =
      VK_IMAGE_USAGE_TRANSFER_DST_BIT | (drawn ? VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT : 0);
  info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.preTransform = caps.currentTransform;
  info.compositeAlpha = alpha;
  info.presentMode = mode;
  info.clipped = VK_TRUE;
  info.oldSwapchain = swapchain;
  VkSwapchainKHR made = VK_NULL_HANDLE;
  result = vkCreateSwapchainKHR(gpu.Device(), &info, nullptr, &made);
  // Handing over the old swapchain retires it even when the creation fails, so it is dropped on
  // both paths, but only after the call that still reads its handle. After a failure swapchain is
  // null, and the next Show builds afresh.
  DropSwapchain(VK_NULL_HANDLE);
  if (result != VK_SUCCESS) {
    return result;
  }
  swapchain = made;
  extent = wanted;
  stale = false;

  uint32_t count = 0;
  // The driver may make more images than minImageCount asked for, so the arrays are sized by the
  // count it reports.
  vkGetSwapchainImagesKHR(gpu.Device(), swapchain, &count, nullptr);
  images.resize(count);
  vkGetSwapchainImagesKHR(gpu.Device(), swapchain, &count, images.data());
  GpuImageDesc desc;
  desc.format = format.format;
  desc.width = extent.width;
  desc.height = extent.height;
  desc.usage = info.imageUsage;
  for (VkImage image : images) {
    wrapped.push_back(GpuImage::Wrap(gpu, desc, image, VK_IMAGE_LAYOUT_UNDEFINED));
    if (wrapped.back() == nullptr) {
      // A half-built set is not kept: with swapchain null again, the next Show starts over instead
      // of indexing lists that are too short.
      DropSwapchain(VK_NULL_HANDLE);
      return VK_ERROR_OUT_OF_HOST_MEMORY;
    }
  }
  VkSemaphoreCreateInfo semaphoreInfo{};
  semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
  for (uint32_t i = 0; i < count; ++i) {
    VkSemaphore semaphore = VK_NULL_HANDLE;
    result = vkCreateSemaphore(gpu.Device(), &semaphoreInfo, nullptr, &semaphore);
    if (result != VK_SUCCESS) {
      DropSwapchain(VK_NULL_HANDLE);
      return result;
    }
    rendered.push_back(semaphore);
  }
  if (drawn) {
    for (const std::shared_ptr<GpuImage>& image : wrapped) {
      std::shared_ptr<GpuImageView> view;
      if (GpuImageView::Create(gpu, image, format.format, 0, 0, 1, &view) != VK_SUCCESS) {
        // All or nothing: an empty list makes Show blit each frame of this swapchain, so a view
        // that cannot be made does not fail the rebuild.
        targets.clear();
        break;
      }
      targets.push_back(view);
    }
  }
  return VK_SUCCESS;
}

[[gnu::hot]] VkResult VulkanPresenter::SourceView(const std::shared_ptr<GpuImage>& image) {
  // Show passes the same image each time, so the view is made once and later presents return here.
  if (source != nullptr && &source->Image() == image.get()) {
    return VK_SUCCESS;
  }
  source.reset();
  // A shader can only read an image made with sampled use. The error does not reach the program:
  // Show takes the blit instead.
  if (!(image->Desc().usage & VK_IMAGE_USAGE_SAMPLED_BIT)) {
    return VK_ERROR_FORMAT_NOT_SUPPORTED;
  }
  return GpuImageView::Create(device.Gpu(), image, image->Desc().format, 0, 0, 1, &source);
}

// The sync interval is not used here; the present mode chosen in Create decides the waiting.
[[gnu::hot]] HRESULT VulkanPresenter::Present(UINT, bool* shown) {
  return FromVulkan(Show(shown));
}

[[gnu::hot]] VkResult VulkanPresenter::Show(bool* shown) {
  *shown = false;
  GpuDevice& gpu = device.Gpu();
  uint32_t index = 0;
  // A second try covers a window that changed size between the look at
  // the surface and the acquire.
  for (int attempt = 0;; ++attempt) {
    // Asking the surface is a round trip to the X server (and a reply
    // allocated) each time: it is asked only when the window's size, as
    // SDL last heard it, is not the swapchain's, or a present or acquire
    // said the swapchain is out of date.
    VkResult result = VK_SUCCESS;
    // Starting from the swapchain's own extent means that, when the surface is not asked, the
    // comparison below finds no difference and nothing is rebuilt.
    VkExtent2D current = extent;
    if (swapchain == VK_NULL_HANDLE || stale || !WindowMatches()) {
      result = CurrentExtent(&current);
    }
    if (result != VK_SUCCESS) {
      return result;
    }
    if (current.width == 0 || current.height == 0) {
      return VK_SUCCESS;
    }
    // A stale swapchain is rebuilt even at an unchanged size. If only SDL's size differs and the
    // surface still reports the old extent, the swapchain stays.
    if (swapchain == VK_NULL_HANDLE || stale || current.width != extent.width ||
        current.height != extent.height) {
      result = Rebuild();
      if (result == VK_NOT_READY) {
        // Shrunk to nothing meanwhile: nothing to show.
        return VK_SUCCESS;
      }
      if (result != VK_SUCCESS) {
        return result;
      }
    }
    // The acquire signals a fence that is waited for below, so the image is ready before any
    // commands are submitted and the submit needs no semaphore to wait on.
    result = vkAcquireNextImageKHR(gpu.Device(), swapchain, UINT64_MAX, VK_NULL_HANDLE, acquired,
                                   &index);
    if (result == VK_ERROR_OUT_OF_DATE_KHR && attempt == 0) {
      stale = true;
      continue;
    }
    if (result == VK_ERROR_OUT_OF_DATE_KHR) {
      // Still changing: this frame is dropped, the next one rebuilds.
      stale = true;
      return VK_SUCCESS;
    }
    if (result != VK_SUCCESS && result != VK_SUBOPTIMAL_KHR) {
      return result;
    }
    // A suboptimal image was still acquired and can be presented, so this frame goes on and the
    // next one rebuilds.
    stale = result == VK_SUBOPTIMAL_KHR;
    vkWaitForFences(gpu.Device(), 1, &acquired, VK_TRUE, UINT64_MAX);
    // The next acquire needs the fence unsignalled.
    vkResetFences(gpu.Device(), 1, &acquired);
    break;
  }

  VkCommandBuffer commands = device.Recorder();
  if (commands == VK_NULL_HANDLE) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  const bool scaled = image->Desc().width != extent.width || image->Desc().height != extent.height;
  // With no copy pass targets is empty, so the index test also guards the use of copyPass below. A
  // 1280 x 720 image in a 1920 x 1080 window is scaled and takes the linear blit; at equal sizes a
  // blit uses nearest and keeps the texels as they are.
  if (!scaled && index < targets.size() && SourceView(image) == VK_SUCCESS) {
    const std::shared_ptr<GpuImageView>& target = targets[index];
    copyPass->Record(commands, *source, *target);
    target->Image().Transition(commands, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
    device.Keep(source);
    device.Keep(target);
  } else {
    const std::shared_ptr<GpuImage>& target = wrapped[index];
    image->BlitTo(commands, *target, scaled ? VK_FILTER_LINEAR : VK_FILTER_NEAREST);
    target->Transition(commands, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
    device.Keep(image);
    device.Keep(target);
  }
  GpuSubmitSync sync;
  // The submit signals this image's semaphore and the present waits on it, so the image is not
  // shown before the copy has finished.
  sync.signal = rendered[index];
  VkResult result = device.Submit(&sync);
  if (result != VK_SUCCESS) {
    return result;
  }

  VkPresentInfoKHR present{};
  present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
  present.waitSemaphoreCount = 1;
  present.pWaitSemaphores = &rendered[index];
  present.swapchainCount = 1;
  present.pSwapchains = &swapchain;
  present.pImageIndices = &index;
  result = vkQueuePresentKHR(gpu.Queue(), &present);
  // Neither result is passed on as an error: the flag makes the next Show rebuild the swapchain.
  if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_SUBOPTIMAL_KHR) {
    stale = true;
    result = VK_SUCCESS;
  }
  *shown = result == VK_SUCCESS;
  return result;
}
