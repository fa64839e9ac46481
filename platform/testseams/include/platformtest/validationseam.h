#pragma once

// Reads what the Vulkan validation layer has said about the platform's
// Direct3D devices made with D3D11_CREATE_DEVICE_DEBUG, and steers the
// Vulkan backend's choices. Linux build only.
namespace platformtest {

// Messages (warnings and errors) reported since the process started.
long ValidationMessageCount();

// True when VK_LAYER_KHRONOS_validation is installed, so that a debug
// device really runs under validation.
bool ValidationAvailable();

// Devices created from now on hold DXGI_FORMAT_D24_UNORM_S8_UINT in Vulkan's
// D32_SFLOAT_S8_UINT, as on hardware without 24-bit depth.
void UseDepthStencilFallback(bool fallback);

// Makes the Vulkan instance on a thread, as the viewer's main does before
// its window opens.
void StartVulkanAhead();

}  // namespace platformtest
