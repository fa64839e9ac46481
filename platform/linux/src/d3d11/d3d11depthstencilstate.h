#pragma once

#include "devicechild.h"

// An immutable depth-stencil state. The device hands out one object per
// distinct description.
class D3D11DepthStencilState : public DeviceChild<ID3D11DepthStencilState> {
public:
  // E_INVALIDARG for a description with a value outside its enumeration.
  static HRESULT Validate(const D3D11_DEPTH_STENCIL_DESC& desc);
  D3D11DepthStencilState(D3D11Device* device, const D3D11_DEPTH_STENCIL_DESC& desc);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  void STDMETHODCALLTYPE GetDesc(D3D11_DEPTH_STENCIL_DESC* desc) override;

  const D3D11_DEPTH_STENCIL_DESC& Desc() const { return desc; }
  bool Matches(const D3D11_DEPTH_STENCIL_DESC& other) const;

private:
  ~D3D11DepthStencilState() override;

  D3D11_DEPTH_STENCIL_DESC desc;
};
