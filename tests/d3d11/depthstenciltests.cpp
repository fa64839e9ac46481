// Depth LESS against the cleared 1.0, clipping at the near and far planes,
// and the stencil counting the depth failures of front faces.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "d3d11fixture.h"
#include "d3d11implementation.h"

namespace {

struct Draw {
  NdcRect rect;
  float z;
  bool clockwise;  // front facing in the viewer's rasterizer state
  Color color;
};

constexpr NdcRect Left{-1, -1, 0, 1};
constexpr NdcRect Whole{-1, -1, 1, 1};

std::vector<ColorVertex> Quad(const Draw& d) {
  const NdcRect& r = d.rect;
  ColorVertex lb{r.left, r.bottom, d.z, d.color}, lt{r.left, r.top, d.z, d.color},
      rt{r.right, r.top, d.z, d.color}, rb{r.right, r.bottom, d.z, d.color};
  if (d.clockwise) return {lb, lt, rt, lb, rt, rb};
  return {lb, rt, lt, lb, rb, rt};
}

struct DepthCase {
  const char* name;
  std::vector<Draw> draws;
  D3D11_CULL_MODE cull;
  bool clearDepthBetweenDraws;  // depth only, as the viewer clears every frame
  Color left, right;            // colours of the two halves
  float depthLeft, depthRight;
  std::uint8_t stencilLeft, stencilRight;
};

class DepthStencil : public D3D11Test, public ::testing::WithParamInterface<DepthCase> {
protected:
  // The depth (24-bit units) and stencil of every pixel, through a staging
  // copy of the depth buffer.
  struct DepthStencilTexels {
    std::vector<std::uint32_t> depth;
    std::vector<std::uint8_t> stencil;
  };
  DepthStencilTexels ReadDepthStencil() {
    DepthStencilTexels texels;
    D3D11_TEXTURE2D_DESC desc;
    depthBuffer->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ComRef<ID3D11Texture2D> staging;
    HRESULT hr = device->CreateTexture2D(&desc, nullptr, staging.Put());
    if (FAILED(hr)) {
      ADD_FAILURE() << "Creating the staging depth texture: " << HrText(hr);
      return texels;
    }
    context->CopyResource(staging.Get(), depthBuffer.Get());
    D3D11_MAPPED_SUBRESOURCE mapped;
    hr = context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped);
    if (FAILED(hr)) {
      ADD_FAILURE() << "Mapping the staging depth texture: " << HrText(hr);
      return texels;
    }
    // DXGI_FORMAT_D24_UNORM_S8_UINT keeps the depth in the low 24 bits and
    // the stencil in the high 8; Wine's own d3d11 has them the other way.
    const bool stencilLow = WineD3D11MapsD24S8DepthHigh();
    for (UINT y = 0; y < Height; ++y) {
      for (UINT x = 0; x < Width; ++x) {
        std::uint32_t texel;
        std::memcpy(&texel,
                    static_cast<const std::uint8_t*>(mapped.pData) + y * mapped.RowPitch + x * 4,
                    4);
        if (stencilLow) {
          texels.depth.push_back(texel >> 8);
          texels.stencil.push_back(static_cast<std::uint8_t>(texel & 0xFF));
        } else {
          texels.depth.push_back(texel & 0xFFFFFF);
          texels.stencil.push_back(static_cast<std::uint8_t>(texel >> 24));
        }
      }
    }
    context->Unmap(staging.Get(), 0);
    return texels;
  }
};

TEST_P(DepthStencil, KeepsTheNearerSurfaceAndCountsDepthFailures) {
  const DepthCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  ASSERT_NO_FATAL_FAILURE(SetRasterizer(c.cull));
  Clear(ViewerBlue);
  bool first = true;
  for (const Draw& d : c.draws) {
    if (c.clearDepthBetweenDraws && !first) {
      context->ClearDepthStencilView(depthStencilView.Get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
    }
    first = false;
    ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad(d)));
  }
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2, Height}), c.left);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height}), c.right);

  DepthStencilTexels texels = ReadDepthStencil();
  ASSERT_EQ(std::size_t(Width) * Height, texels.stencil.size());
  for (UINT y = 0; y < Height; ++y) {
    for (UINT x = 0; x < Width; ++x) {
      bool left = x < Width / 2;
      // The depth is the nearest z drawn (or the cleared 1), in 24-bit
      // units, within a unit or two of rounding.
      long expectedDepth = std::lround((left ? c.depthLeft : c.depthRight) * 16777215.0);
      long depth = static_cast<long>(texels.depth[y * Width + x]);
      if (std::abs(depth - expectedDepth) > 2) {
        ADD_FAILURE() << "Got depth " << depth << " at pixel (" << x << ", " << y << "), expected "
                      << expectedDepth << ".";
        return;
      }
      int expectedStencil = left ? c.stencilLeft : c.stencilRight;
      int stencil = texels.stencil[y * Width + x];
      if (stencil != expectedStencil) {
        ADD_FAILURE() << "Got stencil " << stencil << " at pixel (" << x << ", " << y
                      << "), expected " << expectedStencil << ".";
        return;
      }
    }
  }
}

void PrintTo(const DepthCase& c, std::ostream* out) {
  *out << c.name;
}

const Color Background = ViewerBlue;

// Columns after the draws: cull mode, depth-only clear between draws, then
// colour, depth and stencil of the left half and of the right half.
INSTANTIATE_TEST_SUITE_P(
    D3D11, DepthStencil,
    ::testing::Values(
        // 1.0 is not less than the cleared 1.0: nothing is drawn, and every
        // pixel of the front face counts a depth failure.
        DepthCase{"FarPlaneNotDrawn",
                  {{Whole, 1.0f, true, Red}},
                  D3D11_CULL_BACK,
                  false,
                  Background,
                  Background,
                  1,
                  1,
                  1,
                  1},
        DepthCase{"InsideTheFarPlane",
                  {{Whole, 0.999f, true, Red}},
                  D3D11_CULL_BACK,
                  false,
                  Red,
                  Red,
                  0.999f,
                  0.999f,
                  0,
                  0},
        DepthCase{"AtTheNearPlane",
                  {{Whole, 0.0f, true, Red}},
                  D3D11_CULL_BACK,
                  false,
                  Red,
                  Red,
                  0,
                  0,
                  0,
                  0},
        // Depth clipping: outside 0 to 1 nothing is rasterised, so nothing is
        // counted either.
        DepthCase{"BeforeTheNearPlaneClipped",
                  {{Whole, -0.25f, true, Red}},
                  D3D11_CULL_BACK,
                  false,
                  Background,
                  Background,
                  1,
                  1,
                  0,
                  0},
        DepthCase{"BeyondTheFarPlaneClipped",
                  {{Whole, 1.25f, true, Red}},
                  D3D11_CULL_BACK,
                  false,
                  Background,
                  Background,
                  1,
                  1,
                  0,
                  0},
        DepthCase{"NearerDrawnLaterWins",
                  {{Whole, 0.7f, true, Red}, {Left, 0.3f, true, Green}},
                  D3D11_CULL_BACK,
                  false,
                  Green,
                  Red,
                  0.3f,
                  0.7f,
                  0,
                  0},
        DepthCase{"NearerDrawnFirstWins",
                  {{Left, 0.3f, true, Green}, {Whole, 0.7f, true, Red}},
                  D3D11_CULL_BACK,
                  false,
                  Green,
                  Red,
                  0.3f,
                  0.7f,
                  1,
                  0},
        // LESS, not LESS_EQUAL: the second surface at the same depth fails.
        DepthCase{"EqualDepthKeepsTheFirst",
                  {{Whole, 0.5f, true, Red}, {Left, 0.5f, true, Green}},
                  D3D11_CULL_BACK,
                  false,
                  Red,
                  Red,
                  0.5f,
                  0.5f,
                  1,
                  0},
        DepthCase{"TwoFailuresCountTwo",
                  {{Left, 0.2f, true, Green}, {Whole, 0.6f, true, Red}, {Whole, 0.4f, true, Red}},
                  D3D11_CULL_BACK,
                  false,
                  Green,
                  Red,
                  0.2f,
                  0.4f,
                  2,
                  0},
        // Back faces that fail the depth test decrement, wrapping below 0.
        DepthCase{"BackFaceFailureDecrementsAndWraps",
                  {{Whole, 0.3f, true, Green}, {Left, 0.6f, false, Red}},
                  D3D11_CULL_NONE,
                  false,
                  Green,
                  Green,
                  0.3f,
                  0.3f,
                  255,
                  0},
        // And front faces increment, wrapping above 255.
        DepthCase{"FrontFaceFailureIncrementsAndWraps",
                  {{Whole, 0.3f, true, Green}, {Left, 0.6f, false, Red}, {Left, 0.6f, true, Red}},
                  D3D11_CULL_NONE,
                  false,
                  Green,
                  Green,
                  0.3f,
                  0.3f,
                  0,
                  0},
        DepthCase{"CulledBackFaceLeavesTheStencil",
                  {{Whole, 0.3f, true, Green}, {Left, 0.6f, false, Red}},
                  D3D11_CULL_BACK,
                  false,
                  Green,
                  Green,
                  0.3f,
                  0.3f,
                  0,
                  0},
        // Clearing the depth alone keeps the stencil, so the count goes on.
        DepthCase{"DepthClearKeepsTheStencil",
                  {{Left, 1.0f, true, Red}, {Left, 1.0f, true, Red}, {Whole, 0.5f, true, Green}},
                  D3D11_CULL_BACK,
                  true,
                  Green,
                  Green,
                  0.5f,
                  0.5f,
                  2,
                  0}),
    [](const ::testing::TestParamInfo<DepthCase>& info) { return info.param.name; });

// A depth-only pass (the depth target bound, no colour target) with a pixel
// shader bound, as a shadow pass may keep its scene's: the shader's colour
// goes nowhere and the depth is written. Then, with the target bound, a draw
// behind that depth is hidden and one before it shows. For a program
// compiled here and one from Direct3D's compiler (DXBC).
class DepthOnlyPass : public D3D11Test, public ::testing::WithParamInterface<bool> {};

TEST_P(DepthOnlyPass, WritesDepthAndNoColour) {
  if (GetParam()) {
    std::vector<unsigned char> vsCode;
    ASSERT_NO_FATAL_FAILURE(
        CreateCompiledProgram("vertexcolor.vs_5_0.cso", "vertexcolor.ps_5_0.cso", vsCode));
    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT,
         D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    ASSERT_TRUE(Succeeded(
        device->CreateInputLayout(elements, 2, vsCode.data(), vsCode.size(), layout.Put())));
    context->IASetInputLayout(layout.Get());
  } else {
    ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  }
  Clear(Black);
  context->OMSetRenderTargets(0, nullptr, depthStencilView.Get());
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({Whole, 0.5f, true, Red})));
  ID3D11RenderTargetView* targets[] = {renderTargetView.Get()};
  context->OMSetRenderTargets(1, targets, depthStencilView.Get());
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({Left, 0.7f, true, Green})));
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({{0, -1, 1, 1}, 0.3f, true, Yellow})));
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2, Height}), Black);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height}), Yellow);
}

INSTANTIATE_TEST_SUITE_P(D3D11, DepthOnlyPass, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "CompiledProgram"
                                                         : "ProgramCompiledHere");
                         });

}  // namespace
