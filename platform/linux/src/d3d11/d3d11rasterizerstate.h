#pragma once

#include "devicechild.h"

// An immutable rasterizer state. The device hands out one object per
// distinct description.
class D3D11RasterizerState : public DeviceChild<ID3D11RasterizerState> {
public:
  static HRESULT Validate(const D3D11_RASTERIZER_DESC& desc);
  D3D11RasterizerState(D3D11Device* device, const D3D11_RASTERIZER_DESC& desc);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  void STDMETHODCALLTYPE GetDesc(D3D11_RASTERIZER_DESC* desc) override;

  const D3D11_RASTERIZER_DESC& Desc() const { return desc; }
  bool Matches(const D3D11_RASTERIZER_DESC& other) const;

private:
  ~D3D11RasterizerState() override;

  D3D11_RASTERIZER_DESC desc;
};
