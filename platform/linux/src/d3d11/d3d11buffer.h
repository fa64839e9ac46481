#pragma once

#include <cstdint>
#include <memory>

#include <vulkan/vulkan.h>

#include "vulkan/gpuuploadring.h"
#include "devicechild.h"

class GpuBuffer;

// A Direct3D buffer. Default and immutable buffers own device memory;
// dynamic ones live in the device's upload ring and move to fresh memory on
// every discard-map; staging ones own host memory the CPU maps directly.
class D3D11Buffer : public DeviceChild<ID3D11Buffer> {
public:
  static HRESULT Create(DeviceServices* device, const D3D11_BUFFER_DESC& desc,
                        const D3D11_SUBRESOURCE_DATA* initialData, D3D11Buffer** buffer);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  void STDMETHODCALLTYPE GetType(D3D11_RESOURCE_DIMENSION* dimension) override;
  void STDMETHODCALLTYPE GetDesc(D3D11_BUFFER_DESC* desc) override;

  const D3D11_BUFFER_DESC& Desc() const { return desc; }
  bool Dynamic() const { return desc.Usage == D3D11_USAGE_DYNAMIC; }
  bool Staging() const { return desc.Usage == D3D11_USAGE_STAGING; }

  // Where the contents are now.
  VkBuffer Handle() const;
  VkDeviceSize Offset() const;
  struct Location {
    VkBuffer buffer;
    VkDeviceSize offset;
  };
  // Notes that the open recording reads the contents, which keeps that
  // memory alive until it has run, and answers where they are.
  Location Use();

  // Map for the context, which has already waited where the type needs it.
  HRESULT Map(D3D11_MAP type, D3D11_MAPPED_SUBRESOURCE* mapped);

private:
  using DeviceChild::DeviceChild;
  ~D3D11Buffer() override;

  D3D11_BUFFER_DESC desc{};
  std::shared_ptr<GpuBuffer> storage;
  GpuUploadRing::Allocation current;
  // The last recording that read current: once the GPU has run it, a
  // discard may write over current in place.
  std::uint64_t currentReadIn = 0;
};
