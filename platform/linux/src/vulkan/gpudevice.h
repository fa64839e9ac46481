#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

struct GpuDeviceOptions {
  // Turns on VK_LAYER_KHRONOS_validation when it is installed.
  bool validation = false;
  // Picks the physical device with this VkPhysicalDeviceIDProperties::deviceUUID;
  // null picks the first one that can render.
  const std::uint8_t* deviceUuid = nullptr;
  // Picks a device that runs on the CPU (VK_PHYSICAL_DEVICE_TYPE_CPU).
  bool cpu = false;
};

// A physical device that can run a Direct3D device: what a DXGI adapter
// describes. The UUID selects it again in GpuDeviceOptions.
struct GpuAdapterInfo {
  std::string name;
  std::uint8_t uuid[VK_UUID_SIZE];
  std::uint8_t luid[VK_LUID_SIZE];
  bool luidValid;
  std::uint32_t vendorId;
  std::uint32_t deviceId;
  VkDeviceSize dedicatedMemory;     // device-local heaps
  VkDeviceSize sharedMemory;        // the other heaps
  VkPhysicalDevice physicalDevice;  // of the instance discovery used
};

// A Vulkan physical device, logical device and graphics queue: the machine
// that a Direct3D device runs on, on the process-wide instance (one with
// validation and one without). The instance carries the surface
// extensions and the device the swap-chain extension when they exist, so that
// a window can later be presented to from the same device.
class GpuDevice {
public:
  static VkResult Create(const GpuDeviceOptions& options, std::unique_ptr<GpuDevice>* device);
  // The usable physical devices, in the order Vulkan lists them; the first
  // is the one a device is made on when no UUID is given.
  static VkResult Adapters(std::vector<GpuAdapterInfo>* adapters);
  // The process-wide instance (see SharedInstance), for surfaces.
  static VkResult Instance(bool validation, VkInstance* instance);
  // Loads the Vulkan loader and its drivers and makes the instance a debug
  // device wants (validated where the layer is installed) on a thread of
  // its own, while the caller goes on (opening its window, say); discovery
  // then lists the adapters on that same instance. Whoever needs the
  // instance first waits for it, and gets its result, failure included.
  static void StartAhead();
  ~GpuDevice();
  GpuDevice(const GpuDevice&) = delete;
  GpuDevice& operator=(const GpuDevice&) = delete;

  VkInstance Instance() const { return instance; }
  VkPhysicalDevice PhysicalDevice() const { return physicalDevice; }
  VkDevice Device() const { return device; }
  VkQueue Queue() const { return queue; }
  std::uint32_t QueueFamily() const { return queueFamily; }
  const VkPhysicalDeviceProperties& Properties() const { return properties; }
  // VkPhysicalDeviceIDProperties::deviceUUID, as GpuAdapterInfo::uuid.
  const std::uint8_t* Uuid() const { return uuid; }
  bool ValidationEnabled() const { return validating; }
  // The pipeline cache every pipeline of the device is made with: read
  // from the file of earlier runs (GpuPipelineCacheFile) when the device is
  // made, written back when it goes if it learnt something. Null where the
  // driver made none.
  VkPipelineCache PipelineCache() const { return pipelineCache; }
  bool SwapchainSupported() const { return swapchainSupported; }

  // Allocates memory for the requirements, of a type with every required
  // property and, where there is one, every preferred property too.
  VkResult Allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags required,
                    VkMemoryPropertyFlags preferred, VkDeviceMemory* memory,
                    VkMemoryPropertyFlags* properties) const;
  bool SupportsOptimal(VkFormat format, VkFormatFeatureFlags features) const;
  // The sample counts a 2-D optimal image of format, usage and flags may
  // have (0 where no such image can be made).
  VkSampleCountFlags SampleCounts(VkFormat format, VkImageUsageFlags usage,
                                  VkImageCreateFlags flags) const;
  // D24_UNORM_S8_UINT where the device renders to it, else D32_SFLOAT_S8_UINT.
  VkFormat DepthStencilFormat() const { return depthStencilFormat; }
  // Makes devices created from now on take the fallback even where 24-bit
  // depth exists, so that tests reach it (test seam only).
  static void UseDepthStencilFallback(bool fallback);
  bool DepthClampSupported() const { return depthClamp; }
  bool FillModeNonSolidSupported() const { return fillModeNonSolid; }
  bool DepthBiasClampSupported() const { return depthBiasClamp; }
  bool IndependentBlendSupported() const { return independentBlend; }
  bool AnisotropySupported() const { return samplerAnisotropy; }
  // VK_EXT_custom_border_color, with colours given without a format.
  bool CustomBorderColorSupported() const { return customBorderColor; }
  // VK_KHR_sampler_mirror_clamp_to_edge.
  bool MirrorClampSupported() const { return mirrorClamp; }
  bool CubeArraySupported() const { return imageCubeArray; }
  bool OcclusionPreciseSupported() const { return occlusionPrecise; }
  // VK_EXT_line_rasterization with rectangular, Bresenham and smooth lines.
  bool LineModesSupported() const { return lineModes; }
  // What the physical device can do, whether enabled or not.
  const VkPhysicalDeviceFeatures& SupportedFeatures() const { return supportedFeatures; }
  // BC1-BC7 images (textureCompressionBC).
  bool CompressedTexturesSupported() const { return compressedTextures; }

  PFN_vkCmdPushDescriptorSetKHR CmdPushDescriptorSet = nullptr;
  PFN_vkCmdPushDescriptorSetWithTemplateKHR CmdPushDescriptorSetWithTemplate = nullptr;
  PFN_vkCmdBeginRendering CmdBeginRendering = nullptr;
  PFN_vkCmdEndRendering CmdEndRendering = nullptr;

private:
  GpuDevice() = default;
  VkResult Init(const GpuDeviceOptions& options);
  void OpenPipelineCache();
  void SavePipelineCache();
  static VkResult SharedInstance(bool validation, VkInstance* instance, bool* validated);
  static VkResult MakeInstance(bool validation, VkInstance* instance, bool* validated);

  VkInstance instance = VK_NULL_HANDLE;
  bool validating = false;
  VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  std::uint32_t queueFamily = 0;
  VkPhysicalDeviceProperties properties{};
  std::uint8_t uuid[VK_UUID_SIZE] = {};
  VkPhysicalDeviceMemoryProperties memoryProperties{};
  VkFormat depthStencilFormat = VK_FORMAT_UNDEFINED;
  bool swapchainSupported = false;
  bool depthClamp = false;
  bool fillModeNonSolid = false;
  bool depthBiasClamp = false;
  bool independentBlend = false;
  bool samplerAnisotropy = false;
  bool customBorderColor = false;
  bool mirrorClamp = false;
  bool imageCubeArray = false;
  bool occlusionPrecise = false;
  bool lineModes = false;
  VkPhysicalDeviceFeatures supportedFeatures{};
  bool compressedTextures = false;
  VkPipelineCache pipelineCache = VK_NULL_HANDLE;
  char pipelineCachePath[512] = {};
  // What the file held, so that a device that learnt nothing new leaves it.
  std::uint64_t loadedChecksum = 0;
};
