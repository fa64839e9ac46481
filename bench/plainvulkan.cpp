/*
 * Draws one indexed triangle list with direct Vulkan 1.3 calls, into an offscreen image or into an
 * SDL window's swapchain, and writes the inputs of such a draw to a file or reads them back.
 * Create has to succeed first; after it, Frame draws, handing over to WindowFrame when there is a
 * window, and ReadPixels copies the offscreen image to the caller. These methods share one command
 * buffer and one fence, and wait for the GPU before they report success, so the next call can
 * record and write again. A Create that fails leaves what it made in the members, for the
 * destructor to release. Save and Load work on a Setup alone and need no device.
 */
#include "plainvulkan.h"

#include <SDL.h>
#include <SDL_vulkan.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// SPIR-V words: OpEntryPoint, OpDecorate, and the Binding decoration.
const std::uint32_t OpEntryPoint = 15;
const std::uint32_t OpDecorate = 71;
const std::uint32_t DecorationBinding = 33;

// The module's first entry point and the bindings it declares.
void Inspect(const std::vector<std::uint32_t>& code, std::string* entryPoint,
             std::vector<std::uint32_t>* bindings) {
  // A SPIR-V module opens with a header of five words, so the instructions start at word 5.
  for (std::size_t at = 5; at < code.size();) {
    // The first word of an instruction holds its opcode in the low half and its length in words,
    // this word included, in the high half. 0x00040047 is opcode 71, OpDecorate, with a length of
    // 4.
    const std::uint32_t opcode = code[at] & 0xffff;
    const std::uint32_t count = code[at] >> 16;
    // A length of zero would keep the loop on the same word for ever, and one past the end would
    // read outside the module. Either ends the scan, with what was found so far kept.
    if (count == 0 || at + count > code.size()) break;
    // The operands are the execution model, the function's id and then the name, which starts at
    // the fourth word as a zero-terminated string. The test for an empty string keeps the first
    // entry point when a module has several.
    if (opcode == OpEntryPoint && entryPoint->empty() && count > 3) {
      *entryPoint = reinterpret_cast<const char*>(&code[at + 3]);
    } else if (opcode == OpDecorate && count == 4 && code[at + 2] == DecorationBinding) {
      // The operands are the target, the decoration and its value, so the number is the fourth
      // word. The numbers come in the module's order, which need not be ascending; MakePipeline
      // sorts them.
      bindings->push_back(code[at + 3]);
    }
    at += count;
  }
}

// Returns a null handle when creation fails, which is how MakePipeline notices, since the result
// code isn't passed on. The caller owns the module.
VkShaderModule MakeModule(VkDevice device, const std::vector<std::uint32_t>& code) {
  VkShaderModuleCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
  // Vulkan takes the size in bytes, not in words: a module of 300 words passes 1200.
  info.codeSize = code.size() * sizeof(std::uint32_t);
  info.pCode = code.data();
  VkShaderModule module = VK_NULL_HANDLE;
  vkCreateShaderModule(device, &info, nullptr, &module);
  return module;
}

// Records a layout change together with the wait around it: the source stages finish and their
// writes become available before the target stages touch the image. Coming from
// VK_IMAGE_LAYOUT_UNDEFINED, the old contents may be lost, so that suits only images about to be
// cleared or overwritten.
void ImageBarrier(VkCommandBuffer commands, VkImage image, VkImageAspectFlags aspects,
                  VkImageLayout from, VkImageLayout to, VkPipelineStageFlags sourceStages,
                  VkAccessFlags sourceAccess, VkPipelineStageFlags targetStages,
                  VkAccessFlags targetAccess) {
  VkImageMemoryBarrier barrier{};
  barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
  barrier.srcAccessMask = sourceAccess;
  barrier.dstAccessMask = targetAccess;
  barrier.oldLayout = from;
  barrier.newLayout = to;
  // The image stays with the one queue family in use, so no ownership passes between families.
  // Left at zero, these fields would name family 0.
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = image;
  // One mip level and one layer, which is all that the images here have.
  barrier.subresourceRange = {aspects, 0, 1, 0, 1};
  vkCmdPipelineBarrier(commands, sourceStages, targetStages, 0, 0, nullptr, 0, nullptr, 1,
                       &barrier);
}

// The depth and stencil tests may run before or after the fragment program, so a barrier for the
// depth image has to name both test stages. Color is read and written in the output stage.
const VkPipelineStageFlags AttachmentStages = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                                              VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT |
                                              VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
// Reads count as well as writes, as load operations and tests read the attachments before anything
// new is written.
const VkAccessFlags ColorAccess =
    VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
const VkAccessFlags DepthAccess =
    VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
// Depth and stencil share one image, and a layout change on such an image names both aspects.
const VkImageAspectFlags DepthStencil = VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;

}  // namespace

// Releases things in the reverse order of dependence: what the device made, then the device, then
// the surface, then the instance. The checks on device and instance let it run after a Create that
// stopped early, and the vkDestroy calls accept null handles for whatever was not reached.
PlainVulkan::~PlainVulkan() {
  if (device != VK_NULL_HANDLE) {
    // Nothing may be destroyed while the GPU still uses it, and a call that failed after its
    // submission may have left work running.
    vkDeviceWaitIdle(device);
    // Just the views are destroyed here; the images in swapImages belong to the swapchain and go
    // with it.
    for (VkImageView view : swapViews) vkDestroyImageView(device, view, nullptr);
    // Without the extension, a device has no such function.
    if (swapchain != VK_NULL_HANDLE) vkDestroySwapchainKHR(device, swapchain, nullptr);
    vkDestroySemaphore(device, acquired, nullptr);
    vkDestroySemaphore(device, drawn, nullptr);
    vkDestroyFence(device, fence, nullptr);
    // The pool takes frameCommands with it, as the descriptor pool below takes descriptorSet, so
    // neither is freed by itself.
    vkDestroyCommandPool(device, commandPool, nullptr);
    vkDestroyPipeline(device, pipeline, nullptr);
    vkDestroyPipelineLayout(device, pipelineLayout, nullptr);
    vkDestroyDescriptorPool(device, descriptorPool, nullptr);
    vkDestroyDescriptorSetLayout(device, setLayout, nullptr);
    vkDestroyShaderModule(device, vertexModule, nullptr);
    vkDestroyShaderModule(device, pixelModule, nullptr);
    for (Buffer& buffer : uniformBuffers) Destroy(buffer);
    Destroy(readBuffer);
    Destroy(indexBuffer);
    Destroy(vertexBuffer);
    Destroy(depth);
    Destroy(color);
    vkDestroyDevice(device, nullptr);
  }
  if (instance != VK_NULL_HANDLE) {
    // The surface was made from the instance and the swapchain used it, so it goes between the
    // two.
    if (surface != VK_NULL_HANDLE) vkDestroySurfaceKHR(instance, surface, nullptr);
    vkDestroyInstance(instance, nullptr);
  }
}

// Builds everything in order of need and stops at the first failure, with the name of the failed
// step in error. The order matters: the swapchain may change the size and the color format, which
// the images, the read buffer and the pipeline then use, and the pipeline binds uniform buffers
// that must exist by then. It is meant to be called once per object, as it doesn't release earlier
// handles.
bool PlainVulkan::Create(const Setup& setup, std::string* error) {
  // In a window these are just a first wish; MakeSwapchain replaces them when the surface dictates
  // its size.
  width = setup.width;
  height = setup.height;
  std::memcpy(clearColor.float32, setup.clearColor, sizeof(clearColor.float32));

  VkApplicationInfo application{};
  application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
  application.pApplicationName = "plain";
  application.apiVersion = VK_API_VERSION_1_3;
  VkInstanceCreateInfo instanceInfo{};
  instanceInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  instanceInfo.pApplicationInfo = &application;
  // In a window, the surface extensions SDL asks for.
  window = setup.window;
  std::vector<const char*> instanceExtensions;
  if (window != nullptr) {
    unsigned int count = 0;
    // The first call gives the number of names and the second fills them in. The enumerations
    // below follow the same pattern.
    SDL_Vulkan_GetInstanceExtensions(window, &count, nullptr);
    instanceExtensions.resize(count);
    SDL_Vulkan_GetInstanceExtensions(window, &count, instanceExtensions.data());
    instanceInfo.enabledExtensionCount = count;
    instanceInfo.ppEnabledExtensionNames = instanceExtensions.data();
  }
  if (vkCreateInstance(&instanceInfo, nullptr, &instance) != VK_SUCCESS) {
    *error = "vkCreateInstance";
    return false;
  }
  // The surface comes before the choice of device, since that choice asks whether a queue family
  // can present to it.
  if (window != nullptr && !SDL_Vulkan_CreateSurface(window, instance, &surface)) {
    *error = std::string("SDL_Vulkan_CreateSurface: ") + SDL_GetError();
    return false;
  }

  // The first device with Vulkan 1.3 (dynamic rendering) and graphics, as
  // the platform takes the first suitable one.
  std::uint32_t count = 0;
  vkEnumeratePhysicalDevices(instance, &count, nullptr);
  std::vector<VkPhysicalDevice> devices(count);
  vkEnumeratePhysicalDevices(instance, &count, devices.data());
  for (VkPhysicalDevice candidate : devices) {
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(candidate, &properties);
    if (properties.apiVersion < VK_API_VERSION_1_3) continue;
    // One family has to do both drawing and presenting, because a single queue is used for both.
    // Without a surface, presents keeps its starting value of true and graphics alone decides.
    std::uint32_t families = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(candidate, &families, nullptr);
    std::vector<VkQueueFamilyProperties> family(families);
    vkGetPhysicalDeviceQueueFamilyProperties(candidate, &families, family.data());
    for (std::uint32_t i = 0; i < families; ++i) {
      VkBool32 presents = VK_TRUE;
      if (surface != VK_NULL_HANDLE) {
        vkGetPhysicalDeviceSurfaceSupportKHR(candidate, i, surface, &presents);
      }
      if ((family[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) && presents) {
        physicalDevice = candidate;
        queueFamily = i;
        deviceName = properties.deviceName;
        break;
      }
    }
    // The break above leaves just the loop over families, so this one ends the search at the first
    // device that fits.
    if (physicalDevice != VK_NULL_HANDLE) break;
  }
  if (physicalDevice == VK_NULL_HANDLE) {
    *error = "no Vulkan 1.3 device";
    return false;
  }
  // Kept for MemoryType, which looks through these properties at each allocation.
  vkGetPhysicalDeviceMemoryProperties(physicalDevice, &memoryProperties);

  const float priority = 1.0f;
  VkDeviceQueueCreateInfo queueInfo{};
  queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
  queueInfo.queueFamilyIndex = queueFamily;
  queueInfo.queueCount = 1;
  queueInfo.pQueuePriorities = &priority;
  // Dynamic rendering has to be switched on here although Vulkan 1.3 includes it.
  // vkCmdBeginRendering and a pipeline without a render pass both depend on it.
  VkPhysicalDeviceVulkan13Features features13{};
  features13.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES;
  features13.dynamicRendering = VK_TRUE;
  VkDeviceCreateInfo deviceInfo{};
  deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
  deviceInfo.pNext = &features13;
  deviceInfo.queueCreateInfoCount = 1;
  deviceInfo.pQueueCreateInfos = &queueInfo;
  // A variable, as Vulkan wants a pointer to an array of names and this serves as an array of one.
  // Without a window the extension is left off.
  const char* swapchainExtension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
  if (window != nullptr) {
    deviceInfo.enabledExtensionCount = 1;
    deviceInfo.ppEnabledExtensionNames = &swapchainExtension;
  }
  if (vkCreateDevice(physicalDevice, &deviceInfo, nullptr, &device) != VK_SUCCESS) {
    *error = "vkCreateDevice";
    return false;
  }
  vkGetDeviceQueue(device, queueFamily, 0, &queue);

  // Settles depthFormat before the depth image and the pipeline read it, as the two have to agree.
  // If the device can't use the format as a depth attachment with optimal tiling, the 32-bit float
  // depth with 8-bit stencil takes its place.
  VkFormatProperties formatProperties{};
  vkGetPhysicalDeviceFormatProperties(physicalDevice, depthFormat, &formatProperties);
  if (!(formatProperties.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT)) {
    depthFormat = VK_FORMAT_D32_SFLOAT_S8_UINT;
  }
  if (window != nullptr && !MakeSwapchain(error)) {
    return false;
  }
  // In a window the swapchain supplies the color images, so color stays empty. The transfer usages
  // serve the copy in ReadPixels and the stencil clear at the end of Create; the images couldn't
  // be used there without them.
  if ((window == nullptr &&
       !MakeImage(colorFormat,
                  VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                  VK_IMAGE_ASPECT_COLOR_BIT, &color)) ||
      !MakeImage(depthFormat,
                 VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                 DepthStencil, &depth)) {
    *error = "images";
    return false;
  }

  // The read buffer holds four bytes per pixel, 1,920,000 for 800 by 600. The width is widened to
  // 64 bits first, so that the product isn't cut off at 32 bits for large sizes.
  if (!MakeBuffer(setup.vertices.size(), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, &vertexBuffer) ||
      !MakeBuffer(setup.indices.size() * sizeof(std::uint32_t), VK_BUFFER_USAGE_INDEX_BUFFER_BIT,
                  &indexBuffer) ||
      !MakeBuffer(VkDeviceSize(width) * height * 4, VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                  &readBuffer)) {
    *error = "buffers";
    return false;
  }
  // The buffers stay mapped from MakeBuffer on and their memory is coherent, so a plain copy needs
  // no flush before the first submission.
  std::memcpy(vertexBuffer.mapped, setup.vertices.data(), setup.vertices.size());
  std::memcpy(indexBuffer.mapped, setup.indices.data(),
              setup.indices.size() * sizeof(std::uint32_t));
  indexCount = static_cast<std::uint32_t>(setup.indices.size());
  // Kept because Frame and WindowFrame copy these bytes into the mapped buffers again for each
  // frame.
  uniformContents = setup.uniforms;
  uniformBuffers.resize(setup.uniforms.size());
  for (std::size_t i = 0; i < setup.uniforms.size(); ++i) {
    // Each buffer is as large as its contents, which is what lets the copies in the frame methods
    // go by the size of the contents.
    if (!MakeBuffer(setup.uniforms[i].size(), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
                    &uniformBuffers[i])) {
      *error = "uniform buffers";
      return false;
    }
  }

  if (!MakePipeline(setup)) {
    *error = "pipeline";
    return false;
  }

  VkCommandPoolCreateInfo poolInfo{};
  poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
  // The same command buffer is recorded anew for each frame, and vkResetCommandBuffer is allowed
  // only on buffers from a pool with this flag.
  poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  poolInfo.queueFamilyIndex = queueFamily;
  VkCommandBufferAllocateInfo allocateInfo{};
  allocateInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
  allocateInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  allocateInfo.commandBufferCount = 1;
  // The fence starts unsignaled, as vkQueueSubmit requires, and it is reset after each wait to
  // keep it so.
  VkFenceCreateInfo fenceInfo{};
  fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
  VkSemaphoreCreateInfo semaphoreInfo{};
  semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
  // Just the window path needs semaphores: acquired holds the drawing back until the image is
  // free, and drawn holds the presentation back until the drawing is done.
  if (window != nullptr &&
      (vkCreateSemaphore(device, &semaphoreInfo, nullptr, &acquired) != VK_SUCCESS ||
       vkCreateSemaphore(device, &semaphoreInfo, nullptr, &drawn) != VK_SUCCESS)) {
    *error = "semaphores";
    return false;
  }
  // The parts run from left to right and stop at the first failure. The comma expression puts the
  // new pool into allocateInfo after the pool exists and before the allocation reads it.
  if (vkCreateCommandPool(device, &poolInfo, nullptr, &commandPool) != VK_SUCCESS ||
      (allocateInfo.commandPool = commandPool,
       vkAllocateCommandBuffers(device, &allocateInfo, &frameCommands) != VK_SUCCESS) ||
      vkCreateFence(device, &fenceInfo, nullptr, &fence) != VK_SUCCESS) {
    *error = "commands";
    return false;
  }

  // The attachments' layouts for good, and the stencil starting at zero as
  // the viewer's fresh depth buffer does.
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vkBeginCommandBuffer(frameCommands, &begin);
  // The offscreen image stays in this layout between calls, with ReadPixels taking it out and
  // putting it back. Swapchain images get their layout in each WindowFrame instead.
  if (window == nullptr) {
    ImageBarrier(frameCommands, color.image, VK_IMAGE_ASPECT_COLOR_BIT, VK_IMAGE_LAYOUT_UNDEFINED,
                 VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, 0,
                 AttachmentStages, ColorAccess);
  }
  ImageBarrier(frameCommands, depth.image, DepthStencil, VK_IMAGE_LAYOUT_UNDEFINED,
               VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, 0,
               VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT);
  // The zero stencil is the part that lasts, as the frames load the stencil. The zero depth
  // doesn't matter, as each frame clears depth to 1 before drawing.
  VkClearDepthStencilValue zero{0.0f, 0};
  VkImageSubresourceRange range{DepthStencil, 0, 1, 0, 1};
  vkCmdClearDepthStencilImage(frameCommands, depth.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                              &zero, 1, &range);
  // The clear has to finish before the first frame's tests read the image, so its transfer write
  // is made visible to them here.
  ImageBarrier(frameCommands, depth.image, DepthStencil, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
               VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, VK_PIPELINE_STAGE_TRANSFER_BIT,
               VK_ACCESS_TRANSFER_WRITE_BIT, AttachmentStages, DepthAccess);
  // Waits for the GPU, so the command buffer is free for the first frame when Create returns.
  if (!Run(frameCommands)) {
    *error = "first submission";
    return false;
  }
  return true;
}

// Makes the swapchain and one view per image, and sets colorFormat, width and height to what the
// surface really gives. It needs the surface and the device, and has to run before anything that
// reads those three members.
bool PlainVulkan::MakeSwapchain(std::string* error) {
  VkSurfaceCapabilitiesKHR caps{};
  vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physicalDevice, surface, &caps);
  std::uint32_t count = 0;
  vkGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, surface, &count, nullptr);
  std::vector<VkSurfaceFormatKHR> formats(count);
  vkGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, surface, &count, formats.data());
  if (formats.empty()) {
    *error = "no surface format";
    return false;
  }
  // The first format is the fallback. The loop takes whichever of the two 8-bit UNORM formats the
  // surface lists first, so a list of B8G8R8A8_SRGB, R8G8B8A8_UNORM, B8G8R8A8_UNORM gives the
  // second entry. A UNORM format stores the program's output without the sRGB encoding.
  VkSurfaceFormatKHR format = formats[0];
  for (const VkSurfaceFormatKHR& candidate : formats) {
    if (candidate.format == VK_FORMAT_B8G8R8A8_UNORM ||
        candidate.format == VK_FORMAT_R8G8B8A8_UNORM) {
      format = candidate;
      break;
    }
  }
  colorFormat = format.format;
  // As the platform chooses: mailbox where there is one, else FIFO.
  vkGetPhysicalDeviceSurfacePresentModesKHR(physicalDevice, surface, &count, nullptr);
  std::vector<VkPresentModeKHR> modes(count);
  vkGetPhysicalDeviceSurfacePresentModesKHR(physicalDevice, surface, &count, modes.data());
  // FIFO needs no search of its own, since Vulkan requires each surface that can present to
  // support it.
  const VkPresentModeKHR mode =
      std::find(modes.begin(), modes.end(), VK_PRESENT_MODE_MAILBOX_KHR) != modes.end()
          ? VK_PRESENT_MODE_MAILBOX_KHR
          : VK_PRESENT_MODE_FIFO_KHR;
  // A width of 0xFFFFFFFF means that the surface takes its size from the swapchain, so the size
  // from the setup stays. Otherwise the swapchain has to match the surface's present size.
  if (caps.currentExtent.width != 0xFFFFFFFFu) {
    width = caps.currentExtent.width;
    height = caps.currentExtent.height;
  }
  VkSwapchainCreateInfoKHR info{};
  info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
  info.surface = surface;
  // At least two images, within the surface's limits: a minimum of 1 gives 2, a minimum of 3 stays
  // 3, and a maximum of 1 brings it back to 1. A maximum of 0 means that there is no upper limit,
  // so it must not enter the min.
  info.minImageCount = std::max(caps.minImageCount, 2u);
  if (caps.maxImageCount != 0)
    info.minImageCount = std::min(info.minImageCount, caps.maxImageCount);
  info.imageFormat = format.format;
  info.imageColorSpace = format.colorSpace;
  info.imageExtent = {width, height};
  info.imageArrayLayers = 1;
  info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.preTransform = caps.currentTransform;
  info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  info.presentMode = mode;
  info.clipped = VK_TRUE;
  if (vkCreateSwapchainKHR(device, &info, nullptr, &swapchain) != VK_SUCCESS) {
    *error = "vkCreateSwapchainKHR";
    return false;
  }
  // The driver may make more images than were asked for, so the count is read back instead of
  // taken from info.
  vkGetSwapchainImagesKHR(device, swapchain, &count, nullptr);
  swapImages.resize(count);
  vkGetSwapchainImagesKHR(device, swapchain, &count, swapImages.data());
  for (VkImage image : swapImages) {
    VkImageViewCreateInfo viewInfo{};
    viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    viewInfo.image = image;
    viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
    viewInfo.format = colorFormat;
    viewInfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkImageView view = VK_NULL_HANDLE;
    if (vkCreateImageView(device, &viewInfo, nullptr, &view) != VK_SUCCESS) {
      *error = "swapchain views";
      return false;
    }
    // Stored as soon as it exists, so that the destructor also finds the views made before a later
    // one fails.
    swapViews.push_back(view);
  }
  return true;
}

// Returns the lowest memory type that the resource allows and that has all wanted properties, or
// ~0u if there is none. With allowed 0b1010, type 1 being device-local and type 3 host-visible and
// coherent, a wish for the latter two skips 0 and 2 as not allowed, 1 as lacking the flags, and
// returns 3. A wish of 0 accepts the first allowed type.
std::uint32_t PlainVulkan::MemoryType(std::uint32_t allowed, VkMemoryPropertyFlags wanted) const {
  for (std::uint32_t i = 0; i < memoryProperties.memoryTypeCount; ++i) {
    if ((allowed & (1u << i)) &&
        (memoryProperties.memoryTypes[i].propertyFlags & wanted) == wanted) {
      return i;
    }
  }
  return ~0u;
}

// Makes a buffer with its own memory, mapped for as long as it lives. The size must be above zero,
// as Vulkan has no empty buffers. On failure the handles made so far stay in buffer, where Destroy
// releases them.
bool PlainVulkan::MakeBuffer(VkDeviceSize size, VkBufferUsageFlags usage, Buffer* buffer) {
  buffer->size = size;
  VkBufferCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
  info.size = size;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  if (vkCreateBuffer(device, &info, nullptr, &buffer->buffer) != VK_SUCCESS) return false;
  VkMemoryRequirements requirements{};
  vkGetBufferMemoryRequirements(device, buffer->buffer, &requirements);
  // Host-visible so that it can be mapped, and coherent so that neither side needs a flush or an
  // invalidate call around its copies.
  const VkMemoryPropertyFlags wanted =
      VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
  VkMemoryAllocateInfo allocate{};
  allocate.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
  // The requirement may be larger than the size asked for, because of alignment, so the allocation
  // goes by the requirement.
  allocate.allocationSize = requirements.size;
  allocate.memoryTypeIndex = MemoryType(requirements.memoryTypeBits, wanted);
  // Each step needs the one before it, and the chain stops at the first failure; a missing memory
  // type therefore never reaches vkAllocateMemory.
  return allocate.memoryTypeIndex != ~0u &&
         vkAllocateMemory(device, &allocate, nullptr, &buffer->memory) == VK_SUCCESS &&
         vkBindBufferMemory(device, buffer->buffer, buffer->memory, 0) == VK_SUCCESS &&
         vkMapMemory(device, buffer->memory, 0, VK_WHOLE_SIZE, 0, &buffer->mapped) == VK_SUCCESS;
}

// Makes a two-dimensional image of the current width and height, with its memory and a view of the
// given aspects. Since the size comes from the members, it must run after MakeSwapchain in a
// window. As in MakeBuffer, a failure leaves the handles made so far in image.
bool PlainVulkan::MakeImage(VkFormat format, VkImageUsageFlags usage, VkImageAspectFlags aspects,
                            Image* image) {
  VkImageCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
  info.imageType = VK_IMAGE_TYPE_2D;
  info.format = format;
  info.extent = {width, height, 1};
  info.mipLevels = 1;
  info.arrayLayers = 1;
  info.samples = VK_SAMPLE_COUNT_1_BIT;
  info.tiling = VK_IMAGE_TILING_OPTIMAL;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  if (vkCreateImage(device, &info, nullptr, &image->image) != VK_SUCCESS) return false;
  VkMemoryRequirements requirements{};
  vkGetImageMemoryRequirements(device, image->image, &requirements);
  VkMemoryAllocateInfo allocate{};
  allocate.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
  allocate.allocationSize = requirements.size;
  // Device-local memory where there is some, else any.
  allocate.memoryTypeIndex =
      MemoryType(requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
  // Asking for no properties at all makes MemoryType return the first type that the image allows.
  if (allocate.memoryTypeIndex == ~0u) {
    allocate.memoryTypeIndex = MemoryType(requirements.memoryTypeBits, 0);
  }
  if (allocate.memoryTypeIndex == ~0u ||
      vkAllocateMemory(device, &allocate, nullptr, &image->memory) != VK_SUCCESS ||
      vkBindImageMemory(device, image->image, image->memory, 0) != VK_SUCCESS) {
    return false;
  }
  VkImageViewCreateInfo viewInfo{};
  viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
  viewInfo.image = image->image;
  viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
  viewInfo.format = format;
  viewInfo.subresourceRange = {aspects, 0, 1, 0, 1};
  return vkCreateImageView(device, &viewInfo, nullptr, &image->view) == VK_SUCCESS;
}

// Builds the descriptors and the one pipeline from the two programs. The uniform buffers and the
// final size and formats must be set before, as they are written into the descriptors and fixed in
// the pipeline.
bool PlainVulkan::MakePipeline(const Setup& setup) {
  std::string vertexEntry, pixelEntry;
  std::vector<std::uint32_t> vertexBindings, pixelBindings;
  Inspect(setup.vertexCode, &vertexEntry, &vertexBindings);
  Inspect(setup.pixelCode, &pixelEntry, &pixelBindings);
  // The uniforms of the setup are matched by position: first the vertex program's bindings in
  // ascending order, then the pixel program's. Vertex bindings found as 1, 0 and a pixel binding
  // of 2 make uniforms 0, 1 and 2 serve bindings 0, 1 and 2.
  std::sort(vertexBindings.begin(), vertexBindings.end());
  std::sort(pixelBindings.begin(), pixelBindings.end());
  vertexModule = MakeModule(device, setup.vertexCode);
  pixelModule = MakeModule(device, setup.pixelCode);
  if (vertexModule == VK_NULL_HANDLE || pixelModule == VK_NULL_HANDLE) return false;

  // One uniform buffer per binding the programs declare, in binding order.
  std::vector<VkDescriptorSetLayoutBinding> bindings;
  for (std::uint32_t binding : vertexBindings) {
    bindings.push_back(
        {binding, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_VERTEX_BIT, nullptr});
  }
  for (std::uint32_t binding : pixelBindings) {
    bindings.push_back(
        {binding, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr});
  }
  // The loop over the writes takes one buffer per binding by index, so a setup with too few or too
  // many uniforms stops here.
  if (bindings.size() != uniformBuffers.size()) return false;
  VkDescriptorSetLayoutCreateInfo setInfo{};
  setInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
  setInfo.bindingCount = static_cast<std::uint32_t>(bindings.size());
  setInfo.pBindings = bindings.data();
  VkDescriptorPoolSize poolSize{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER,
                                static_cast<std::uint32_t>(bindings.size())};
  VkDescriptorPoolCreateInfo poolInfo{};
  poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
  poolInfo.maxSets = 1;
  poolInfo.poolSizeCount = 1;
  poolInfo.pPoolSizes = &poolSize;
  if (vkCreateDescriptorSetLayout(device, &setInfo, nullptr, &setLayout) != VK_SUCCESS ||
      vkCreateDescriptorPool(device, &poolInfo, nullptr, &descriptorPool) != VK_SUCCESS) {
    return false;
  }
  VkDescriptorSetAllocateInfo allocate{};
  allocate.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
  allocate.descriptorPool = descriptorPool;
  allocate.descriptorSetCount = 1;
  allocate.pSetLayouts = &setLayout;
  if (vkAllocateDescriptorSets(device, &allocate, &descriptorSet) != VK_SUCCESS) return false;
  // Both arrays get their full length at once. The writes hold pointers into infos, which would
  // dangle if it grew and moved while they were being filled.
  std::vector<VkDescriptorBufferInfo> infos(bindings.size());
  std::vector<VkWriteDescriptorSet> writes(bindings.size());
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    // Covers the whole buffer at its requested size. The set goes on naming these buffers, so a
    // frame changes just their contents and has no need to update the set.
    infos[i] = {uniformBuffers[i].buffer, 0, uniformBuffers[i].size};
    writes[i] = VkWriteDescriptorSet{};
    writes[i].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    writes[i].dstSet = descriptorSet;
    writes[i].dstBinding = bindings[i].binding;
    writes[i].descriptorCount = 1;
    writes[i].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    writes[i].pBufferInfo = &infos[i];
  }
  vkUpdateDescriptorSets(device, static_cast<std::uint32_t>(writes.size()), writes.data(), 0,
                         nullptr);

  VkPipelineLayoutCreateInfo layoutInfo{};
  layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
  layoutInfo.setLayoutCount = 1;
  layoutInfo.pSetLayouts = &setLayout;
  if (vkCreatePipelineLayout(device, &layoutInfo, nullptr, &pipelineLayout) != VK_SUCCESS) {
    return false;
  }

  VkPipelineShaderStageCreateInfo stages[2]{};
  stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
  stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
  stages[0].module = vertexModule;
  // Points into the local string, which has to live until vkCreateGraphicsPipelines returns. The
  // same goes for the state structures below.
  stages[0].pName = vertexEntry.c_str();
  stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
  stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
  stages[1].module = pixelModule;
  stages[1].pName = pixelEntry.c_str();

  // Position then normal, three floats each: the order the program declares
  // its inputs in.
  VkVertexInputBindingDescription binding{0, setup.vertexStride, VK_VERTEX_INPUT_RATE_VERTEX};
  // Location 0 starts at byte 0 and location 1 at byte 12, after three floats of four bytes. The
  // stride comes from the setup, so a vertex may carry more bytes after the 24 read here.
  VkVertexInputAttributeDescription attributes[2] = {{0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},
                                                     {1, 0, VK_FORMAT_R32G32B32_SFLOAT, 12}};
  VkPipelineVertexInputStateCreateInfo vertexInput{};
  vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
  vertexInput.vertexBindingDescriptionCount = 1;
  vertexInput.pVertexBindingDescriptions = &binding;
  vertexInput.vertexAttributeDescriptionCount = 2;
  vertexInput.pVertexAttributeDescriptions = attributes;

  VkPipelineInputAssemblyStateCreateInfo assembly{};
  assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
  assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;

  // Row 0 at the top, as the HLSL programs expect: a viewport of negative
  // height.
  VkViewport viewport{0.0f, float(height), float(width), -float(height), 0.0f, 1.0f};
  // With a height of 600, a y of +1 after the divide lands on row 0 and -1 on row 600. The scissor
  // keeps a positive size and covers the whole image. Both are fixed in the pipeline, as it has no
  // dynamic state, so another size needs another pipeline.
  VkRect2D scissor{{0, 0}, {width, height}};
  VkPipelineViewportStateCreateInfo viewportState{};
  viewportState.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
  viewportState.viewportCount = 1;
  viewportState.pViewports = &viewport;
  viewportState.scissorCount = 1;
  viewportState.pScissors = &scissor;

  VkPipelineRasterizationStateCreateInfo raster{};
  raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
  raster.polygonMode = VK_POLYGON_MODE_FILL;
  // Winding is judged after the viewport transform, so the negative height above takes part in it.
  // Changing the sign of the height without changing frontFace would cull the sides that should be
  // seen.
  raster.cullMode = VK_CULL_MODE_BACK_BIT;
  raster.frontFace = VK_FRONT_FACE_CLOCKWISE;
  raster.lineWidth = 1.0f;

  VkPipelineMultisampleStateCreateInfo multisample{};
  multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
  // Has to match the sample count that MakeImage gives the attachments.
  multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;

  // Depth less-than with writes; the stencil counts depth failures up on
  // front faces and down on back faces.
  VkPipelineDepthStencilStateCreateInfo depthStencil{};
  depthStencil.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
  depthStencil.depthTestEnable = VK_TRUE;
  depthStencil.depthWriteEnable = VK_TRUE;
  depthStencil.depthCompareOp = VK_COMPARE_OP_LESS;
  depthStencil.stencilTestEnable = VK_TRUE;
  // In order: stencil failure, pass, depth failure, comparison, the two masks and the reference.
  // The comparison always passes, so the stencil counts but rejects no pixel. Counting wraps
  // within 8 bits, 255 going to 0, and since frames load the stencil, the count carries on from
  // one frame to the next.
  depthStencil.front = {VK_STENCIL_OP_KEEP,
                        VK_STENCIL_OP_KEEP,
                        VK_STENCIL_OP_INCREMENT_AND_WRAP,
                        VK_COMPARE_OP_ALWAYS,
                        0xff,
                        0xff,
                        0};
  depthStencil.back = {VK_STENCIL_OP_KEEP,
                       VK_STENCIL_OP_KEEP,
                       VK_STENCIL_OP_DECREMENT_AND_WRAP,
                       VK_COMPARE_OP_ALWAYS,
                       0xff,
                       0xff,
                       0};
  depthStencil.maxDepthBounds = 1.0f;

  // Blending stays off in the zeroed structure, so a fragment replaces what was there. The write
  // mask has to be set, as zero would write no color at all.
  VkPipelineColorBlendAttachmentState blend{};
  blend.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                         VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
  VkPipelineColorBlendStateCreateInfo colorBlend{};
  colorBlend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
  colorBlend.attachmentCount = 1;
  colorBlend.pAttachments = &blend;

  // Stands in for a render pass: these formats have to match the views that the frame methods
  // attach. Depth and stencil name the same format because they are one image.
  VkPipelineRenderingCreateInfo rendering{};
  rendering.sType = VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO;
  rendering.colorAttachmentCount = 1;
  rendering.pColorAttachmentFormats = &colorFormat;
  rendering.depthAttachmentFormat = depthFormat;
  rendering.stencilAttachmentFormat = depthFormat;

  VkGraphicsPipelineCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
  info.pNext = &rendering;
  info.stageCount = 2;
  info.pStages = stages;
  info.pVertexInputState = &vertexInput;
  info.pInputAssemblyState = &assembly;
  info.pViewportState = &viewportState;
  info.pRasterizationState = &raster;
  info.pMultisampleState = &multisample;
  info.pDepthStencilState = &depthStencil;
  info.pColorBlendState = &colorBlend;
  info.layout = pipelineLayout;
  return vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline) ==
         VK_SUCCESS;
}

// Ends a command buffer that is still being recorded, submits it and blocks until the GPU is done.
// On success the fence is unsignaled again and the buffer can be reset. It uses no semaphores, so
// WindowFrame does its own submission.
bool PlainVulkan::Run(VkCommandBuffer commands) {
  if (vkEndCommandBuffer(commands) != VK_SUCCESS) return false;
  VkSubmitInfo submit{};
  submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &commands;
  if (vkQueueSubmit(queue, 1, &submit, fence) != VK_SUCCESS ||
      vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX) != VK_SUCCESS) {
    return false;
  }
  return vkResetFences(device, 1, &fence) == VK_SUCCESS;
}

// Draws one offscreen frame and waits for it to finish; with a window, WindowFrame does the work
// instead. The image is left in the attachment layout, ready for another frame or for ReadPixels.
bool PlainVulkan::Frame() {
  if (window != nullptr) {
    return WindowFrame();
  }
  // The copy can write straight into the buffers because the previous frame was waited for, so the
  // GPU isn't reading them.
  for (std::size_t i = 0; i < uniformBuffers.size(); ++i) {
    std::memcpy(uniformBuffers[i].mapped, uniformContents[i].data(), uniformContents[i].size());
  }
  VkCommandBuffer commands = frameCommands;
  vkResetCommandBuffer(commands, 0);
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vkBeginCommandBuffer(commands, &begin);

  // The previous frame's attachment writes come before this one's.
  VkMemoryBarrier barrier{};
  barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
  barrier.srcAccessMask = ColorAccess | DepthAccess;
  barrier.dstAccessMask = ColorAccess | DepthAccess;
  // A global memory barrier is enough, as neither image changes its layout. The attachments are
  // shared by all frames, and the stencil loaded below depends on what the last frame wrote.
  vkCmdPipelineBarrier(commands, AttachmentStages, AttachmentStages, 0, 1, &barrier, 0, nullptr, 0,
                       nullptr);

  VkRenderingAttachmentInfo colorAttachment{};
  colorAttachment.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
  colorAttachment.imageView = color.view;
  colorAttachment.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  colorAttachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
  colorAttachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
  colorAttachment.clearValue.color = clearColor;
  VkRenderingAttachmentInfo depthAttachment{};
  depthAttachment.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
  depthAttachment.imageView = depth.view;
  depthAttachment.imageLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
  // Depth is cleared to 1, the farthest value, so that the less-than test passes for anything
  // nearer.
  depthAttachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
  depthAttachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
  depthAttachment.clearValue.depthStencil = {1.0f, 0};
  // The same view and layout as depth, but loaded instead of cleared, which keeps the stencil
  // counts of earlier frames. With LOAD, the clear value copied along isn't used.
  VkRenderingAttachmentInfo stencilAttachment = depthAttachment;
  stencilAttachment.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
  VkRenderingInfo rendering{};
  rendering.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
  rendering.renderArea = {{0, 0}, {width, height}};
  rendering.layerCount = 1;
  rendering.colorAttachmentCount = 1;
  rendering.pColorAttachments = &colorAttachment;
  rendering.pDepthAttachment = &depthAttachment;
  rendering.pStencilAttachment = &stencilAttachment;
  vkCmdBeginRendering(commands, &rendering);
  vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
  vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelineLayout, 0, 1,
                          &descriptorSet, 0, nullptr);
  const VkDeviceSize offset = 0;
  // Binding 0 is the one that both vertex attributes in MakePipeline read from.
  vkCmdBindVertexBuffers(commands, 0, 1, &vertexBuffer.buffer, &offset);
  vkCmdBindIndexBuffer(commands, indexBuffer.buffer, 0, VK_INDEX_TYPE_UINT32);
  vkCmdDrawIndexed(commands, indexCount, 1, 0, 0, 0);
  vkCmdEndRendering(commands);
  return Run(commands);
}

// Draws one frame into a swapchain image and presents it. The drawing matches that of Frame; what
// differs is the target image, its layout changes and the semaphores that tie the GPU work to the
// presentation engine.
bool PlainVulkan::WindowFrame() {
  std::uint32_t index = 0;
  // Returns with the index of an image that may still be in use by the presentation engine. The
  // acquired semaphore tells when it is free, and the submission below waits for it.
  if (vkAcquireNextImageKHR(device, swapchain, UINT64_MAX, acquired, VK_NULL_HANDLE, &index) !=
      VK_SUCCESS) {
    return false;
  }
  for (std::size_t i = 0; i < uniformBuffers.size(); ++i) {
    std::memcpy(uniformBuffers[i].mapped, uniformContents[i].data(), uniformContents[i].size());
  }
  VkCommandBuffer commands = frameCommands;
  vkResetCommandBuffer(commands, 0);
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vkBeginCommandBuffer(commands, &begin);
  // The image as the presentation engine left it, and the previous frame's
  // depth writes before this one's.
  ImageBarrier(commands, swapImages[index], VK_IMAGE_ASPECT_COLOR_BIT, VK_IMAGE_LAYOUT_UNDEFINED,
               VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
               VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, 0, AttachmentStages, ColorAccess);
  // Just depth needs this, since one depth image serves all swapchain images. The color image has
  // its own barrier above, which may drop the old contents because the frame clears them.
  VkMemoryBarrier barrier{};
  barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
  barrier.srcAccessMask = DepthAccess;
  barrier.dstAccessMask = DepthAccess;
  vkCmdPipelineBarrier(commands, AttachmentStages, AttachmentStages, 0, 1, &barrier, 0, nullptr, 0,
                       nullptr);

  VkRenderingAttachmentInfo colorAttachment{};
  colorAttachment.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
  // The views were made in the order of the images, so the acquired index fits both arrays.
  colorAttachment.imageView = swapViews[index];
  colorAttachment.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  colorAttachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
  colorAttachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
  colorAttachment.clearValue.color = clearColor;
  VkRenderingAttachmentInfo depthAttachment{};
  depthAttachment.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
  depthAttachment.imageView = depth.view;
  depthAttachment.imageLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
  depthAttachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
  depthAttachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
  depthAttachment.clearValue.depthStencil = {1.0f, 0};
  VkRenderingAttachmentInfo stencilAttachment = depthAttachment;
  stencilAttachment.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
  VkRenderingInfo rendering{};
  rendering.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
  rendering.renderArea = {{0, 0}, {width, height}};
  rendering.layerCount = 1;
  rendering.colorAttachmentCount = 1;
  rendering.pColorAttachments = &colorAttachment;
  rendering.pDepthAttachment = &depthAttachment;
  rendering.pStencilAttachment = &stencilAttachment;
  vkCmdBeginRendering(commands, &rendering);
  vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
  vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelineLayout, 0, 1,
                          &descriptorSet, 0, nullptr);
  const VkDeviceSize offset = 0;
  vkCmdBindVertexBuffers(commands, 0, 1, &vertexBuffer.buffer, &offset);
  vkCmdBindIndexBuffer(commands, indexBuffer.buffer, 0, VK_INDEX_TYPE_UINT32);
  vkCmdDrawIndexed(commands, indexCount, 1, 0, 0, 0);
  vkCmdEndRendering(commands);
  // An image must be in the present layout when it is handed over. No target access is named, as
  // the drawn semaphore makes the writes available to the presentation.
  ImageBarrier(commands, swapImages[index], VK_IMAGE_ASPECT_COLOR_BIT,
               VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
               VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, ColorAccess,
               VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0);
  if (vkEndCommandBuffer(commands) != VK_SUCCESS) return false;

  // The first barrier of the frame names this same stage as its source, so its layout change comes
  // after the semaphore wait. With a different stage in one of the two places, the change could
  // start while the image is still being shown.
  const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  VkSubmitInfo submit{};
  submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  submit.waitSemaphoreCount = 1;
  submit.pWaitSemaphores = &acquired;
  submit.pWaitDstStageMask = &waitStage;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &commands;
  submit.signalSemaphoreCount = 1;
  submit.pSignalSemaphores = &drawn;
  // The fence lets the CPU wait for the end of the drawing, while the drawn semaphore orders the
  // presentation on the GPU.
  if (vkQueueSubmit(queue, 1, &submit, fence) != VK_SUCCESS) return false;
  VkPresentInfoKHR present{};
  present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
  present.waitSemaphoreCount = 1;
  present.pWaitSemaphores = &drawn;
  present.swapchainCount = 1;
  present.pSwapchains = &swapchain;
  present.pImageIndices = &index;
  // The result is kept and judged at the end, so that the fence is waited for and reset even when
  // presenting fails.
  const VkResult presented = vkQueuePresentKHR(queue, &present);
  // One frame at a time, as the viewer's present waits for its frame.
  if (vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX) != VK_SUCCESS ||
      vkResetFences(device, 1, &fence) != VK_SUCCESS) {
    return false;
  }
  // A suboptimal result still means that the image was presented, so it counts as success. An
  // outdated swapchain gives false.
  return presented == VK_SUCCESS || presented == VK_SUBOPTIMAL_KHR;
}

// Copies the offscreen image into pixels, row by row. It reads color, which Create makes only
// without a window, and is meant to follow a Frame, as the image has no defined contents before
// one.
bool PlainVulkan::ReadPixels(std::vector<std::uint32_t>* pixels) {
  VkCommandBuffer commands = frameCommands;
  vkResetCommandBuffer(commands, 0);
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vkBeginCommandBuffer(commands, &begin);
  // Waits for the color writes of the last frame and moves the image to the layout that the copy
  // reads from.
  ImageBarrier(commands, color.image, VK_IMAGE_ASPECT_COLOR_BIT,
               VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
               VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, ColorAccess,
               VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_READ_BIT);
  // The row length and image height in the buffer stay zero, which means tightly packed rows. At a
  // width of 800, the pixel at x 5, y 2 is element 2 * 800 + 5 = 1605.
  VkBufferImageCopy region{};
  region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.imageExtent = {width, height, 1};
  vkCmdCopyImageToBuffer(commands, color.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                         readBuffer.buffer, 1, &region);
  // Puts the layout back, as Frame attaches the image without a layout change of its own.
  ImageBarrier(commands, color.image, VK_IMAGE_ASPECT_COLOR_BIT,
               VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
               VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_READ_BIT, AttachmentStages,
               ColorAccess);
  // The mapped memory may be read only after the copy has run, and Run returns after that.
  if (!Run(commands)) return false;
  pixels->resize(std::size_t(width) * height);
  // Four bytes per pixel, unchanged, so the order of the channels within a word is that of
  // colorFormat.
  std::memcpy(pixels->data(), readBuffer.mapped, pixels->size() * 4);
  return true;
}

// Frees what MakeBuffer made, even if it stopped halfway. The device must still exist and be done
// with the buffer. Freeing the memory also ends its mapping, and the reset at the end makes a
// second call do nothing.
void PlainVulkan::Destroy(Buffer& buffer) {
  if (buffer.buffer != VK_NULL_HANDLE) vkDestroyBuffer(device, buffer.buffer, nullptr);
  if (buffer.memory != VK_NULL_HANDLE) vkFreeMemory(device, buffer.memory, nullptr);
  buffer = Buffer();
}

// The view goes before the image it shows, and the memory last. As with buffers, missing parts are
// skipped and the handles are cleared afterwards.
void PlainVulkan::Destroy(Image& image) {
  if (image.view != VK_NULL_HANDLE) vkDestroyImageView(device, image.view, nullptr);
  if (image.image != VK_NULL_HANDLE) vkDestroyImage(device, image.image, nullptr);
  if (image.memory != VK_NULL_HANDLE) vkFreeMemory(device, image.memory, nullptr);
  image = Image();
}

namespace {

// The setup file: a tag, then each part as a 64-bit byte count and its bytes.
const char SetupTag[8] = {'P', 'L', 'A', 'I', 'N', 'V', 'K', '1'};

// Writes the numbers in the machine's own byte order. Three 32-bit elements give a count of 12 and
// then 12 bytes; an empty vector gives a count of 0 and nothing more.
template <typename T>
void Put(std::FILE* file, const std::vector<T>& part) {
  const std::uint64_t size = part.size() * sizeof(T);
  std::fwrite(&size, sizeof size, 1, file);
  std::fwrite(part.data(), 1, size, file);
}

// Reads one part written by Put with the same element type, and returns false when the file ends
// early or the count can't be right.
template <typename T>
bool Get(std::FILE* file, std::vector<T>* part) {
  std::uint64_t size = 0;
  // The count is checked before it sets the vector's size. It must be a whole number of elements,
  // so 10 bytes fail for a 4-byte type, and at most 2^28 bytes, so that a damaged count can't ask
  // for a huge allocation.
  if (std::fread(&size, sizeof size, 1, file) != 1 || size % sizeof(T) != 0 || size > (1u << 28)) {
    return false;
  }
  part->resize(size / sizeof(T));
  // An empty part passes, as reading 0 bytes returns 0.
  return std::fread(part->data(), 1, size, file) == size;
}

}  // namespace

// The order of the parts is the format, since they carry no names: Load has to read them in just
// this order. The window isn't written.
bool PlainVulkan::Save(const Setup& setup, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fwrite(SetupTag, sizeof SetupTag, 1, file);
  // The fourth number tells Load how many uniform parts follow at the end of the file.
  const std::vector<std::uint32_t> numbers = {setup.width, setup.height, setup.vertexStride,
                                              static_cast<std::uint32_t>(setup.uniforms.size())};
  Put(file, numbers);
  Put(file, std::vector<float>(setup.clearColor, setup.clearColor + 4));
  Put(file, setup.vertexCode);
  Put(file, setup.pixelCode);
  Put(file, setup.vertices);
  Put(file, setup.indices);
  for (const std::vector<std::uint8_t>& uniform : setup.uniforms) Put(file, uniform);
  // Buffered bytes may reach the disk only on closing, so a failure there makes the whole save
  // fail.
  return std::fclose(file) == 0;
}

// Reads a file written by Save. It fills setup as it goes, so after a false result setup may hold
// a mix of new and old parts and shouldn't be used. The window member is left as it was.
bool PlainVulkan::Load(const std::string& path, Setup* setup) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char tag[sizeof SetupTag] = {};
  std::vector<std::uint32_t> numbers;
  std::vector<float> clear;
  // The chain stops at the first failure, so the tag is checked before any part is read, and both
  // lengths of 4 are known before the elements are used below.
  bool read = std::fread(tag, sizeof tag, 1, file) == 1 &&
              std::memcmp(tag, SetupTag, sizeof tag) == 0 && Get(file, &numbers) &&
              numbers.size() == 4 && Get(file, &clear) && clear.size() == 4 &&
              Get(file, &setup->vertexCode) && Get(file, &setup->pixelCode) &&
              Get(file, &setup->vertices) && Get(file, &setup->indices);
  if (read) {
    setup->width = numbers[0];
    setup->height = numbers[1];
    setup->vertexStride = numbers[2];
    std::memcpy(setup->clearColor, clear.data(), sizeof setup->clearColor);
    setup->uniforms.resize(numbers[3]);
    for (std::vector<std::uint8_t>& uniform : setup->uniforms) {
      // After the first failure the remaining uniforms are skipped and stay empty if they were
      // new.
      read = read && Get(file, &uniform);
    }
  }
  // Reached on success and failure alike, so the file is closed in both cases.
  std::fclose(file);
  return read;
}
