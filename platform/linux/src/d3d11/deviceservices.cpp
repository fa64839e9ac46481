#include "deviceservices.h"

#include <algorithm>
#include <cstring>

#include "common/platformnew.h"
#include "vulkan/gpubuffer.h"
#include "vulkan/gpucommands.h"
#include "vulkan/gpuimage.h"
#include "vulkan/gpupipelines.h"
#include "vulkan/gpusampler.h"
#include "vulkan/gpuuploadring.h"
#include "d3d11samplerstate.h"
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
    made->ring.reset(new (OrNull) GpuUploadRing(*made->gpu, *made->commands));
    if (made->ring != nullptr) {
      made->uploader.reset(new (OrNull) D3D11Uploader(*made->commands, *made->ring));
    }
    status = made->uploader != nullptr ? GpuPipelines::Create(*made->gpu, &made->pipelines)
                                       : VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  if (status == VK_SUCCESS) {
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
  if (status == VK_SUCCESS) {
    status = made->MakeZeroImage();
  }
  if (status == VK_SUCCESS) {
    status = D3D11SamplerState::MakeSampler(made.get(), D3D11SamplerState::Default(),
                                            &made->defaultSampler) == S_OK
                 ? VK_SUCCESS
                 : VK_ERROR_OUT_OF_HOST_MEMORY;
  }
  if (status == VK_SUCCESS) *result = std::move(made);
  return status;
}

VkResult DeviceServices::MakeZeroImage() {
  GpuImageDesc desc;
  desc.format = VK_FORMAT_R8G8B8A8_UNORM;
  desc.arrayLayers = 6;
  desc.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  desc.flags = VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
  VkResult status = GpuImage::Create(*gpu, desc, &zeroImage);
  if (status == VK_SUCCESS) {
    status = uploader->ZeroImage(zeroImage);
  }
  if (status == VK_SUCCESS) {
    VkCommandBuffer setup = commands->Setup();
    if (setup == VK_NULL_HANDLE) {
      status = VK_ERROR_OUT_OF_HOST_MEMORY;
    } else {
      zeroImage->Transition(setup, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    }
  }
  const VkImageViewType types[4] = {VK_IMAGE_VIEW_TYPE_2D, VK_IMAGE_VIEW_TYPE_2D_ARRAY,
                                    VK_IMAGE_VIEW_TYPE_CUBE, VK_IMAGE_VIEW_TYPE_CUBE_ARRAY};
  for (int i = 0; i < 4 && status == VK_SUCCESS; ++i) {
    const std::uint32_t layers = i == 0 ? 1 : 6;
    const VkImageViewType type =
        i == 3 && !gpu->CubeArraySupported() ? VK_IMAGE_VIEW_TYPE_CUBE : types[i];
    status =
        GpuImageView::CreateSampled(*gpu, zeroImage, desc.format, type,
                                    {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, layers}, &zeroViews[i]);
  }
  return status;
}

const GpuImageView& DeviceServices::ZeroView(VkImageViewType type) const {
  switch (type) {
    case VK_IMAGE_VIEW_TYPE_2D_ARRAY:
      return *zeroViews[1];
    case VK_IMAGE_VIEW_TYPE_CUBE:
      return *zeroViews[2];
    case VK_IMAGE_VIEW_TYPE_CUBE_ARRAY:
      return *zeroViews[3];
    default:
      return *zeroViews[0];
  }
}

void DeviceServices::Forget(D3D11BlendState* state) {
  blendStates.erase(std::remove(blendStates.begin(), blendStates.end(), state), blendStates.end());
}

void DeviceServices::Forget(D3D11DepthStencilState* state) {
  depthStencilStates.erase(std::remove(depthStencilStates.begin(), depthStencilStates.end(), state),
                           depthStencilStates.end());
}

void DeviceServices::Forget(D3D11SamplerState* state) {
  samplerStates.erase(std::remove(samplerStates.begin(), samplerStates.end(), state),
                      samplerStates.end());
}

void DeviceServices::Forget(D3D11RasterizerState* state) {
  rasterizerStates.erase(std::remove(rasterizerStates.begin(), rasterizerStates.end(), state),
                         rasterizerStates.end());
}
