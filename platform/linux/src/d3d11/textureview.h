#pragma once

#include <memory>

#include <d3d11.h>

#include "common/debugreport.h"
#include "formattable.h"

class DeviceServices;
class D3D11Texture2D;
class GpuImageView;

// What render-target and depth-stencil views share: both see a range of one
// mip level of a 2-D texture, described and checked the same way.
struct TextureViewRange {
  UINT mip = 0;
  UINT firstLayer = 0;
  UINT layers = 1;
};

// Whether a view of a texture of textureFormat may have viewFormat: a typed
// texture's views have its format; a typeless one's give a typed member of
// its family.
bool ViewFormatFits(DXGI_FORMAT textureFormat, DXGI_FORMAT viewFormat);

// The 2-D texture behind resource when it has bindFlag, else null.
D3D11Texture2D* ViewedTexture(ID3D11Resource* resource, UINT bindFlag);

// Fills desc from requested (or, when null, a view of the whole texture),
// then finds the range it names. E_INVALIDARG, with the rule in *rule, for
// an unknown dimension, a single-sampled dimension of a multisampled
// texture or the other way round, a format other than the texture's, or a
// range outside the texture.
template <typename Desc, typename Dimension>
HRESULT DescribeTextureView(const D3D11_TEXTURE2D_DESC& textureDesc, const Desc* requested,
                            Dimension single, Dimension array, Dimension multisampled,
                            Dimension multisampledArray, Desc* desc, TextureViewRange* range,
                            const char** rule) {
  const bool samples = textureDesc.SampleDesc.Count > 1;
  *desc = Desc{};
  if (requested == nullptr) {
    desc->Format = textureDesc.Format;
    if (textureDesc.ArraySize > 1) {
      desc->ViewDimension = samples ? multisampledArray : array;
      if (samples) {
        desc->Texture2DMSArray.ArraySize = textureDesc.ArraySize;
      } else {
        desc->Texture2DArray.ArraySize = textureDesc.ArraySize;
      }
    } else {
      desc->ViewDimension = samples ? multisampled : single;
    }
  } else {
    *desc = *requested;
    if (desc->Format == DXGI_FORMAT_UNKNOWN) {
      desc->Format = textureDesc.Format;
    }
  }
  *range = TextureViewRange{};
  if (desc->ViewDimension == single) {
    range->mip = desc->Texture2D.MipSlice;
  } else if (desc->ViewDimension == array) {
    range->mip = desc->Texture2DArray.MipSlice;
    range->firstLayer = desc->Texture2DArray.FirstArraySlice;
    range->layers = desc->Texture2DArray.ArraySize;
  } else if (desc->ViewDimension == multisampledArray) {
    range->firstLayer = desc->Texture2DMSArray.FirstArraySlice;
    range->layers = desc->Texture2DMSArray.ArraySize;
  } else if (desc->ViewDimension != multisampled) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "ViewDimension is not one of a 2-D texture's: 2-D, 2-D array, "
                               "multisampled 2-D or multisampled 2-D array");
  }
  if (range->layers == ~0u) {
    range->layers = textureDesc.ArraySize - range->firstLayer;
  }
  const bool multisampledView =
      desc->ViewDimension == multisampled || desc->ViewDimension == multisampledArray;
  if (multisampledView != samples) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               samples
                                   ? "ViewDimension is single-sampled for a multisampled texture"
                                   : "ViewDimension is multisampled for a single-sampled "
                                     "texture");
  }
  if (!ViewFormatFits(textureDesc.Format, desc->Format)) {
    const FormatInfo* texture = LookupFormat(textureDesc.Format);
    return DebugReport::Broken(rule, E_INVALIDARG,
                               texture != nullptr && texture->typeless
                                   ? "Format is not a typed format of the typeless texture's family"
                                   : "Format is not the texture's");
  }
  if (range->mip >= textureDesc.MipLevels || range->layers == 0 ||
      range->firstLayer >= textureDesc.ArraySize ||
      range->layers > textureDesc.ArraySize - range->firstLayer) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "the mip slice or array slices are outside the texture");
  }
  return S_OK;
}

// The Vulkan view of range of texture, seen as format (one ViewFormatFits).
HRESULT CreateTextureView(DeviceServices* device, D3D11Texture2D& texture, DXGI_FORMAT format,
                          const TextureViewRange& range, std::shared_ptr<GpuImageView>* view);
