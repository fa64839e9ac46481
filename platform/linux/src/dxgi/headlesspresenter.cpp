/*
 * Gives presents somewhere to go when there is no window to show them on. Each present either just
 * finishes the device's work or, while PresentOptions keeps frames, copies the back buffer through
 * a staging texture and hands the pixels to PresentRecord. The staging texture is made once, by
 * Prepare, and reused until the destructor releases it.
 */
#include "headlesspresenter.h"

#include <cstring>
#include <memory>
#include <utility>

#include "vulkan/gpuresult.h"
#include "presentoptions.h"
#include "presentrecord.h"

namespace {

bool Bgra(DXGI_FORMAT format) {
  return format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
}

}  // namespace

HeadlessPresenter::HeadlessPresenter(ISwapChainDevice& device, ID3D11Texture2D& backBuffer,
                                     const DXGI_SWAP_CHAIN_DESC& desc)
    : device(device), backBuffer(backBuffer), desc(desc) {}

HeadlessPresenter::~HeadlessPresenter() {
  if (readBack != nullptr) readBack->Release();
}

HRESULT HeadlessPresenter::Prepare() {
  // An existing copy is reused, so ReadBack can call this for each frame; that call also makes the
  // copy when keeping frames was switched on after an earlier Prepare.
  if (readBack != nullptr || !PresentOptions::KeepingFrames()) {
    return S_OK;
  }
  D3D11_TEXTURE2D_DESC stagingDesc{};
  backBuffer.GetDesc(&stagingDesc);
  // Size and format stay the back buffer's; Direct3D allows a staging texture no bind flags, so
  // the copied ones are cleared.
  stagingDesc.Usage = D3D11_USAGE_STAGING;
  stagingDesc.BindFlags = 0;
  stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  std::shared_ptr<GpuImage> none;
  return device.CreateSwapChainImage(stagingDesc, &readBack, &none);
}

[[gnu::hot]] HRESULT HeadlessPresenter::Present(UINT syncInterval, bool* shown) {
  *shown = true;
  if (!PresentOptions::KeepingFrames()) {
    // Nothing to show on: the frame is at least run.
    return FromVulkan(device.Finish());
  }
  return ReadBack(syncInterval);
}

HRESULT HeadlessPresenter::ReadBack(UINT syncInterval) {
  HRESULT hr = Prepare();
  if (FAILED(hr)) return hr;
  D3D11_MAPPED_SUBRESOURCE mapped{};
  hr = device.ReadBack(&backBuffer, readBack, &mapped);
  if (FAILED(hr)) return hr;

  PresentRecord::Frame frame;
  frame.width = desc.BufferDesc.Width;
  frame.height = desc.BufferDesc.Height;
  frame.syncInterval = syncInterval;
  frame.pixels.resize(std::size_t(frame.width) * frame.height);
  const bool bgra = Bgra(desc.BufferDesc.Format);
  for (UINT y = 0; y < frame.height; ++y) {
    // Mapped rows lie RowPitch bytes apart, which may exceed width * 4, while the record is
    // packed: at width 3 and pitch 256, row 2 is read from byte 512 and stored from pixel 6.
    const auto* row =
        static_cast<const std::uint8_t*>(mapped.pData) + std::size_t(y) * mapped.RowPitch;
    for (UINT x = 0; x < frame.width; ++x) {
      std::uint8_t texel[4];
      std::memcpy(texel, row + std::size_t(x) * 4, 4);
      if (bgra) std::swap(texel[0], texel[2]);
      std::memcpy(&frame.pixels[std::size_t(y) * frame.width + x], texel, 4);
    }
  }
  PresentRecord::Shown(desc.OutputWindow, std::move(frame));
  return S_OK;
}
