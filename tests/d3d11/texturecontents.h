#pragma once

#include <d3d11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "callsite.h"

// What the texture tests know of a format: its size per texel (or per 4x4
// block) and what its bytes hold.
struct TexelFormat {
  DXGI_FORMAT format;
  UINT bytes;
  UINT block;  // 4 when block-compressed
  enum Kind { Bytes, Float32, Float16 } kind;
};

constexpr TexelFormat Rgba8{DXGI_FORMAT_R8G8B8A8_UNORM, 4, 1, TexelFormat::Bytes};

// The tightly packed bytes of one subresource (or region): rows of texels,
// or of 4x4 blocks.
struct Subresource {
  UINT rowBytes = 0;
  UINT rows = 0;
  std::vector<std::uint8_t> bytes;

  std::uint8_t* Row(UINT y) { return &bytes[std::size_t(y) * rowBytes]; }
  const std::uint8_t* Row(UINT y) const { return &bytes[std::size_t(y) * rowBytes]; }
};

inline UINT MipSize(UINT size, UINT mip) {
  return size >> mip ? size >> mip : 1;
}

// Contents of width x height texels that no two seeds share, valid for the
// format: floats are numbers (no NaN that a copy might change).
Subresource Pattern(const TexelFormat& format, UINT width, UINT height, UINT seed);

// One Pattern per subresource of a texture of desc (MipLevels given), in
// subresource order (D3D11CalcSubresource), seeded first + index.
std::vector<Subresource> Patterns(const TexelFormat& format, const D3D11_TEXTURE2D_DESC& desc,
                                  UINT first);

// Initial data that points at each of subresources, tightly packed.
std::vector<D3D11_SUBRESOURCE_DATA> InitialData(const std::vector<Subresource>& subresources);

// A default-usage texture description with one sample.
D3D11_TEXTURE2D_DESC TextureDesc(DXGI_FORMAT format, UINT width, UINT height, UINT mipLevels,
                                 UINT arraySize, UINT bindFlags);

// Every subresource of texture, read through a staging copy (or, for a
// staging texture that can be read, mapped directly). Empty, with a
// failure at the caller's line, when a call fails.
std::vector<Subresource> ReadSubresources(ID3D11Device* device, ID3D11DeviceContext* context,
                                          ID3D11Texture2D* texture, const TexelFormat& format,
                                          CallSite site = CallSite::Here());

// Copies region (rows of blocks from x, y, in texels) of from into to at
// x, y: what a copy or update should leave.
void PasteRegion(const TexelFormat& format, const Subresource& from, UINT fromX, UINT fromY,
                 UINT width, UINT height, Subresource& to, UINT toX, UINT toY);

// Where two subresources' bytes first differ; empty when they are the same.
std::string FirstDifference(const Subresource& expected, const Subresource& got);
