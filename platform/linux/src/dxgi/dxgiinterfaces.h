#pragma once

#include <cstdint>
#include <memory>

#include <d3d11.h>
#include <dxgi.h>
#include <vulkan/vulkan.h>

class GpuDevice;
class GpuImage;
struct GpuSubmitSync;

// How DXGI and a Direct3D device of the platform reach each other: by
// QueryInterface, so that neither knows the other's classes. DXGI declares
// what it needs here; the device answers for it.

ENGINE_DECLARE_UUID(IVulkanAdapter, 0x58b6181a, 0x09e9, 0x4ffe, 0xbe, 0x56, 0x63, 0x47, 0x1a, 0x4c,
                    0x16, 0x7b)

// An adapter of the platform: one Vulkan physical device.
struct IVulkanAdapter : public IDXGIAdapter1 {
  // VK_UUID_SIZE bytes: what a device made on this adapter selects.
  virtual const std::uint8_t* STDMETHODCALLTYPE DeviceUuid() = 0;
};

ENGINE_DECLARE_UUID(ISwapChainDevice, 0x57682bf2, 0x2ac7, 0x4fba, 0xa4, 0x21, 0xb7, 0x4a, 0x10,
                    0x55, 0x85, 0x18)

// What a swap chain needs of the Direct3D device it presents for: the DXGI
// side of the device, which shares the device's references.
struct ISwapChainDevice : public IDXGIDevice {
  virtual GpuDevice& STDMETHODCALLTYPE Gpu() = 0;
  // Made with D3D11_CREATE_DEVICE_DEBUG: DXGI says why it refuses a call.
  virtual bool STDMETHODCALLTYPE Debug() = 0;
  // A texture as CreateTexture2D makes it, but outside the program's fault
  // points: a back buffer, or a copy to read one back. image is its Vulkan
  // image (null for a staging texture).
  virtual HRESULT STDMETHODCALLTYPE CreateSwapChainImage(const D3D11_TEXTURE2D_DESC& desc,
                                                         ID3D11Texture2D** texture,
                                                         std::shared_ptr<GpuImage>* image) = 0;
  // The open recording, after all of the device's work so far and outside
  // any rendering; null when Vulkan fails.
  virtual VkCommandBuffer STDMETHODCALLTYPE Recorder() = 0;
  // Keeps object alive until the open recording has run.
  virtual void STDMETHODCALLTYPE Keep(std::shared_ptr<void> object) = 0;
  // Submits the device's work (with the semaphores of a swapchain image).
  virtual VkResult STDMETHODCALLTYPE Submit(const GpuSubmitSync* sync) = 0;
  // Submits the device's work and waits until the GPU has run it.
  virtual VkResult STDMETHODCALLTYPE Finish() = 0;
  // Copies source into staging (made by CreateSwapChainImage) after the device's
  // work, waits, and maps staging for reading.
  virtual HRESULT STDMETHODCALLTYPE ReadBack(ID3D11Texture2D* source, ID3D11Texture2D* staging,
                                             D3D11_MAPPED_SUBRESOURCE* mapped) = 0;
};
