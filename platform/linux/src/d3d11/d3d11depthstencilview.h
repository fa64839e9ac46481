#pragma once

#include <memory>

#include "devicechild.h"

class D3D11Texture2D;
class GpuImageView;

// A depth-stencil view of one mip level of a depth texture. Holds a
// reference to its texture.
class D3D11DepthStencilView : public DeviceChild<ID3D11DepthStencilView> {
public:
  static HRESULT Create(D3D11Device* device, ID3D11Resource* resource,
                        const D3D11_DEPTH_STENCIL_VIEW_DESC* desc, D3D11DepthStencilView** view);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  void STDMETHODCALLTYPE GetResource(ID3D11Resource** resource) override;
  void STDMETHODCALLTYPE GetDesc(D3D11_DEPTH_STENCIL_VIEW_DESC* desc) override;

  const std::shared_ptr<GpuImageView>& View() const { return view; }
  D3D11Texture2D& Texture() const { return *texture; }
  bool HasStencil() const;

private:
  using DeviceChild::DeviceChild;
  ~D3D11DepthStencilView() override;

  D3D11Texture2D* texture = nullptr;
  D3D11_DEPTH_STENCIL_VIEW_DESC desc{};
  std::shared_ptr<GpuImageView> view;
};
