// GenerateMips: the mips a view covers, below its most detailed one, each
// filtered from the one above, for the view's slices only; textures made
// without D3D11_RESOURCE_MISC_GENERATE_MIPS are left as they are; a mip
// drawn into is what the mips below are made from, and draws read them.

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "d3d11implementation.h"
#include "texturefixture.h"
#include "texturecontents.h"

namespace {

// Each texel of the next mip: the mean of the 2 x 2 texels above it (of 2 x 1
// or 1 x 2 where a side is already 1), rounded.
Subresource HalfOf(const Subresource& above, UINT width, UINT height) {
  const UINT w = MipSize(width, 1), h = MipSize(height, 1);
  Subresource below;
  below.rowBytes = w * 4;
  below.rows = h;
  below.bytes.resize(std::size_t(w) * h * 4);
  for (UINT y = 0; y < h; ++y) {
    for (UINT x = 0; x < w; ++x) {
      for (UINT c = 0; c < 4; ++c) {
        UINT sum = 0, count = 0;
        for (UINT dy = 0; dy < (height > 1 ? 2u : 1u); ++dy) {
          for (UINT dx = 0; dx < (width > 1 ? 2u : 1u); ++dx) {
            sum += above.Row(y * (height > 1 ? 2 : 1) + dy)[(x * (width > 1 ? 2 : 1) + dx) * 4 + c];
            ++count;
          }
        }
        below.Row(y)[x * 4 + c] = static_cast<std::uint8_t>((sum + count / 2) / count);
      }
    }
  }
  return below;
}

// Where got first differs from expected by more than tolerance in a byte.
std::string FirstDifferenceBeyond(const Subresource& expected, const Subresource& got,
                                  int tolerance) {
  if (expected.bytes.size() != got.bytes.size()) {
    return "sizes differ";
  }
  for (std::size_t i = 0; i < got.bytes.size(); ++i) {
    if (std::abs(int(expected.bytes[i]) - int(got.bytes[i])) > tolerance) {
      std::ostringstream out;
      out << "byte " << i << " (row " << i / got.rowBytes << "): expected "
          << int(expected.bytes[i]) << ", got " << int(got.bytes[i]);
      return out.str();
    }
  }
  return "";
}

struct MipsCase {
  const char* name;
  UINT arraySize;
  bool cube;
  D3D11_SHADER_RESOURCE_VIEW_DESC view;
  // The view's range, as it applies to the 8 x 4 texture's 4 mips.
  UINT firstMip, mips, firstSlice, slices;
};

void PrintTo(const MipsCase& c, std::ostream* out) {
  *out << c.name;
}

D3D11_SHADER_RESOURCE_VIEW_DESC Mips2D(UINT firstMip, UINT mips) {
  D3D11_SHADER_RESOURCE_VIEW_DESC desc = {};
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  desc.Texture2D = {firstMip, mips};
  return desc;
}

D3D11_SHADER_RESOURCE_VIEW_DESC MipsArray(UINT firstMip, UINT mips, UINT firstSlice, UINT slices) {
  D3D11_SHADER_RESOURCE_VIEW_DESC desc = {};
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
  desc.Texture2DArray = {firstMip, mips, firstSlice, slices};
  return desc;
}

D3D11_SHADER_RESOURCE_VIEW_DESC MipsCube() {
  D3D11_SHADER_RESOURCE_VIEW_DESC desc = {};
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBE;
  desc.TextureCube = {0, static_cast<UINT>(-1)};
  return desc;
}

class MipGeneration : public TexturedTest, public ::testing::WithParamInterface<MipsCase> {
protected:
  static constexpr UINT TextureWidth = 8;
  static constexpr UINT TextureHeight = 4;
  static constexpr UINT MipCount = 4;  // 8 x 4, 4 x 2, 2 x 1, 1 x 1

  D3D11_TEXTURE2D_DESC Desc(UINT arraySize, UINT miscFlags) const {
    D3D11_TEXTURE2D_DESC desc =
        TextureDesc(DXGI_FORMAT_R8G8B8A8_UNORM, TextureWidth, TextureHeight, MipCount, arraySize,
                    D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);
    desc.MiscFlags = miscFlags;
    return desc;
  }
};

// Every subresource has contents of its own; after GenerateMips the view's
// mips below its first are the filtered ones, and every other subresource
// keeps what it had.
TEST_P(MipGeneration, FiltersTheViewsMipsFromItsFirstAndLeavesTheRest) {
  const MipsCase& c = GetParam();
  const UINT cube = c.cube ? D3D11_RESOURCE_MISC_TEXTURECUBE : 0;
  if (c.cube) {
    // A cube's faces are square.
    ASSERT_EQ(0u, c.arraySize % 6);
  }
  D3D11_TEXTURE2D_DESC desc = Desc(c.arraySize, D3D11_RESOURCE_MISC_GENERATE_MIPS | cube);
  if (c.cube) desc.Height = desc.Width;
  std::vector<Subresource> expected = Patterns(Rgba8, desc, 1);
  const std::vector<D3D11_SUBRESOURCE_DATA> initial = InitialData(expected);
  ComRef<ID3D11Texture2D> texture;
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&desc, initial.data(), texture.Put())));
  ComRef<ID3D11ShaderResourceView> view;
  ASSERT_TRUE(Succeeded(device->CreateShaderResourceView(texture.Get(), &c.view, view.Put())));
  context->GenerateMips(view.Get());

  const bool generated = !(c.cube && WineD3D11GeneratesNoMipsThroughACubeView());
  const bool everySlice = WineD3D11GeneratesMipsOfEverySlice();
  const UINT firstSlice = everySlice ? 0 : c.firstSlice;
  const UINT endSlice = everySlice ? desc.ArraySize : c.firstSlice + c.slices;
  for (UINT slice = firstSlice; generated && slice < endSlice; ++slice) {
    for (UINT mip = c.firstMip + 1; mip < c.firstMip + c.mips; ++mip) {
      const UINT above = D3D11CalcSubresource(mip - 1, slice, MipCount);
      expected[D3D11CalcSubresource(mip, slice, MipCount)] =
          HalfOf(expected[above], MipSize(desc.Width, mip - 1), MipSize(desc.Height, mip - 1));
    }
  }
  const std::vector<Subresource> got =
      ReadSubresources(device.Get(), context.Get(), texture.Get(), Rgba8);
  ASSERT_EQ(expected.size(), got.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ("", FirstDifferenceBeyond(expected[i], got[i], 2))
        << "mip " << i % MipCount << " of slice " << i / MipCount;
  }
}

const UINT AllMips = static_cast<UINT>(-1);

INSTANTIATE_TEST_SUITE_P(
    D3D11, MipGeneration,
    ::testing::Values(
        MipsCase{"TheWholeChain", 1, false, Mips2D(0, AllMips), 0, 4, 0, 1},
        MipsCase{"FromTheViewsMostDetailedMip", 1, false, Mips2D(1, AllMips), 1, 3, 0, 1},
        MipsCase{"DownToTheViewsLastMip", 1, false, Mips2D(0, 2), 0, 2, 0, 1},
        MipsCase{"AViewOfOneMipChangesNothing", 1, false, Mips2D(2, 1), 2, 1, 0, 1},
        MipsCase{"EverySliceOfAnArray", 3, false, MipsArray(0, AllMips, 0, 3), 0, 4, 0, 3},
        MipsCase{"OnlyTheViewsSlices", 3, false, MipsArray(1, 2, 1, 1), 1, 2, 1, 1},
        MipsCase{"EveryFaceOfACube", 6, true, MipsCube(), 0, 4, 0, 6}),
    [](const ::testing::TestParamInfo<MipsCase>& info) { return info.param.name; });

// Made without D3D11_RESOURCE_MISC_GENERATE_MIPS, a texture's mips stay as
// they are.
TEST_F(MipGeneration, ATextureMadeWithoutTheFlagIsLeftAsItIs) {
  const D3D11_TEXTURE2D_DESC desc = Desc(1, 0);
  const std::vector<Subresource> expected = Patterns(Rgba8, desc, 1);
  const std::vector<D3D11_SUBRESOURCE_DATA> initial = InitialData(expected);
  ComRef<ID3D11Texture2D> texture;
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&desc, initial.data(), texture.Put())));
  ComRef<ID3D11ShaderResourceView> view;
  ASSERT_TRUE(Succeeded(device->CreateShaderResourceView(texture.Get(), nullptr, view.Put())));
  context->GenerateMips(view.Get());
  const std::vector<Subresource> got =
      ReadSubresources(device.Get(), context.Get(), texture.Get(), Rgba8);
  ASSERT_EQ(expected.size(), got.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ("", FirstDifference(expected[i], got[i])) << "mip " << i;
  }
}

// Mip 0 cleared and drawn into through a render-target view, its mips
// generated, then mip 2 (2 x 1) read by a draw through a view that starts
// there: the left texel is the mean of the left half of mip 0, the right
// one of its right half.
TEST_F(MipGeneration, WhatIsDrawnIntoTheFirstMipIsWhatTheOthersAreMadeFrom) {
  D3D11_TEXTURE2D_DESC desc = Desc(1, D3D11_RESOURCE_MISC_GENERATE_MIPS);
  ComRef<ID3D11Texture2D> texture;
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&desc, nullptr, texture.Put())));
  D3D11_RENDER_TARGET_VIEW_DESC targetDesc = {};
  targetDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  targetDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
  targetDesc.Texture2D.MipSlice = 0;
  ComRef<ID3D11RenderTargetView> target;
  ASSERT_TRUE(Succeeded(device->CreateRenderTargetView(texture.Get(), &targetDesc, target.Put())));
  ComRef<ID3D11ShaderResourceView> whole, small;
  ASSERT_TRUE(Succeeded(device->CreateShaderResourceView(texture.Get(), nullptr, whole.Put())));
  const D3D11_SHADER_RESOURCE_VIEW_DESC smallDesc = Mips2D(2, 1);
  ASSERT_TRUE(Succeeded(device->CreateShaderResourceView(texture.Get(), &smallDesc, small.Put())));
  ComRef<ID3D11Texture2D> red;
  ComRef<ID3D11ShaderResourceView> redView;
  ASSERT_NO_FATAL_FAILURE(MakeTexture(1, 1, {Texel(255, 0, 0)}, red, &redView));
  ComRef<ID3D11SamplerState> point;
  ASSERT_NO_FATAL_FAILURE(
      MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP, point));
  ID3D11SamplerState* samplers[] = {point.Get()};
  context->PSSetSamplers(0, 1, samplers);

  // Mip 0: blue, with red drawn over its left quarter (2 of 8 columns).
  ID3D11RenderTargetView* targets[] = {target.Get()};
  context->OMSetRenderTargets(1, targets, nullptr);
  D3D11_VIEWPORT mipViewport = {0, 0, float(TextureWidth), float(TextureHeight), 0, 1};
  context->RSSetViewports(1, &mipViewport);
  const float blue[4] = {0, 0, 1, 1};
  context->ClearRenderTargetView(target.Get(), blue);
  ID3D11ShaderResourceView* reads[] = {redView.Get()};
  context->PSSetShaderResources(0, 1, reads);
  ASSERT_NO_FATAL_FAILURE(DrawQuad({-1, -1, -0.5f, 1}));
  context->GenerateMips(whole.Get());

  // Mip 2 over the frame.
  ID3D11RenderTargetView* frame[] = {renderTargetView.Get()};
  context->OMSetRenderTargets(1, frame, nullptr);
  D3D11_VIEWPORT frameViewport = {0, 0, float(Width), float(Height), 0, 1};
  context->RSSetViewports(1, &frameViewport);
  reads[0] = small.Get();
  context->PSSetShaderResources(0, 1, reads);
  Clear(Black);
  ASSERT_NO_FATAL_FAILURE(DrawQuad({-1, -1, 1, 1}));
  Image image = ReadBack();
  CheckRect(__FILE__, __LINE__, image, PixelRect{0, 0, Width / 2, Height}, {0.5f, 0, 0.5f, 1}, 2);
  CheckRect(__FILE__, __LINE__, image, PixelRect{Width / 2, 0, Width, Height}, {0, 0, 1, 1}, 2);
}

}  // namespace
