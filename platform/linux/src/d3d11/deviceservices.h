#pragma once

#include <memory>
#include <vector>

#include <d3d11.h>

#include "vulkan/gpudevice.h"
#include "vulkan/gpuresult.h"

class GpuBuffer;
class GpuCommands;
class GpuPipelines;
class GpuUploadRing;
class D3D11DepthStencilState;
class D3D11RasterizerState;
class D3D11Uploader;

// What a device's objects need of it besides its COM face: the Vulkan
// backend (device, command stream, upload ring, pipeline cache), the
// uploader of first contents, the zero buffer, the creation flags, and the
// lists of shared state objects. Owned by the device; the context, the
// rendering scope, the DXGI side and every child reach the device through
// it, so none of them needs the device's class.
class DeviceServices {
public:
  // device is the COM face that owns these services.
  static VkResult Create(ID3D11Device* device, UINT flags, const GpuDeviceOptions& options,
                         std::unique_ptr<DeviceServices>* services);
  ~DeviceServices();
  DeviceServices(const DeviceServices&) = delete;
  DeviceServices& operator=(const DeviceServices&) = delete;

  ID3D11Device* Device() const { return device; }
  UINT GetCreationFlags() const { return creationFlags; }
  bool Debug() const { return (creationFlags & D3D11_CREATE_DEVICE_DEBUG) != 0; }
  GpuDevice& Gpu() const { return *gpu; }
  GpuCommands& Commands() const { return *commands; }
  GpuUploadRing& Ring() const { return *ring; }
  GpuPipelines& Pipelines() const { return *pipelines; }
  D3D11Uploader& Uploader() const { return *uploader; }
  // Zeros, read where Direct3D reads an unbound buffer.
  GpuBuffer& ZeroBuffer() const { return *zeroBuffer; }

  // State objects with equal descriptions are one object, as in Direct3D:
  // the device looks them up here, and each leaves the list as it goes.
  std::vector<D3D11DepthStencilState*>& DepthStencilStates() { return depthStencilStates; }
  std::vector<D3D11RasterizerState*>& RasterizerStates() { return rasterizerStates; }
  void Forget(D3D11DepthStencilState* state);
  void Forget(D3D11RasterizerState* state);

private:
  DeviceServices(ID3D11Device* device, UINT flags);

  ID3D11Device* device;
  UINT creationFlags;
  // Declared in the order they are made; they go in reverse.
  std::unique_ptr<GpuDevice> gpu;
  std::unique_ptr<GpuCommands> commands;
  std::unique_ptr<GpuUploadRing> ring;
  std::unique_ptr<D3D11Uploader> uploader;
  std::unique_ptr<GpuPipelines> pipelines;
  std::shared_ptr<GpuBuffer> zeroBuffer;
  std::vector<D3D11DepthStencilState*> depthStencilStates;
  std::vector<D3D11RasterizerState*> rasterizerStates;
};
