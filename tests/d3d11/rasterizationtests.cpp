// Clears, where triangles and lines land in the render target, and which
// faces the rasterizer culls.

#include <ostream>
#include <vector>

#include "d3d11fixture.h"
#include "shadercompile.h"

namespace {

// Two clockwise triangles covering rect, at depth z.
std::vector<ColorVertex> Quad(NdcRect rect, Color color, float z = 0.5f) {
  return {
      {rect.left, rect.bottom, z, color}, {rect.left, rect.top, z, color},
      {rect.right, rect.top, z, color},   {rect.left, rect.bottom, z, color},
      {rect.right, rect.top, z, color},   {rect.right, rect.bottom, z, color},
  };
}

struct ClearCase {
  const char* name;
  Color color;     // passed to the clear
  Color expected;  // what the 8-bit target holds
};

void PrintTo(const ClearCase& c, std::ostream* out) {
  *out << c.name;
}

class ClearColor : public D3D11Test, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearColor, FillsTheWholeTarget) {
  const ClearCase& c = GetParam();
  Clear(Yellow);
  Clear(c.color);
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width, Height}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    D3D11, ClearColor,
    ::testing::Values(ClearCase{"ViewerBackground", ViewerBlue, ViewerBlue},
                      ClearCase{"Black", Black, Black}, ClearCase{"White", White, White},
                      ClearCase{"Red", Red, Red},
                      ClearCase{
                          "Fractions", {0.25f, 0.5f, 0.75f, 0.0f}, {0.25f, 0.5f, 0.75f, 0.0f}},
                      // Unsigned normalised formats hold 0 to 1 only.
                      ClearCase{"OutOfRangeClamps", {1.5f, -0.5f, 2.0f, 1.0f}, {1, 0, 1, 1}}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return info.param.name; });

struct CoverageCase {
  const char* name;
  NdcRect rect;
};

void PrintTo(const CoverageCase& c, std::ostream* out) {
  *out << c.name;
}

class QuadCoverage : public D3D11Test, public ::testing::WithParamInterface<CoverageCase> {};

// Clip-space y points up, so positive y lands in the top rows; x from -1 to
// 1 spans the viewport from its left edge to its right.
TEST_P(QuadCoverage, CoversItsRectangleOnly) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  Clear(ViewerBlue);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad(GetParam().rect, Red)));
  Image image = ReadBack();
  EXPECT_COVERAGE(image, GetParam().rect, Red, ViewerBlue);
}

INSTANTIATE_TEST_SUITE_P(D3D11, QuadCoverage,
                         ::testing::Values(CoverageCase{"UpperHalf", {-1, 0, 1, 1}},
                                           CoverageCase{"LowerHalf", {-1, -1, 1, 0}},
                                           CoverageCase{"LeftHalf", {-1, -1, 0, 1}},
                                           CoverageCase{"RightHalf", {0, -1, 1, 1}},
                                           CoverageCase{"UpperRightQuarter", {0, 0, 1, 1}},
                                           CoverageCase{"OffCentre", {-0.5f, -0.25f, 0.25f, 0.75f}},
                                           CoverageCase{"WholeTarget", {-1, -1, 1, 1}},
                                           // Only the part inside the viewport is drawn.
                                           CoverageCase{"PartlyOutside", {0.5f, -2, 3, 0.5f}}),
                         [](const ::testing::TestParamInfo<CoverageCase>& info) {
                           return info.param.name;
                         });

// A clear between two draws hides the first and lies under the second.
TEST_F(D3D11Test, AClearBetweenDrawsCoversWhatWasDrawnBefore) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  Clear(Yellow);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({-1, -1, 1, 1}, Red)));
  Clear(ViewerBlue);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({-1, -1, 0, 1}, Green)));
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2, Height}), Green);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height}), ViewerBlue);
}

// One clockwise triangle: (-1, 0), apex (0, 1), (1, 0). Sample points inside
// it and just outside its slanted edges.
TEST_F(D3D11Test, TriangleInTheUpperHalfShowsInTheTopRows) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  Clear(ViewerBlue);
  ASSERT_NO_FATAL_FAILURE(
      DrawColorVertices({{-1, 0, 0.5f, Green}, {0, 1, 0.5f, Green}, {1, 0, 0.5f, Green}}));
  Image image = ReadBack();
  struct Probe {
    UINT x, y;
    Color expected;
  };
  const Probe probes[] = {
      {31, 2, Green},      {32, 2, Green},       // near the apex
      {26, 2, ViewerBlue}, {37, 2, ViewerBlue},  // beside it, outside the edges
      {2, 23, Green},      {61, 23, Green},      // the bottom row of the upper half
      {0, 2, ViewerBlue},  {63, 2, ViewerBlue},  // top corners
      {16, 12, Green},     {47, 12, Green},     {12, 8, ViewerBlue}, {51, 8, ViewerBlue},
  };
  for (const Probe& p : probes) {
    EXPECT_PIXEL_COLOR(image, p.x, p.y, p.expected);
  }
  // Nothing below the triangle's base.
  EXPECT_RECT_COLOR(image, (PixelRect{0, Height / 2, Width, Height}), ViewerBlue);
}

// Two pixel programs with everything else the same: each draw is shaded
// by the program bound for it, also when the other has drawn before with
// the same state.
TEST_F(D3D11Test, EachDrawUsesTheProgramsBoundForIt) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  ComRef<ID3DBlob> swapCode(CompileProgram(L"swapcolor.ps", "SwapColorPixelShader", "ps_5_0"));
  ASSERT_TRUE(swapCode);
  ComRef<ID3D11PixelShader> swapShader;
  ASSERT_TRUE(Succeeded(device->CreatePixelShader(
      swapCode->GetBufferPointer(), swapCode->GetBufferSize(), nullptr, swapShader.Put())));
  const std::vector<ColorVertex> triangle = {
      {-1, -1, 0.5f, Red}, {0, 1, 0.5f, Red}, {1, -1, 0.5f, Red}};
  struct Step {
    ID3D11PixelShader* shader;
    Color expected;
  };
  const Step steps[] = {
      {pixelShader.Get(), Red},
      {swapShader.Get(), {0, 0, 1, 1}},
      {pixelShader.Get(), Red},
  };
  for (const Step& step : steps) {
    context->PSSetShader(step.shader, nullptr, 0);
    Clear(Black);
    ASSERT_NO_FATAL_FAILURE(DrawColorVertices(triangle));
    EXPECT_PIXEL_COLOR(ReadBack(), Width / 2, Height / 2, step.expected);
  }
}

// Draws recorded together, without a read-back between them, each with the
// state bound for it: what changes between them (viewport, pixel program,
// vertices) is recorded anew, and what stays carries over.
TEST_F(D3D11Test, DrawsRecordedTogetherEachUseTheStateBoundForThem) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  ComRef<ID3DBlob> swapCode(CompileProgram(L"swapcolor.ps", "SwapColorPixelShader", "ps_5_0"));
  ASSERT_TRUE(swapCode);
  ComRef<ID3D11PixelShader> swapShader;
  ASSERT_TRUE(Succeeded(device->CreatePixelShader(
      swapCode->GetBufferPointer(), swapCode->GetBufferSize(), nullptr, swapShader.Put())));
  const float w = static_cast<float>(Width), h = static_cast<float>(Height);
  struct Step {
    D3D11_VIEWPORT viewport;
    ID3D11PixelShader* shader;
    Color color;
    float z;
  };
  const Step steps[] = {
      {{0, 0, w / 2, h, 0, 1}, pixelShader.Get(), Red, 0.5f},
      {{w / 2, 0, w / 2, h, 0, 1}, swapShader.Get(), Red, 0.5f},
      // Nearer, over the top half of the first.
      {{0, 0, w / 2, h / 2, 0, 1}, pixelShader.Get(), Green, 0.25f},
  };
  Clear(Black);
  for (const Step& step : steps) {
    context->RSSetViewports(1, &step.viewport);
    context->PSSetShader(step.shader, nullptr, 0);
    ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad(NdcRect{-1, -1, 1, 1}, step.color, step.z)));
  }
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2, Height / 2}), Green);
  EXPECT_RECT_COLOR(image, (PixelRect{0, Height / 2, Width / 2, Height}), Red);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height}), (Color{0, 0, 1, 1}));
}

// Draws that differ only in their viewport, recorded together and then one
// per frame: each lands in its own viewport, however the pipeline carries
// it, and a viewport met again after others is honoured too.
TEST_F(D3D11Test, DrawsThatDifferOnlyInTheirViewportEachLandInTheirOwn) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  const float w = static_cast<float>(Width), h = static_cast<float>(Height);
  const Color blue{0, 0, 1, 1};
  struct Step {
    D3D11_VIEWPORT viewport;
    Color color;
    float z;
  };
  const Step steps[] = {
      {{0, 0, w / 2, h, 0, 1}, Red, 0.5f},
      {{w / 2, 0, w / 2, h, 0, 1}, Green, 0.5f},
      // Nearer, over the top half of the first.
      {{0, 0, w / 2, h / 2, 0, 1}, blue, 0.25f},
  };
  const NdcRect whole{-1, -1, 1, 1};
  Clear(Black);
  for (const Step& step : steps) {
    context->RSSetViewports(1, &step.viewport);
    ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad(whole, step.color, step.z)));
  }
  Image together = ReadBack();
  EXPECT_RECT_COLOR(together, (PixelRect{0, 0, Width / 2, Height / 2}), blue);
  EXPECT_RECT_COLOR(together, (PixelRect{0, Height / 2, Width / 2, Height}), Red);
  EXPECT_RECT_COLOR(together, (PixelRect{Width / 2, 0, Width, Height}), Green);
  // The first viewport again, alone in a frame of its own.
  Clear(Black);
  context->RSSetViewports(1, &steps[0].viewport);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad(whole, Green, 0.5f)));
  Image again = ReadBack();
  EXPECT_RECT_COLOR(again, (PixelRect{0, 0, Width / 2, Height}), Green);
  EXPECT_RECT_COLOR(again, (PixelRect{Width / 2, 0, Width, Height}), Black);
}

struct CullCase {
  const char* name;
  bool clockwise;  // as seen on screen
  D3D11_CULL_MODE cull;
  BOOL frontCounterClockwise;
  bool drawn;
};

void PrintTo(const CullCase& c, std::ostream* out) {
  *out << c.name;
}

class Culling : public D3D11Test, public ::testing::WithParamInterface<CullCase> {};

TEST_P(Culling, DrawsOrCullsByWinding) {
  const CullCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  ASSERT_NO_FATAL_FAILURE(SetRasterizer(c.cull, c.frontCounterClockwise));
  Clear(ViewerBlue);
  ColorVertex left{-0.5f, -0.5f, 0.5f, Red}, top{0, 0.5f, 0.5f, Red}, right{0.5f, -0.5f, 0.5f, Red};
  if (c.clockwise) {
    ASSERT_NO_FATAL_FAILURE(DrawColorVertices({left, top, right}));
  } else {
    ASSERT_NO_FATAL_FAILURE(DrawColorVertices({left, right, top}));
  }
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{28, 20, 36, 28}), c.drawn ? Red : ViewerBlue);
  EXPECT_PIXEL_COLOR(image, 2, 2, ViewerBlue);
}

INSTANTIATE_TEST_SUITE_P(
    D3D11, Culling,
    ::testing::Values(
        // The viewer's state: clockwise is the front face, back faces culled.
        CullCase{"ClockwiseWithBackCulling", true, D3D11_CULL_BACK, FALSE, true},
        CullCase{"CounterClockwiseWithBackCulling", false, D3D11_CULL_BACK, FALSE, false},
        CullCase{"ClockwiseWithoutCulling", true, D3D11_CULL_NONE, FALSE, true},
        CullCase{"CounterClockwiseWithoutCulling", false, D3D11_CULL_NONE, FALSE, true},
        CullCase{"ClockwiseWithFrontCulling", true, D3D11_CULL_FRONT, FALSE, false},
        CullCase{"CounterClockwiseWithFrontCulling", false, D3D11_CULL_FRONT, FALSE, true},
        CullCase{"CounterClockwiseFrontWithBackCulling", false, D3D11_CULL_BACK, TRUE, true},
        CullCase{"ClockwiseBackWithBackCulling", true, D3D11_CULL_BACK, TRUE, false}),
    [](const ::testing::TestParamInfo<CullCase>& info) { return info.param.name; });

// A line list pairs its vertices: 0-1 and 2-3, never 1-2. Both lines run
// through pixel centres, away from their end points.
TEST_F(D3D11Test, LineListDrawsEachPairOfVertices) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  Clear(ViewerBlue);
  const float row12 = 1 - 12.5f / Height * 2;    // centre of pixel row 12
  const float column48 = 48.5f / Width * 2 - 1;  // centre of pixel column 48
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices({{-0.9f, row12, 0.5f, Yellow},
                                             {0.9f, row12, 0.5f, Yellow},
                                             {column48, -0.9f, 0.5f, Yellow},
                                             {column48, 0.2f, 0.5f, Yellow}},
                                            D3D11_PRIMITIVE_TOPOLOGY_LINELIST));
  Image image = ReadBack();
  // The horizontal line, one pixel high.
  EXPECT_RECT_COLOR(image, (PixelRect{6, 12, 58, 13}), Yellow);
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width, 12}), ViewerBlue);
  EXPECT_RECT_COLOR(image, (PixelRect{0, 13, Width, 18}), ViewerBlue);
  // The vertical line, one pixel wide.
  EXPECT_RECT_COLOR(image, (PixelRect{48, 21, 49, 44}), Yellow);
  EXPECT_RECT_COLOR(image, (PixelRect{0, 18, 48, Height}), ViewerBlue);
  // Right of the vertical line lies the path from vertex 1 to vertex 2.
  EXPECT_RECT_COLOR(image, (PixelRect{49, 18, Width, Height}), ViewerBlue);
}

}  // namespace
