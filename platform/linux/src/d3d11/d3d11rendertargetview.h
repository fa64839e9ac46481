#pragma once

#include <memory>

#include "devicechild.h"

class D3D11Texture2D;
class GpuImageView;

// A render-target view of one mip level of a 2-D texture. Holds a reference
// to its texture.
class D3D11RenderTargetView : public DeviceChild<ID3D11RenderTargetView> {
public:
  static HRESULT Create(D3D11Device* device, ID3D11Resource* resource,
                        const D3D11_RENDER_TARGET_VIEW_DESC* desc, D3D11RenderTargetView** view);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  void STDMETHODCALLTYPE GetResource(ID3D11Resource** resource) override;
  void STDMETHODCALLTYPE GetDesc(D3D11_RENDER_TARGET_VIEW_DESC* desc) override;

  const std::shared_ptr<GpuImageView>& View() const { return view; }
  D3D11Texture2D& Texture() const { return *texture; }

private:
  using DeviceChild::DeviceChild;
  ~D3D11RenderTargetView() override;

  D3D11Texture2D* texture = nullptr;
  D3D11_RENDER_TARGET_VIEW_DESC desc{};
  std::shared_ptr<GpuImageView> view;
};
