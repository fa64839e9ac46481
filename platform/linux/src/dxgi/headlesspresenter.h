#pragma once

#include <d3d11.h>

#include "dxgiinterfaces.h"
#include "presenter.h"

// The presents of a window without an SDL window (a headless test's): the
// device's work is submitted and waited for, and where the display seam
// keeps frames the back buffer is read back into the present record.
class HeadlessPresenter final : public Presenter {
public:
  HeadlessPresenter(ISwapChainDevice& device, ID3D11Texture2D& backBuffer,
                    const DXGI_SWAP_CHAIN_DESC& desc);
  ~HeadlessPresenter() override;
  HeadlessPresenter(const HeadlessPresenter&) = delete;
  HeadlessPresenter& operator=(const HeadlessPresenter&) = delete;

  // Makes the copy that frames are read back through, when frames are kept,
  // so that presenting makes nothing.
  HRESULT Prepare();
  HRESULT Present(UINT syncInterval, bool* shown) override;

private:
  HRESULT ReadBack(UINT syncInterval);

  ISwapChainDevice& device;
  ID3D11Texture2D& backBuffer;
  DXGI_SWAP_CHAIN_DESC desc;
  ID3D11Texture2D* readBack = nullptr;
};
