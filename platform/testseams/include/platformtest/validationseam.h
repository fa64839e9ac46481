#pragma once

// Reads what the Vulkan validation layer has said about the platform's
// Direct3D devices made with D3D11_CREATE_DEVICE_DEBUG. Linux build only.
namespace platformtest {

// Messages (warnings and errors) reported since the process started.
long ValidationMessageCount();

// True when VK_LAYER_KHRONOS_validation is installed, so that a debug
// device really runs under validation.
bool ValidationAvailable();

}  // namespace platformtest
