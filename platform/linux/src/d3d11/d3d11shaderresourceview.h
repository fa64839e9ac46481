#pragma once

#include <memory>

#include <vulkan/vulkan.h>

#include "devicechild.h"

class D3D11Texture2D;
class GpuImageView;

// A view of a range of mips and array slices of a 2-D texture for shaders to
// read: a 2-D texture, a 2-D texture array, a cube or a cube array. A
// typeless texture is seen through a typed format of its family; a depth
// texture's depth is read through its depth aspect. Holds a reference to its
// texture, as Direct3D's views do.
class D3D11ShaderResourceView : public DeviceChild<ID3D11ShaderResourceView> {
public:
  // A null view only checks and answers S_FALSE.
  static HRESULT Create(DeviceServices* device, ID3D11Resource* resource,
                        const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                        D3D11ShaderResourceView** view);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  void STDMETHODCALLTYPE GetResource(ID3D11Resource** resource) override;
  void STDMETHODCALLTYPE GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* desc) override;

  GpuImageView& View() const { return *view; }
  D3D11Texture2D& Texture() const { return *texture; }
  VkImageViewType Type() const { return type; }
  // The layout shaders read the image in.
  VkImageLayout ReadLayout() const { return readLayout; }

private:
  using DeviceChild::DeviceChild;
  ~D3D11ShaderResourceView() override;

  D3D11Texture2D* texture = nullptr;
  D3D11_SHADER_RESOURCE_VIEW_DESC desc{};
  std::shared_ptr<GpuImageView> view;
  VkImageViewType type = VK_IMAGE_VIEW_TYPE_2D;
  VkImageLayout readLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
};
