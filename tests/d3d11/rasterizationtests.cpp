// Clears, where triangles and lines land in the render target, and which
// faces the rasterizer culls.

#include <cstdlib>
#include <ostream>
#include <utility>
#include <vector>

#include "d3d11fixture.h"
#include "d3d11implementation.h"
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

namespace {

// A pixel of the target, as a line's vertex at its centre.
struct Pixel {
  int x, y;
};

struct LineCase {
  const char* name;
  D3D11_PRIMITIVE_TOPOLOGY topology;
  // Centres of pixels, joined by rows, columns or diagonals.
  std::vector<Pixel> vertices;
};

void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.name;
}

class Lines : public D3D11Test, public ::testing::WithParamInterface<LineCase> {};

// Direct3D draws aliased lines by the diamond-exit rule: a segment lights
// each pixel whose inner diamond it leaves. One that starts at a pixel's
// centre lights that pixel; one that ends at a centre does not light the
// last, so a strip lights each joint once (as the next segment's start)
// and leaves its last vertex dark.
TEST_P(Lines, LightThePixelsTheyLeave) {
  const LineCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  SetRasterizer(D3D11_CULL_NONE);
  std::vector<ColorVertex> vertices;
  for (const Pixel& p : c.vertices) {
    vertices.push_back({(static_cast<float>(p.x) + 0.5f) / Width * 2 - 1,
                        1 - (static_cast<float>(p.y) + 0.5f) / Height * 2, 0.5f, Yellow});
  }
  std::vector<bool> lit(Width * Height, false);
  // Pixels an implementation's quirk leaves open either way.
  std::vector<bool> either(Width * Height, false);
  const bool upwardStartMayLight = LlvmpipeMayLightTheStartOfUpwardLines(device.Get());
  const bool upwardFromTheEnd = LlvmpipeDrawsUpwardLinesFromTheirEnd(device.Get());
  const bool leftwardFromTheEnd = DxvkDrawsLeftwardLinesFromTheirEnd(device.Get());
  const bool strip = c.topology == D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP;
  for (size_t i = 0; i + 1 < c.vertices.size(); i += strip ? 1 : 2) {
    const Pixel from = c.vertices[i], to = c.vertices[i + 1];
    int dx = (to.x > from.x) - (to.x < from.x), dy = (to.y > from.y) - (to.y < from.y);
    Pixel first = from, last = to;
    const bool yMajor = std::abs(to.y - from.y) > std::abs(to.x - from.x);
    const bool fromTheEnd = (yMajor && to.y < from.y && upwardFromTheEnd) ||
                            (!yMajor && to.x < from.x && leftwardFromTheEnd);
    if (yMajor && to.y < from.y && upwardStartMayLight) {
      either[from.y * Width + from.x] = true;
    }
    if (fromTheEnd) {
      std::swap(first, last);
      dx = -dx;
      dy = -dy;
    }
    for (Pixel p = first; p.x != last.x || p.y != last.y; p.x += dx, p.y += dy) {
      lit[p.y * Width + p.x] = true;
    }
  }
  Clear(ViewerBlue);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(vertices, c.topology));
  Image image = ReadBack();
  ASSERT_EQ(Width * Height, image.pixels.size());
  int wrong = 0;
  for (UINT y = 0; y < Height; ++y) {
    for (UINT x = 0; x < Width; ++x) {
      const Rgba8 got = image.At(x, y);
      const bool yellow = got.r == 255 && got.g == 255 && got.b == 0;
      if (!either[y * Width + x] && yellow != lit[y * Width + x] && ++wrong <= 8) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << (yellow ? "lit" : "not lit")
                      << ", expected " << (yellow ? "not lit" : "lit");
      }
    }
  }
  EXPECT_EQ(0, wrong) << "pixels that differ";
}

INSTANTIATE_TEST_SUITE_P(
    D3D11, Lines,
    ::testing::Values(LineCase{"StripAlongARowThenAColumn",
                               D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP,
                               {{10, 10}, {40, 10}, {40, 30}}},
                      LineCase{"StripLeftwardsThenUpwards",
                               D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP,
                               {{50, 40}, {20, 40}, {20, 5}}},
                      LineCase{"StripOfDiagonals",
                               D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP,
                               {{5, 5}, {15, 15}, {25, 5}, {35, 15}}},
                      LineCase{"ListOfPairs",
                               D3D11_PRIMITIVE_TOPOLOGY_LINELIST,
                               {{10, 20}, {30, 20}, {30, 25}, {30, 45}, {60, 2}, {50, 12}}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

struct PointCase {
  const char* name;
  std::vector<Pixel> points;
};

void PrintTo(const PointCase& c, std::ostream* out) {
  *out << c.name;
}

class Points : public D3D11Test, public ::testing::WithParamInterface<PointCase> {};

// A point list lights one pixel a point, the one whose centre it is at
// (and the device's validation, where there is one, finds nothing wrong).
TEST_P(Points, LightOnePixelEach) {
  const PointCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  std::vector<ColorVertex> vertices;
  for (const Pixel& p : c.points) {
    vertices.push_back({(static_cast<float>(p.x) + 0.5f) / Width * 2 - 1,
                        1 - (static_cast<float>(p.y) + 0.5f) / Height * 2, 0.5f, Green});
  }
  Clear(ViewerBlue);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(vertices, D3D11_PRIMITIVE_TOPOLOGY_POINTLIST));
  Image image = ReadBack();
  ASSERT_EQ(Width * Height, image.pixels.size());
  int lit = 0;
  for (UINT y = 0; y < Height; ++y) {
    for (UINT x = 0; x < Width; ++x) {
      lit += image.At(x, y).g == 255 && image.At(x, y).b == 0;
    }
  }
  for (const Pixel& p : c.points) {
    EXPECT_PIXEL_COLOR(image, static_cast<UINT>(p.x), static_cast<UINT>(p.y), Green);
  }
  EXPECT_EQ(static_cast<int>(c.points.size()), lit);
}

INSTANTIATE_TEST_SUITE_P(
    D3D11, Points,
    ::testing::Values(PointCase{"One", {{20, 30}}},
                      PointCase{"Corners", {{0, 0}, {63, 0}, {0, 47}, {63, 47}}},
                      PointCase{"Neighbours", {{10, 10}, {11, 10}, {10, 11}, {40, 20}}}),
    [](const ::testing::TestParamInfo<PointCase>& info) { return info.param.name; });

}  // namespace

namespace {

struct AdjacencyCase {
  const char* name;
  D3D11_PRIMITIVE_TOPOLOGY topology;
  std::vector<int> primitive;  // which vertices make the primitive drawn
};

void PrintTo(const AdjacencyCase& c, std::ostream* out) {
  *out << c.name;
}

class Adjacency : public D3D11Test, public ::testing::WithParamInterface<AdjacencyCase> {};

// Without a geometry program a draw of an adjacency topology draws its
// primitives and passes over their adjacent vertices.
TEST_P(Adjacency, DrawsThePrimitivesWithoutTheirAdjacentVertices) {
  const AdjacencyCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  SetRasterizer(D3D11_CULL_NONE);
  // Adjacent vertices in the upper right corner, those of the primitive in
  // the left half: a triangle over its upper left, or a line along row 30.
  const ColorVertex side{0.9f, 0.9f, 0.5f, Red};
  const float row30 = 1 - 30.5f / Height * 2;
  const ColorVertex corners[3] = {{-1, -1, 0.5f, Red}, {-1, 1, 0.5f, Red}, {0, 1, 0.5f, Red}};
  const ColorVertex ends[2] = {{-1, row30, 0.5f, Red}, {0, row30, 0.5f, Red}};
  const bool triangle = c.topology == D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ;
  std::vector<ColorVertex> vertices(triangle ? 6 : 4, side);
  for (size_t i = 0; i < c.primitive.size(); ++i) {
    vertices[static_cast<size_t>(c.primitive[i])] = triangle ? corners[i] : ends[i];
  }
  Clear(ViewerBlue);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(vertices, c.topology));
  D3D11_PRIMITIVE_TOPOLOGY got = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
  context->IAGetPrimitiveTopology(&got);
  EXPECT_EQ(c.topology, got);
  Image image = ReadBack();
  if (triangle) {
    EXPECT_RECT_COLOR(image, (PixelRect{2, 2, 12, 12}), Red);
  } else {
    EXPECT_RECT_COLOR(image, (PixelRect{2, 30, 30, 31}), Red);
    EXPECT_PIXEL_COLOR(image, 2, 2, ViewerBlue);
  }
  // Nothing reaches the right half, where only adjacent vertices lie.
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2 + 1, 0, Width, Height}), ViewerBlue);
}

INSTANTIATE_TEST_SUITE_P(
    D3D11, Adjacency,
    ::testing::Values(
        AdjacencyCase{"TriangleList", D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ, {0, 2, 4}},
        AdjacencyCase{"LineList", D3D11_PRIMITIVE_TOPOLOGY_LINELIST_ADJ, {1, 2}}),
    [](const ::testing::TestParamInfo<AdjacencyCase>& info) { return info.param.name; });

}  // namespace
