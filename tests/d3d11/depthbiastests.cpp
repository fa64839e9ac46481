// The rasterizer's depth: constant and slope-scaled depth bias and its
// clamp, and what DepthClipEnable keeps of a draw beyond the near and far
// planes.

#include <ostream>
#include <vector>

#include "d3d11fixture.h"
#include "d3d11implementation.h"

namespace {

// A quad over the rows from top to bottom (in clip space) across the whole
// width, its depth going from zLeft at the left edge to zRight at the right.
std::vector<ColorVertex> Band(float top, float bottom, float zLeft, float zRight, Color color) {
  return {
      {-1, bottom, zLeft, color}, {-1, top, zLeft, color}, {1, top, zRight, color},
      {-1, bottom, zLeft, color}, {1, top, zRight, color}, {1, bottom, zRight, color},
  };
}

class DepthBiasTest : public D3D11Test {
protected:
  void Rasterizer(INT bias, float slope, float clamp, BOOL depthClip,
                  ComRef<ID3D11RasterizerState>& state) {
    D3D11_RASTERIZER_DESC desc = viewerframe::RasterizerDesc();
    desc.CullMode = D3D11_CULL_NONE;
    desc.DepthBias = bias;
    desc.SlopeScaledDepthBias = slope;
    desc.DepthBiasClamp = clamp;
    desc.DepthClipEnable = depthClip;
    ASSERT_TRUE(Succeeded(device->CreateRasterizerState(&desc, state.Put())));
  }
};

struct BiasCase {
  const char* name;
  INT bias;  // in units of the 24-bit depth buffer's step, 2^-24
  float slope;
  float clamp;
  float zLeft, zRight;  // the biased surface's depth across the target
  // Two unbiased probes, the surface's depth plus an offset each, over the
  // top and the bottom half: each shows where it is nearer than the biased
  // surface, under the depth test LESS.
  float topOffset;
  bool topShows;
  float bottomOffset;
  bool bottomShows;
};

void PrintTo(const BiasCase& c, std::ostream* out) {
  *out << c.name;
}

class DepthBias : public DepthBiasTest, public ::testing::WithParamInterface<BiasCase> {};

// The bias is DepthBias * 2^-24 + SlopeScaledDepthBias * the surface's
// steepest depth change a pixel, kept within DepthBiasClamp when that is
// not 0. Each probe lies some way off the value on either side.
TEST_P(DepthBias, MovesTheDepthWrittenByItsSum) {
  const BiasCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  ComRef<ID3D11RasterizerState> biased, plain;
  // Half the bias where it counts twice, so that the surface lands where
  // the case expects it.
  const INT bias = DxvkDoublesDepthBiasOnLlvmpipe(device.Get()) ? c.bias / 2 : c.bias;
  ASSERT_NO_FATAL_FAILURE(Rasterizer(bias, c.slope, c.clamp, TRUE, biased));
  ASSERT_NO_FATAL_FAILURE(Rasterizer(0, 0.0f, 0.0f, TRUE, plain));
  Clear(ViewerBlue);
  context->RSSetState(biased.Get());
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Band(1, -1, c.zLeft, c.zRight, Red)));
  context->RSSetState(plain.Get());
  ASSERT_NO_FATAL_FAILURE(
      DrawColorVertices(Band(1, 0, c.zLeft + c.topOffset, c.zRight + c.topOffset, Green)));
  ASSERT_NO_FATAL_FAILURE(
      DrawColorVertices(Band(0, -1, c.zLeft + c.bottomOffset, c.zRight + c.bottomOffset, Green)));
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width, Height / 2 - 1}), c.topShows ? Green : Red);
  EXPECT_RECT_COLOR(image, (PixelRect{0, Height / 2 + 1, Width, Height}),
                    c.bottomShows ? Green : Red);
}

// 2^-24 is about 6e-8: a DepthBias of 100000 is about 0.006. The sloped
// surfaces go from 0.2 to 0.8 over 64 pixels, 0.009375 a pixel.
INSTANTIATE_TEST_SUITE_P(
    D3D11, DepthBias,
    ::testing::Values(
        BiasCase{"None", 0, 0.0f, 0.0f, 0.5f, 0.5f, 0.002f, false, -0.002f, true},
        BiasCase{"Constant", 100000, 0.0f, 0.0f, 0.5f, 0.5f, 0.004f, true, 0.008f, false},
        BiasCase{"NegativeConstant", -100000, 0.0f, 0.0f, 0.5f, 0.5f, -0.004f, false, -0.008f,
                 true},
        // A flat surface has no slope to scale.
        BiasCase{"SlopeOfAFlatSurface", 0, 4.0f, 0.0f, 0.5f, 0.5f, 0.002f, false, -0.002f, true},
        BiasCase{"Slope", 0, 1.0f, 0.0f, 0.2f, 0.8f, 0.006f, true, 0.013f, false},
        BiasCase{"HalfTheSlope", 0, 0.5f, 0.0f, 0.2f, 0.8f, 0.003f, true, 0.006f, false},
        BiasCase{"SlopeOfTheOtherWay", 0, 1.0f, 0.0f, 0.8f, 0.2f, 0.006f, true, 0.013f, false},
        BiasCase{"ConstantAndSlope", 50000, 0.5f, 0.0f, 0.2f, 0.8f, 0.006f, true, 0.0095f, false},
        BiasCase{"Clamped", 0, 1.0f, 0.003f, 0.2f, 0.8f, 0.002f, true, 0.004f, false},
        BiasCase{"ClampAboveTheBias", 0, 1.0f, 0.1f, 0.2f, 0.8f, 0.006f, true, 0.013f, false},
        BiasCase{"NegativeClamped", -100000, 0.0f, -0.003f, 0.5f, 0.5f, -0.002f, false, -0.004f,
                 true},
        // A positive clamp bounds a positive bias only.
        BiasCase{"NegativeWithAPositiveClamp", -100000, 0.0f, 0.003f, 0.5f, 0.5f, -0.004f, false,
                 -0.008f, true}),
    [](const ::testing::TestParamInfo<BiasCase>& info) { return info.param.name; });

// Biased draws recorded together, with the state set, changed and set back
// between them: each keeps the bias of the state bound for it.
TEST_F(DepthBiasTest, DrawsRecordedTogetherEachKeepTheirOwnBias) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  ComRef<ID3D11RasterizerState> biased, plain;
  const INT bias = DxvkDoublesDepthBiasOnLlvmpipe(device.Get()) ? 50000 : 100000;
  ASSERT_NO_FATAL_FAILURE(Rasterizer(bias, 0.0f, 0.0f, TRUE, biased));
  ASSERT_NO_FATAL_FAILURE(Rasterizer(0, 0.0f, 0.0f, TRUE, plain));
  // Three columns of surfaces at 0.5: biased, plain, biased again.
  struct Step {
    ID3D11RasterizerState* state;
    float left, right;
  };
  const Step steps[] = {{biased.Get(), -1, -1.0f / 3},
                        {plain.Get(), -1.0f / 3, 1.0f / 3},
                        {biased.Get(), 1.0f / 3, 1}};
  Clear(ViewerBlue);
  for (const Step& step : steps) {
    context->RSSetState(step.state);
    ColorVertex lb{step.left, -1, 0.5f, Red}, lt{step.left, 1, 0.5f, Red},
        rt{step.right, 1, 0.5f, Red}, rb{step.right, -1, 0.5f, Red};
    ASSERT_NO_FATAL_FAILURE(DrawColorVertices({lb, lt, rt, lb, rt, rb}));
  }
  // A probe a little behind 0.5 shows only where the surface was biased away.
  context->RSSetState(plain.Get());
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Band(1, -1, 0.503f, 0.503f, Green)));
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, 20, Height}), Green);
  EXPECT_RECT_COLOR(image, (PixelRect{23, 0, 41, Height}), Red);
  EXPECT_RECT_COLOR(image, (PixelRect{44, 0, Width, Height}), Green);
}

struct ClipCase {
  const char* name;
  float z;  // the quad's depth in clip space; the viewport maps 0..1 to 0..0.5
  BOOL depthClip;
  bool drawn;
};

void PrintTo(const ClipCase& c, std::ostream* out) {
  *out << c.name;
}

class DepthClip : public DepthBiasTest, public ::testing::WithParamInterface<ClipCase> {};

// With DepthClipEnable a draw is clipped at the near (0) and far (1)
// planes; without it nothing is clipped there and the depth is kept to the
// viewport's range instead, which passes the depth test against the
// cleared 1.0.
TEST_P(DepthClip, ClipsAtTheNearAndFarPlanesOnlyWhenEnabled) {
  const ClipCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  ComRef<ID3D11RasterizerState> state;
  ASSERT_NO_FATAL_FAILURE(Rasterizer(0, 0.0f, 0.0f, c.depthClip, state));
  context->RSSetState(state.Get());
  const D3D11_VIEWPORT viewport{0,    0,   static_cast<float>(Width), static_cast<float>(Height),
                                0.0f, 0.5f};
  context->RSSetViewports(1, &viewport);
  Clear(ViewerBlue);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Band(1, -1, c.z, c.z, Red)));
  EXPECT_RECT_COLOR(ReadBack(), (PixelRect{0, 0, Width, Height}), c.drawn ? Red : ViewerBlue);
}

INSTANTIATE_TEST_SUITE_P(
    D3D11, DepthClip,
    ::testing::Values(ClipCase{"InsideClipped", 0.25f, TRUE, true},
                      ClipCase{"InsideNotClipped", 0.25f, FALSE, true},
                      ClipCase{"BeyondTheFarPlaneClipped", 1.5f, TRUE, false},
                      ClipCase{"BeyondTheFarPlaneNotClipped", 1.5f, FALSE, true},
                      ClipCase{"BeforeTheNearPlaneClipped", -0.5f, TRUE, false},
                      ClipCase{"BeforeTheNearPlaneNotClipped", -0.5f, FALSE, true}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return info.param.name; });

// A surface beyond the far plane drawn without clipping is kept at the
// viewport's far depth: a nearer one hides it, one at the same place does
// not.
TEST_F(DepthBiasTest, DepthBeyondTheFarPlaneIsKeptAtTheViewportsFarDepth) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  ComRef<ID3D11RasterizerState> unclipped;
  ASSERT_NO_FATAL_FAILURE(Rasterizer(0, 0.0f, 0.0f, FALSE, unclipped));
  context->RSSetState(unclipped.Get());
  const D3D11_VIEWPORT viewport{0,    0,   static_cast<float>(Width), static_cast<float>(Height),
                                0.0f, 0.5f};
  context->RSSetViewports(1, &viewport);
  Clear(ViewerBlue);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Band(1, -1, 3.0f, 3.0f, Red)));
  // 0.9 lands at 0.45, in front of 0.5; 2.0 is kept at 0.5 too, which LESS
  // does not pass.
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Band(1, 0, 0.9f, 0.9f, Green)));
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Band(0, -1, 2.0f, 2.0f, Green)));
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width, Height / 2 - 1}), Green);
  EXPECT_RECT_COLOR(image, (PixelRect{0, Height / 2 + 1, Width, Height}), Red);
}

}  // namespace
