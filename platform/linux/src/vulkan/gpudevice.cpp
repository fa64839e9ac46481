/*
 * Picks a Vulkan physical device that can render, makes a logical device with one graphics queue
 * on it, and records which optional features it has. SharedInstance hands out process-wide
 * instances under a lock, and StartAhead can have one made on a thread before anyone needs it.
 * Adapters and Init pass the same enumeration through Suitable, so a listed adapter is also one
 * Init accepts. Init runs in a fixed order: instance, physical device, features and extensions,
 * logical device, entry points, depth format, pipeline cache. The destructor writes that cache
 * back before the logical device goes, and leaves the instance alone.
 */
#include "gpudevice.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "common/platformnew.h"
#include "gpupipelinecachefile.h"
#include "validationlog.h"

namespace {

const char* const ValidationLayer = "VK_LAYER_KHRONOS_validation";

// Asks twice, as Vulkan enumeration works: the call with a null array gives the count, the second
// fills the array. With no layers the loop has nothing to visit and the answer is false.
bool HasLayer(const char* name) {
  uint32_t count = 0;
  vkEnumerateInstanceLayerProperties(&count, nullptr);
  std::vector<VkLayerProperties> layers(count);
  vkEnumerateInstanceLayerProperties(&count, layers.data());
  for (const VkLayerProperties& layer : layers) {
    if (std::strcmp(layer.layerName, name) == 0) {
      return true;
    }
  }
  return false;
}

// The null layer name asks for the extensions of the loader, the drivers and the implicit layers,
// not those of one named layer.
std::vector<VkExtensionProperties> InstanceExtensions() {
  uint32_t count = 0;
  vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> extensions(count);
  vkEnumerateInstanceExtensionProperties(nullptr, &count, extensions.data());
  return extensions;
}

std::vector<VkExtensionProperties> DeviceExtensions(VkPhysicalDevice physicalDevice) {
  uint32_t count = 0;
  vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> extensions(count);
  vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &count, extensions.data());
  return extensions;
}

std::vector<VkPhysicalDevice> PhysicalDevices(VkInstance instance) {
  uint32_t count = 0;
  vkEnumeratePhysicalDevices(instance, &count, nullptr);
  std::vector<VkPhysicalDevice> devices(count);
  vkEnumeratePhysicalDevices(instance, &count, devices.data());
  return devices;
}

bool Has(const std::vector<VkExtensionProperties>& extensions, const char* name) {
  for (const VkExtensionProperties& extension : extensions) {
    if (std::strcmp(extension.extensionName, name) == 0) {
      return true;
    }
  }
  return false;
}

// Takes the lowest-numbered family with the graphics bit. On false, *family is left unwritten.
bool GraphicsQueueFamily(VkPhysicalDevice physicalDevice, uint32_t* family) {
  uint32_t count = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &count, nullptr);
  std::vector<VkQueueFamilyProperties> families(count);
  vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &count, families.data());
  for (uint32_t i = 0; i < count; ++i) {
    if (families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) {
      *family = i;
      return true;
    }
  }
  return false;
}

// Read once per device, in Init, so a change does not touch devices that already have their depth
// format.
std::atomic<bool> depthStencilFallback{false};

// Whether an instance was started ahead, and so whether discovery takes the
// validated one (the same one where no layer is installed).
std::atomic<bool> startedAhead{false};
// A plain pointer that is never deleted: destroying a std::thread that is still joinable ends the
// process through std::terminate, which a static std::thread object would risk at exit.
std::thread* aheadThread = nullptr;

void JoinAhead() {
  // Before the loader's own destructors run at exit.
  if (aheadThread != nullptr && aheadThread->joinable()) {
    // Blocks until the instance is made or has failed, so a process that exits early waits for the
    // driver to finish loading.
    aheadThread->join();
  }
}

// What Suitable learnt about one candidate. It starts uninitialised, and the last three fields are
// written late in Suitable, so read them after it has returned true.
struct Suitability {
  VkPhysicalDeviceProperties properties;
  VkPhysicalDeviceIDProperties ids;
  uint32_t queueFamily;
  bool needDynamicRenderingExtension;
  bool swapchain;
};

// Vulkan 1.1, a graphics queue, push descriptors and dynamic rendering.
bool Suitable(VkPhysicalDevice candidate, Suitability* found) {
  // Cleared first so that pNext is null: the structure ends the chain that the query below walks.
  found->ids = VkPhysicalDeviceIDProperties{};
  found->ids.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ID_PROPERTIES;
  VkPhysicalDeviceProperties2 properties{};
  properties.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2;
  properties.pNext = &found->ids;
  vkGetPhysicalDeviceProperties2(candidate, &properties);
  // Copies the core structure alone. The outer one holds a pNext into *found and ends with this
  // call.
  found->properties = properties.properties;
  if (properties.properties.apiVersion < VK_API_VERSION_1_1) {
    return false;
  }
  const std::vector<VkExtensionProperties> extensions = DeviceExtensions(candidate);
  const bool core13 = properties.properties.apiVersion >= VK_API_VERSION_1_3;
  // A device reporting 1.2 must list both extensions; one reporting 1.3 needs just push
  // descriptors, since dynamic rendering is core there.
  if (!Has(extensions, VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME) ||
      (!core13 && !Has(extensions, VK_KHR_DYNAMIC_RENDERING_EXTENSION_NAME))) {
    return false;
  }
  found->needDynamicRenderingExtension = !core13;
  // Recorded but not required, so a device that cannot present still counts as suitable for
  // rendering off screen.
  found->swapchain = Has(extensions, VK_KHR_SWAPCHAIN_EXTENSION_NAME);
  return GraphicsQueueFamily(candidate, &found->queueFamily);
}

}  // namespace

// Returns the stored instance for the wanted kind, making it on the first request. Slot 0 of made
// is the plain instance and slot 1 the validated one; *validated tells whether messages are really
// being reported, which may be false even for slot 1.
VkResult GpuDevice::SharedInstance(bool validation, VkInstance* result, bool* validated) {
  // One instance with validation and one without, made on first use and
  // kept for the life of the process: destroying an instance unloads the
  // driver, and drivers are not made to be loaded and unloaded per device.
  struct Made {
    // VK_NOT_READY marks a slot not yet tried. Any other value is final, so a failed creation is
    // remembered and returned to later callers without another attempt.
    VkResult result = VK_NOT_READY;
    VkInstance instance = VK_NULL_HANDLE;
    bool validated = false;
  };
  static std::mutex lock;
  static Made made[2];
  static bool layerChecked = false;
  static bool layerInstalled = false;
  // Held through MakeInstance as well. A caller that arrives while the thread of StartAhead is
  // still creating the instance waits here, then reads the finished slot instead of making a
  // second one.
  std::lock_guard<std::mutex> hold(lock);
  // Without the layer, an instance asked to validate would be the plain one
  // made again: the plain one serves both.
  if (validation && !layerChecked) {
    // Looked for on the first validated request alone; plain requests never pay for the search.
    layerInstalled = HasLayer(ValidationLayer);
    layerChecked = true;
  }
  // With validation asked for but no layer installed this becomes false, so the request lands in
  // made[0] and shares its instance with plain callers.
  validation = validation && layerInstalled;
  Made& wanted = made[validation ? 1 : 0];
  if (wanted.result == VK_NOT_READY) {
    wanted.result = MakeInstance(validation, &wanted.instance, &wanted.validated);
  }
  *result = wanted.instance;
  *validated = wanted.validated;
  return wanted.result;
}

VkResult GpuDevice::Instance(bool validation, VkInstance* instance) {
  bool validated = false;
  return SharedInstance(validation, instance, &validated);
}

void GpuDevice::StartAhead() {
  // The exchange lets one caller through, so aheadThread is written by a single thread. The flag
  // stays set even if the thread cannot start, and Adapters then makes the validated instance
  // itself.
  if (startedAhead.exchange(true)) {
    return;
  }
  // A thread that cannot start leaves the instance to its first user.
  aheadThread = new (OrNull) std::thread();
  if (aheadThread == nullptr) {
    return;
  }
  // The std::thread constructor throws when the system refuses a thread. The exception stops here
  // because starting ahead is optional: SharedInstance will do the work on first use.
  try {
    *aheadThread = std::thread([] {
      // The results are dropped on purpose: SharedInstance keeps the handle and the result in its
      // own slot, where the next caller finds them.
      VkInstance instance = VK_NULL_HANDLE;
      bool validated = false;
      SharedInstance(true, &instance, &validated);
    });
  } catch (...) {
    return;
  }
  // Registered after the thread has started, so the exit handler has something to join.
  std::atexit(JoinAhead);
}

// Lists the candidates Suitable accepts, in Vulkan's order. Success with an empty list means that
// an instance exists but no device qualifies; on failure the list is empty too.
VkResult GpuDevice::Adapters(std::vector<GpuAdapterInfo>* adapters) {
  adapters->clear();
  VkInstance instance = VK_NULL_HANDLE;
  // One instance for discovery and the device: the one made ahead, which a
  // debug device shares.
  VkResult result = Instance(startedAhead.load(), &instance);
  if (result != VK_SUCCESS) {
    return result;
  }
  for (VkPhysicalDevice candidate : PhysicalDevices(instance)) {
    Suitability found;
    if (!Suitable(candidate, &found)) {
      continue;
    }
    GpuAdapterInfo info{};
    info.name = found.properties.deviceName;
    // The UUID is what identifies the device later. VkPhysicalDevice handles belong to one
    // instance, and Init may run on the other one, so it searches by UUID instead of taking the
    // handle.
    std::memcpy(info.uuid, found.ids.deviceUUID, VK_UUID_SIZE);
    std::memcpy(info.luid, found.ids.deviceLUID, VK_LUID_SIZE);
    info.luidValid = found.ids.deviceLUIDValid == VK_TRUE;
    info.vendorId = found.properties.vendorID;
    info.deviceId = found.properties.deviceID;
    VkPhysicalDeviceMemoryProperties memory{};
    vkGetPhysicalDeviceMemoryProperties(candidate, &memory);
    // Sums the heaps by kind, from the zeros that info{} gave. A card with an 8 GiB device-local
    // heap and a 16 GiB host heap reports 8 dedicated and 16 shared; a device whose heaps are all
    // device-local reports 0 shared.
    for (uint32_t i = 0; i < memory.memoryHeapCount; ++i) {
      const bool local = memory.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT;
      (local ? info.dedicatedMemory : info.sharedMemory) += memory.memoryHeaps[i].size;
    }
    info.physicalDevice = candidate;
    adapters->push_back(info);
  }
  return VK_SUCCESS;
}

// Makes one instance with the surface extensions that exist and, where wanted, the validation
// layer and its messenger. The caller has already checked that the layer is installed. Success
// with *validated false is possible with the layer on, when the messenger could not be made.
VkResult GpuDevice::MakeInstance(bool validation, VkInstance* instance, bool* validated) {
  *validated = false;
  // Each call before the instance has the loader read its manifests and
  // load the implicit layers again (about 10 ms each here): the layer was
  // looked for once by the caller, and the version is not asked. A 1.0
  // loader refuses a 1.3 application with VK_ERROR_INCOMPATIBLE_DRIVER;
  // later ones take it whatever they are.
  std::vector<const char*> layers;
  std::vector<const char*> extensions;
  const std::vector<VkExtensionProperties> available = InstanceExtensions();
  // Layer and extension go in together or not at all, so a non-empty layers list below also means
  // that the debug-utils structures and functions may be used.
  if (validation && Has(available, VK_EXT_DEBUG_UTILS_EXTENSION_NAME)) {
    layers.push_back(ValidationLayer);
    extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
  }
  // Whatever window system the swap chain will meet.
  for (const char* name :
       {"VK_KHR_surface", "VK_KHR_xlib_surface", "VK_KHR_xcb_surface", "VK_KHR_wayland_surface"}) {
    // Naming an extension that is not available makes vkCreateInstance fail, so a machine with
    // just Wayland, for example, must not ask for the Xlib one.
    if (Has(available, name)) {
      extensions.push_back(name);
    }
  }

  VkApplicationInfo application{};
  application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
  application.pApplicationName = "Engine";
  application.pEngineName = "Engine";
  application.apiVersion = VK_API_VERSION_1_3;

  // Used twice: chained to the instance creation, which covers messages from vkCreateInstance
  // itself, and passed to the messenger that listens afterwards.
  VkDebugUtilsMessengerCreateInfoEXT messengerInfo{};
  messengerInfo.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
  messengerInfo.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                                  VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
  messengerInfo.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                              VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                              VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
  messengerInfo.pfnUserCallback = ValidationLog::Callback;

  VkInstanceCreateInfo instanceInfo{};
  instanceInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  instanceInfo.pApplicationInfo = &application;
  instanceInfo.enabledLayerCount = static_cast<uint32_t>(layers.size());
  instanceInfo.ppEnabledLayerNames = layers.data();
  instanceInfo.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
  instanceInfo.ppEnabledExtensionNames = extensions.data();
  if (!layers.empty()) {
    // Also hears what instance creation itself has to say.
    instanceInfo.pNext = &messengerInfo;
  }
  VkResult result = vkCreateInstance(&instanceInfo, nullptr, instance);
  if (result != VK_SUCCESS) {
    *instance = VK_NULL_HANDLE;
    return result;
  }
  if (!layers.empty()) {
    // An extension function, so its address comes from the instance, and may be null.
    auto createMessenger = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(*instance, "vkCreateDebugUtilsMessengerEXT"));
    // The handle is not kept: the messenger is meant to listen as long as its instance, and that
    // lasts until the process ends.
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    if (createMessenger != nullptr &&
        createMessenger(*instance, &messengerInfo, nullptr, &messenger) == VK_SUCCESS) {
      *validated = true;
    }
  }
  return VK_SUCCESS;
}

// Two steps, because a constructor cannot return a VkResult. *device is emptied first and set only
// after Init succeeds, so a caller never sees a half-made device.
VkResult GpuDevice::Create(const GpuDeviceOptions& options, std::unique_ptr<GpuDevice>* device) {
  device->reset();
  std::unique_ptr<GpuDevice> made(new (OrNull) GpuDevice());
  if (made == nullptr) {
    return VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  // Init may fail after the logical device exists. Returning then destroys made, and ~GpuDevice
  // releases whatever was created.
  VkResult result = made->Init(options);
  if (result != VK_SUCCESS) {
    return result;
  }
  *device = std::move(made);
  return VK_SUCCESS;
}

// Fills the members in dependency order; each part reads what earlier ones stored. It may return
// early at many points without cleaning up, since the destructor checks the handles.
VkResult GpuDevice::Init(const GpuDeviceOptions& options) {
  VkResult result = SharedInstance(options.validation, &instance, &validating);
  if (result != VK_SUCCESS) {
    return result;
  }

  bool needDynamicRenderingExtension = false;
  for (VkPhysicalDevice candidate : PhysicalDevices(instance)) {
    Suitability found;
    if (!Suitable(candidate, &found)) {
      continue;
    }
    // The tests add up: with both a UUID and cpu given, a device must match both. With neither,
    // the first suitable one is taken.
    if (options.deviceUuid != nullptr &&
        std::memcmp(found.ids.deviceUUID, options.deviceUuid, VK_UUID_SIZE) != 0) {
      continue;
    }
    if (options.cpu && found.properties.deviceType != VK_PHYSICAL_DEVICE_TYPE_CPU) {
      continue;
    }
    physicalDevice = candidate;
    queueFamily = found.queueFamily;
    properties = found.properties;
    std::memcpy(uuid, found.ids.deviceUUID, VK_UUID_SIZE);
    needDynamicRenderingExtension = found.needDynamicRenderingExtension;
    swapchainSupported = found.swapchain;
    break;
  }
  // Still null when no candidate passed, which includes a UUID that belongs to a device Suitable
  // refuses.
  if (physicalDevice == VK_NULL_HANDLE) {
    return VK_ERROR_INCOMPATIBLE_DRIVER;
  }
  // Kept for Allocate, which searches these memory types on each call.
  vkGetPhysicalDeviceMemoryProperties(physicalDevice, &memoryProperties);

  VkPhysicalDeviceFeatures supported{};
  vkGetPhysicalDeviceFeatures(physicalDevice, &supported);
  supportedFeatures = supported;
  // Starts all off and copies over the wanted features one by one. Enabling a feature the device
  // lacks makes vkCreateDevice fail, so each takes the supported value, and the matching member
  // tells callers whether they may rely on it.
  VkPhysicalDeviceFeatures enabled{};
  // Out-of-range reads of constant and vertex buffers give zeros, as in Direct3D.
  enabled.robustBufferAccess = supported.robustBufferAccess;
  enabled.depthClamp = supported.depthClamp;
  enabled.fillModeNonSolid = supported.fillModeNonSolid;
  enabled.depthBiasClamp = supported.depthBiasClamp;
  // Occlusion queries count samples, as Direct3D's do.
  enabled.occlusionQueryPrecise = supported.occlusionQueryPrecise;
  occlusionPrecise = supported.occlusionQueryPrecise == VK_TRUE;
  enabled.textureCompressionBC = supported.textureCompressionBC;
  depthClamp = supported.depthClamp == VK_TRUE;
  fillModeNonSolid = supported.fillModeNonSolid == VK_TRUE;
  depthBiasClamp = supported.depthBiasClamp == VK_TRUE;
  enabled.independentBlend = supported.independentBlend;
  enabled.samplerAnisotropy = supported.samplerAnisotropy;
  independentBlend = supported.independentBlend == VK_TRUE;
  samplerAnisotropy = supported.samplerAnisotropy == VK_TRUE;
  enabled.imageCubeArray = supported.imageCubeArray;
  imageCubeArray = supported.imageCubeArray == VK_TRUE;
  compressedTextures = supported.textureCompressionBC == VK_TRUE;

  // Head of the pNext chain given to vkCreateDevice. Optional feature structures are linked in
  // behind it, and these locals must live until that call. The feature needs no query: Suitable
  // accepted a device that has it through 1.3 or the extension.
  VkPhysicalDeviceDynamicRenderingFeatures dynamicRendering{};
  dynamicRendering.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DYNAMIC_RENDERING_FEATURES;
  dynamicRendering.dynamicRendering = VK_TRUE;

  std::vector<const char*> deviceExtensions = {VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME};
  if (needDynamicRenderingExtension) {
    // The dynamic rendering extension builds on these two, which became core in 1.2. A 1.1 device
    // has to have them enabled by name.
    deviceExtensions.push_back(VK_KHR_CREATE_RENDERPASS_2_EXTENSION_NAME);
    deviceExtensions.push_back(VK_KHR_DEPTH_STENCIL_RESOLVE_EXTENSION_NAME);
    deviceExtensions.push_back(VK_KHR_DYNAMIC_RENDERING_EXTENSION_NAME);
  }
  if (swapchainSupported) {
    deviceExtensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
  }
  // A sampler's border of any colour, where the device has one.
  const std::vector<VkExtensionProperties> available = DeviceExtensions(physicalDevice);
  mirrorClamp = Has(available, VK_KHR_SAMPLER_MIRROR_CLAMP_TO_EDGE_EXTENSION_NAME);
  if (mirrorClamp) {
    deviceExtensions.push_back(VK_KHR_SAMPLER_MIRROR_CLAMP_TO_EDGE_EXTENSION_NAME);
  }
  VkPhysicalDeviceCustomBorderColorFeaturesEXT borderColors{};
  borderColors.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_CUSTOM_BORDER_COLOR_FEATURES_EXT;
  if (Has(available, VK_EXT_CUSTOM_BORDER_COLOR_EXTENSION_NAME)) {
    // The query fills borderColors with what the device supports, and the same structure then goes
    // into the creation chain to enable it. It is linked only when both features are there;
    // otherwise the extension stays off.
    VkPhysicalDeviceFeatures2 query{};
    query.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
    query.pNext = &borderColors;
    vkGetPhysicalDeviceFeatures2(physicalDevice, &query);
    customBorderColor =
        borderColors.customBorderColors && borderColors.customBorderColorWithoutFormat;
    if (customBorderColor) {
      deviceExtensions.push_back(VK_EXT_CUSTOM_BORDER_COLOR_EXTENSION_NAME);
      dynamicRendering.pNext = &borderColors;
    }
  }
  // Direct3D's three ways to draw lines on multisampled targets.
  VkPhysicalDeviceLineRasterizationFeaturesEXT lines{};
  lines.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_LINE_RASTERIZATION_FEATURES_EXT;
  if (Has(available, VK_EXT_LINE_RASTERIZATION_EXTENSION_NAME)) {
    VkPhysicalDeviceFeatures2 query{};
    query.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
    query.pNext = &lines;
    vkGetPhysicalDeviceFeatures2(physicalDevice, &query);
    // All or nothing: a device with two of the three line kinds counts as having none.
    lineModes = lines.rectangularLines && lines.bresenhamLines && lines.smoothLines;
    if (lineModes) {
      // The query also filled in the stippled variants. Clearing the structure and setting three
      // fields enables just the kinds that are used.
      lines = VkPhysicalDeviceLineRasterizationFeaturesEXT{};
      lines.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_LINE_RASTERIZATION_FEATURES_EXT;
      lines.rectangularLines = VK_TRUE;
      lines.bresenhamLines = VK_TRUE;
      lines.smoothLines = VK_TRUE;
      // Inserts at the front and keeps what was linked before. With both options present the chain
      // is dynamicRendering, lines, borderColors; without custom borders lines ends it with null.
      lines.pNext = dynamicRendering.pNext;
      dynamicRendering.pNext = &lines;
      deviceExtensions.push_back(VK_EXT_LINE_RASTERIZATION_EXTENSION_NAME);
    }
  }

  const float priority = 1.0f;
  VkDeviceQueueCreateInfo queueInfo{};
  queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
  queueInfo.queueFamilyIndex = queueFamily;
  queueInfo.queueCount = 1;
  queueInfo.pQueuePriorities = &priority;

  VkDeviceCreateInfo deviceInfo{};
  deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
  deviceInfo.pNext = &dynamicRendering;
  deviceInfo.queueCreateInfoCount = 1;
  deviceInfo.pQueueCreateInfos = &queueInfo;
  deviceInfo.enabledExtensionCount = static_cast<uint32_t>(deviceExtensions.size());
  deviceInfo.ppEnabledExtensionNames = deviceExtensions.data();
  // The core features go in here, so the pNext chain must not also hold a
  // VkPhysicalDeviceFeatures2: Vulkan forbids giving both.
  deviceInfo.pEnabledFeatures = &enabled;
  result = vkCreateDevice(physicalDevice, &deviceInfo, nullptr, &device);
  if (result != VK_SUCCESS) {
    // Null tells the destructor that there is no logical device to wait for or destroy.
    device = VK_NULL_HANDLE;
    return result;
  }
  vkGetDeviceQueue(device, queueFamily, 0, &queue);

  CmdPushDescriptorSet = reinterpret_cast<PFN_vkCmdPushDescriptorSetKHR>(
      vkGetDeviceProcAddr(device, "vkCmdPushDescriptorSetKHR"));
  CmdPushDescriptorSetWithTemplate = reinterpret_cast<PFN_vkCmdPushDescriptorSetWithTemplateKHR>(
      vkGetDeviceProcAddr(device, "vkCmdPushDescriptorSetWithTemplateKHR"));
  // Below 1.3 the functions come from the extension and carry the KHR suffix. Asking for the
  // unsuffixed name there could give null.
  const char* begin =
      needDynamicRenderingExtension ? "vkCmdBeginRenderingKHR" : "vkCmdBeginRendering";
  const char* end = needDynamicRenderingExtension ? "vkCmdEndRenderingKHR" : "vkCmdEndRendering";
  CmdBeginRendering = reinterpret_cast<PFN_vkCmdBeginRendering>(vkGetDeviceProcAddr(device, begin));
  CmdEndRendering = reinterpret_cast<PFN_vkCmdEndRendering>(vkGetDeviceProcAddr(device, end));
  // Callers use these pointers without a check of their own, so a missing one fails the whole
  // creation.
  if (CmdPushDescriptorSet == nullptr || CmdPushDescriptorSetWithTemplate == nullptr ||
      CmdBeginRendering == nullptr || CmdEndRendering == nullptr) {
    return VK_ERROR_EXTENSION_NOT_PRESENT;
  }

  // Being renderable is not enough: the transfer bits let depth images be copied from and to as
  // well.
  const VkFormatFeatureFlags depthFeatures = VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT |
                                             VK_FORMAT_FEATURE_TRANSFER_SRC_BIT |
                                             VK_FORMAT_FEATURE_TRANSFER_DST_BIT;
  // The 24-bit format is preferred, but Vulkan does not oblige a device to support it. The
  // fallback flag skips this test, and the 32-bit format must then pass its own.
  if (!depthStencilFallback && SupportsOptimal(VK_FORMAT_D24_UNORM_S8_UINT, depthFeatures)) {
    depthStencilFormat = VK_FORMAT_D24_UNORM_S8_UINT;
  } else if (SupportsOptimal(VK_FORMAT_D32_SFLOAT_S8_UINT, depthFeatures)) {
    depthStencilFormat = VK_FORMAT_D32_SFLOAT_S8_UINT;
  } else {
    return VK_ERROR_FORMAT_NOT_SUPPORTED;
  }
  OpenPipelineCache();
  return VK_SUCCESS;
}

// Runs last in Init and reports no error, because a device works without a cache.
void GpuDevice::OpenPipelineCache() {
  // The call below passes no size, so this check ties the length of the member to the limit the
  // path is built for.
  static_assert(sizeof pipelineCachePath == GpuPipelineCacheFile::MaxPath, "room for the path");
  GpuPipelineCacheFile::Path(properties, pipelineCachePath);
  const GpuPipelineCacheFile file(pipelineCachePath, properties);
  // For other outcomes loadedChecksum stays 0.
  if (file.Read() == GpuCacheRead::Loaded) {
    loadedChecksum = GpuPipelineCacheFile::Checksum(file.Data(), file.Size());
  }
  VkPipelineCacheCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO;
  info.initialDataSize = file.Size();
  info.pInitialData = file.Data();
  // The driver checks its own header again, and starts empty on a mismatch.
  if (vkCreatePipelineCache(device, &info, nullptr, &pipelineCache) != VK_SUCCESS) {
    // A null cache is valid when pipelines are created, and SavePipelineCache and the destructor
    // both skip it.
    pipelineCache = VK_NULL_HANDLE;
  }
}

void GpuDevice::SavePipelineCache() {
  // The cache is a help, not a promise: where it cannot be written, the
  // next run makes its pipelines.
  if (pipelineCache != VK_NULL_HANDLE) {
    // Needs the logical device and the cache alive, as the contents are read back from the driver.
    // The checksum of what was loaded goes along for comparison.
    GpuPipelineCacheFile::Write(pipelineCachePath, properties, device, pipelineCache,
                                loadedChecksum);
  }
}

void GpuDevice::UseDepthStencilFallback(bool fallback) {
  depthStencilFallback = fallback;
}

// The order matters: the queue finishes its work, the cache is saved while it exists, then the
// cache goes and the device last. Images, views and memory made on this device must be gone
// before, since their destructors call into it.
GpuDevice::~GpuDevice() {
  if (device != VK_NULL_HANDLE) {
    vkDeviceWaitIdle(device);
    SavePipelineCache();
    if (pipelineCache != VK_NULL_HANDLE) {
      vkDestroyPipelineCache(device, pipelineCache, nullptr);
    }
    vkDestroyDevice(device, nullptr);
  }
}

// Picks a memory type in two passes, first with required and preferred properties, then with the
// required ones alone; the lowest index wins. Say memoryTypeBits is 6 (types 1 and 2),
// host-visible is required and host-cached preferred. If just type 2 is cached, the first pass
// takes 2; if neither is, the second takes 1. The caller owns the memory and frees it.
VkResult GpuDevice::Allocate(const VkMemoryRequirements& requirements,
                             VkMemoryPropertyFlags required, VkMemoryPropertyFlags preferred,
                             VkDeviceMemory* memory, VkMemoryPropertyFlags* got) const {
  int chosen = -1;
  for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
    const VkMemoryPropertyFlags wanted = pass == 0 ? (required | preferred) : required;
    for (uint32_t i = 0; i < memoryProperties.memoryTypeCount; ++i) {
      const VkMemoryPropertyFlags flags = memoryProperties.memoryTypes[i].propertyFlags;
      // Bit i of memoryTypeBits says whether the resource may live in type i. Comparing with
      // wanted asks for all its bits, not some; a wanted of 0 accepts any permitted type.
      if ((requirements.memoryTypeBits & (1u << i)) && (flags & wanted) == wanted) {
        chosen = static_cast<int>(i);
        break;
      }
    }
  }
  if (chosen < 0) {
    // Here no allocation was tried: no permitted type has the required properties.
    return VK_ERROR_OUT_OF_DEVICE_MEMORY;
  }
  VkMemoryAllocateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
  info.allocationSize = requirements.size;
  info.memoryTypeIndex = static_cast<uint32_t>(chosen);
  // Shows the caller which preferred properties it really got, for instance whether mapped memory
  // is coherent. It is written before the allocation, so check the result first.
  if (got != nullptr) {
    *got = memoryProperties.memoryTypes[chosen].propertyFlags;
  }
  return vkAllocateMemory(device, &info, nullptr, memory);
}

// True when every requested bit is there for optimal tiling; linear tiling is not looked at. Init
// calls it before the logical device is fully set up, which works as it needs just physicalDevice.
bool GpuDevice::SupportsOptimal(VkFormat format, VkFormatFeatureFlags features) const {
  VkFormatProperties formatProperties{};
  vkGetPhysicalDeviceFormatProperties(physicalDevice, format, &formatProperties);
  return (formatProperties.optimalTilingFeatures & features) == features;
}

VkSampleCountFlags GpuDevice::SampleCounts(VkFormat format, VkImageUsageFlags usage,
                                           VkImageCreateFlags flags) const {
  // Hides the member of the same name, which holds the device's properties.
  VkImageFormatProperties properties{};
  if (vkGetPhysicalDeviceImageFormatProperties(physicalDevice, format, VK_IMAGE_TYPE_2D,
                                               VK_IMAGE_TILING_OPTIMAL, usage, flags,
                                               &properties) != VK_SUCCESS) {
    return 0;
  }
  return properties.sampleCounts;
}
