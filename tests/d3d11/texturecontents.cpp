/*
 * Makes texture contents that can be recognised again and compares them with what a texture holds
 * later. Pattern fills one subresource, Patterns a whole texture, and InitialData turns the result
 * into what CreateTexture2D takes. ReadSubresources brings a texture back in the same subresource
 * order and the same tight packing, so the two lists can be compared element by element with
 * FirstDifference. PasteRegion applies a copy to the expected bytes on the CPU.
 */
#include "texturecontents.h"

#include <gtest/gtest.h>

#include <cstring>

#include "comref.h"
#include "hresult.h"

Subresource Pattern(const TexelFormat& format, UINT width, UINT height, UINT seed) {
  Subresource s;
  // Rounds up to whole blocks: 2 texels of a format with 4-texel blocks of 8 bytes are (2 + 3) / 4
  // = 1 block, so 8 bytes. With block 1 this is simply width * bytes.
  s.rowBytes = (width + format.block - 1) / format.block * format.bytes;
  s.rows = (height + format.block - 1) / format.block;
  s.bytes.resize(std::size_t(s.rowBytes) * s.rows);
  for (std::size_t i = 0; i < s.bytes.size(); ++i) {
    // The cast keeps the low 8 bits. As 37 is odd, no value repeats within 256 bytes, and the next
    // seed shifts each byte by 101.
    s.bytes[i] = static_cast<std::uint8_t>(i * 37 + seed * 101 + 5);
  }
  if (format.kind == TexelFormat::Float32) {
    // Replaces the byte pattern with steps of a quarter: seed 3 gives 3, 3.25, 3.5 and so on.
    for (std::size_t i = 0; i + 4 <= s.bytes.size(); i += 4) {
      const float value = float(i / 4) * 0.25f + float(seed);
      std::memcpy(&s.bytes[i], &value, 4);
    }
  } else if (format.kind == TexelFormat::Float16) {
    for (std::size_t i = 0; i + 2 <= s.bytes.size(); i += 2) {
      // Normal halves between 0.5 and 1.
      const auto value = static_cast<std::uint16_t>(0x3800 + (i / 2 + seed * 7) % 1024);
      std::memcpy(&s.bytes[i], &value, 2);
    }
  }
  return s;
}

std::vector<Subresource> Patterns(const TexelFormat& format, const D3D11_TEXTURE2D_DESC& desc,
                                  UINT first) {
  std::vector<Subresource> result;
  for (UINT layer = 0; layer < desc.ArraySize; ++layer) {
    for (UINT mip = 0; mip < desc.MipLevels; ++mip) {
      result.push_back(Pattern(format, MipSize(desc.Width, mip), MipSize(desc.Height, mip),
                               first + D3D11CalcSubresource(mip, layer, desc.MipLevels)));
    }
  }
  return result;
}

// The result points into the byte vectors of subresources, which must stay alive and unresized
// until the texture is created. The slice pitch is 0 because it has no meaning for 2D textures.
std::vector<D3D11_SUBRESOURCE_DATA> InitialData(const std::vector<Subresource>& subresources) {
  std::vector<D3D11_SUBRESOURCE_DATA> data;
  for (const Subresource& s : subresources) {
    data.push_back({s.bytes.data(), s.rowBytes, 0});
  }
  return data;
}

D3D11_TEXTURE2D_DESC TextureDesc(DXGI_FORMAT format, UINT width, UINT height, UINT mipLevels,
                                 UINT arraySize, UINT bindFlags) {
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = width;
  desc.Height = height;
  desc.MipLevels = mipLevels;
  desc.ArraySize = arraySize;
  desc.Format = format;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = bindFlags;
  return desc;
}

std::vector<Subresource> ReadSubresources(ID3D11Device* device, ID3D11DeviceContext* context,
                                          ID3D11Texture2D* texture, const TexelFormat& format,
                                          CallSite site) {
  std::vector<Subresource> result;
  D3D11_TEXTURE2D_DESC desc;
  texture->GetDesc(&desc);
  ComRef<ID3D11Texture2D> staging;
  ID3D11Texture2D* readable = texture;
  if (desc.Usage != D3D11_USAGE_STAGING || !(desc.CPUAccessFlags & D3D11_CPU_ACCESS_READ)) {
    // The texture's own description is reused, so size, format, mips and slices match as
    // CopyResource requires. A staging texture can have no bind flags, and the misc flags go
    // because some of them depend on those.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    HRESULT hr = device->CreateTexture2D(&desc, nullptr, staging.Put());
    if (FAILED(hr)) {
      ADD_FAILURE_AT(site.file, site.line) << "Creating the staging texture: " << HrText(hr);
      return result;
    }
    context->CopyResource(staging.Get(), texture);
    readable = staging.Get();
  }
  for (UINT layer = 0; layer < desc.ArraySize; ++layer) {
    for (UINT mip = 0; mip < desc.MipLevels; ++mip) {
      const UINT index = D3D11CalcSubresource(mip, layer, desc.MipLevels);
      D3D11_MAPPED_SUBRESOURCE mapped;
      // Without the do-not-wait flag, Map blocks until the GPU has finished the copy.
      HRESULT hr = context->Map(readable, index, D3D11_MAP_READ, 0, &mapped);
      if (FAILED(hr)) {
        ADD_FAILURE_AT(site.file, site.line)
            << "Mapping subresource " << index << ": " << HrText(hr);
        return {};
      }
      Subresource s;
      s.rowBytes = (MipSize(desc.Width, mip) + format.block - 1) / format.block * format.bytes;
      s.rows = (MipSize(desc.Height, mip) + format.block - 1) / format.block;
      for (UINT y = 0; y < s.rows; ++y) {
        // RowPitch may be larger than the texels of a row need, so rows are copied one by one and
        // the padding is left out.
        const auto* row = static_cast<const std::uint8_t*>(mapped.pData) + y * mapped.RowPitch;
        s.bytes.insert(s.bytes.end(), row, row + s.rowBytes);
      }
      context->Unmap(readable, index);
      result.push_back(std::move(s));
    }
  }
  return result;
}

void PasteRegion(const TexelFormat& format, const Subresource& from, UINT fromX, UINT fromY,
                 UINT width, UINT height, Subresource& to, UINT toX, UINT toY) {
  const UINT rowBytes = (width + format.block - 1) / format.block * format.bytes;
  const UINT rows = (height + format.block - 1) / format.block;
  for (UINT y = 0; y < rows; ++y) {
    // Texel positions become block positions before they are scaled to bytes: x = 8 with 8-byte
    // blocks of 4 texels is 8 / 4 * 8 = 16. Positions should be multiples of the block, and the
    // region must lie inside both subresources.
    std::memcpy(to.Row(toY / format.block + y) + toX / format.block * format.bytes,
                from.Row(fromY / format.block + y) + fromX / format.block * format.bytes, rowBytes);
  }
}

std::string FirstDifference(const Subresource& expected, const Subresource& got) {
  if (expected.bytes.size() != got.bytes.size()) {
    return "sizes " + std::to_string(expected.bytes.size()) + " and " +
           std::to_string(got.bytes.size());
  }
  for (std::size_t i = 0; i < expected.bytes.size(); ++i) {
    if (expected.bytes[i] != got.bytes[i]) {
      // With rows of 64 bytes, index 70 is reported as byte 6 of row 1.
      return "byte " + std::to_string(i % expected.rowBytes) + " of row " +
             std::to_string(i / expected.rowBytes) + ": expected " +
             std::to_string(expected.bytes[i]) + ", got " + std::to_string(got.bytes[i]);
    }
  }
  return "";
}
