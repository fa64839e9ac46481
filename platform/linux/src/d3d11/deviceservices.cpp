/*
 * Builds the Vulkan side of a device step by step and keeps the lists of its shared state objects.
 * Each step in Create runs only if the status so far is success, because the later parts are
 * constructed from the earlier ones.
 */
#include "deviceservices.h"

#include <algorithm>
#include <cstring>

#include "common/platformnew.h"
#include "vulkan/gpubuffer.h"
#include "vulkan/gpucommands.h"
#include "vulkan/gpupipelines.h"
#include "vulkan/gpuuploadring.h"
#include "d3d11uploader.h"

DeviceServices::DeviceServices(ID3D11Device* device, UINT flags)
    : device(device), creationFlags(flags) {}

DeviceServices::~DeviceServices() = default;

VkResult DeviceServices::Create(ID3D11Device* device, UINT flags, const GpuDeviceOptions& options,
                                std::unique_ptr<DeviceServices>* result) {
  std::unique_ptr<DeviceServices> made(new (OrNull) DeviceServices(device, flags));
  if (made == nullptr) return VK_ERROR_OUT_OF_HOST_MEMORY;
  VkResult status = GpuDevice::Create(options, &made->gpu);
  if (status == VK_SUCCESS) {
    status = GpuCommands::Create(*made->gpu, &made->commands);
  }
  if (status == VK_SUCCESS) {
    // The uploader is attempted only once the ring exists, so the one null check on it below
    // covers both allocations.
    made->ring.reset(new (OrNull) GpuUploadRing(*made->gpu, *made->commands));
    if (made->ring != nullptr) {
      made->uploader.reset(new (OrNull) D3D11Uploader(*made->commands, *made->ring));
    }
    status = made->uploader != nullptr ? GpuPipelines::Create(*made->gpu, &made->pipelines)
                                       : VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  if (status == VK_SUCCESS) {
    // 4096 elements of 16 bytes make 65536 bytes, Direct3D's largest constant buffer view, cut
    // down where the device's uniform range is smaller.
    const VkDeviceSize size =
        std::min<VkDeviceSize>(D3D11_REQ_CONSTANT_BUFFER_ELEMENT_COUNT * 16,
                               made->gpu->Properties().limits.maxUniformBufferRange);
    status = GpuBuffer::Create(
        *made->gpu, size, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
        true, &made->zeroBuffer);
    if (status == VK_SUCCESS) {
      std::memset(made->zeroBuffer->Mapped(), 0, size);
    }
  }
  // The caller's pointer is set only on success; otherwise made destroys whatever was built on
  // return.
  if (status == VK_SUCCESS) *result = std::move(made);
  return status;
}

// Drops the list entry only, and does nothing if the state is not listed.
void DeviceServices::Forget(D3D11DepthStencilState* state) {
  depthStencilStates.erase(std::remove(depthStencilStates.begin(), depthStencilStates.end(), state),
                           depthStencilStates.end());
}

void DeviceServices::Forget(D3D11RasterizerState* state) {
  rasterizerStates.erase(std::remove(rasterizerStates.begin(), rasterizerStates.end(), state),
                         rasterizerStates.end());
}
