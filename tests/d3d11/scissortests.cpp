// Scissor rects: what a draw keeps of itself with ScissorEnable and without
// it, which rect counts, and what the context hands back.

#include <ostream>
#include <vector>

#include "d3d11fixture.h"
#include "d3d11implementation.h"

namespace {

// Two clockwise triangles covering rect, at depth z.
std::vector<ColorVertex> Quad(NdcRect rect, Color color, float z = 0.5f) {
  // Both triangles share the diagonal from left-bottom to right-top, so the six vertices draw
  // without an index buffer.
  return {
      {rect.left, rect.bottom, z, color}, {rect.left, rect.top, z, color},
      {rect.right, rect.top, z, color},   {rect.left, rect.bottom, z, color},
      {rect.right, rect.top, z, color},   {rect.right, rect.bottom, z, color},
  };
}

// Y points up in these coordinates, while pixel rows count down: top = 1 is row 0 of the image.
const NdcRect WholeTarget{-1, -1, 1, 1};

// Inside is colour; everything outside it is outside.
void CheckOnly(const char* file, int line, const Image& image, PixelRect inside, Color color,
               Color outside) {
  const UINT w = image.width, h = image.height;
  // An empty rect means that nothing was drawn, so the whole image must have the outside colour.
  // The {0, 0, 0, 0} cases of the table end here.
  if (inside.right <= inside.left || inside.bottom <= inside.top) {
    CheckRect(file, line, image, PixelRect{0, 0, w, h}, outside);
    return;
  }
  CheckRect(file, line, image, inside, color);
  // The first two bands span the full width above and below inside; the other two fill the gaps
  // left and right of it. For {8, 4, 40, 30} in a 64x48 image they are {0, 0, 64, 4}, {0, 30, 64,
  // 48}, {0, 4, 8, 30} and {40, 4, 64, 30}.
  const PixelRect bands[] = {{0, 0, w, inside.top},
                             {0, inside.bottom, w, h},
                             {0, inside.top, inside.left, inside.bottom},
                             {inside.right, inside.top, w, inside.bottom}};
  for (const PixelRect& band : bands) {
    // A band is empty where inside touches that edge of the image; a rect covering the whole image
    // leaves none to check.
    if (band.right > band.left && band.bottom > band.top) {
      CheckRect(file, line, image, band, outside);
    }
  }
}
// A macro, so that a failure is reported at the line of the calling test. A braced PixelRect
// argument needs parentheses around it, or the preprocessor splits it at its commas.
#define EXPECT_ONLY(image, inside, color, outside) \
  CheckOnly(__FILE__, __LINE__, image, inside, color, outside)

class ScissorTest : public D3D11Test {
protected:
  // Returns void because ASSERT_TRUE needs that, and hands the state back through the reference. A
  // failed assertion leaves only this function, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  void MakeRasterizer(BOOL scissor, ComRef<ID3D11RasterizerState>& state) {
    D3D11_RASTERIZER_DESC desc = viewerframe::RasterizerDesc();
    desc.CullMode = D3D11_CULL_NONE;
    desc.ScissorEnable = scissor;
    ASSERT_TRUE(Succeeded(device->CreateRasterizerState(&desc, state.Put())));
  }
};

struct ScissorCase {
  const char* name;
  BOOL enable;
  std::vector<D3D11_RECT> rects;
  PixelRect drawn;  // what the whole-target quad keeps of itself
  // Set where left > right and top > bottom; the test then allows for Wine drawing the whole
  // target instead of nothing.
  bool inverted = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScissorCase.
void PrintTo(const ScissorCase& c, std::ostream* out) {
  *out << c.name;
}

class ScissorRect : public ScissorTest, public ::testing::WithParamInterface<ScissorCase> {};

TEST_P(ScissorRect, KeepsWhatTheFirstRectCoversOnlyWhenEnabled) {
  const ScissorCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  ComRef<ID3D11RasterizerState> state;
  ASSERT_NO_FATAL_FAILURE(MakeRasterizer(c.enable, state));
  context->RSSetState(state.Get());
  // With no rects the count is 0, which unbinds whatever was bound; the pointer is then not read.
  context->RSSetScissorRects(static_cast<UINT>(c.rects.size()), c.rects.data());
  Clear(ViewerBlue);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad(WholeTarget, Red)));
  const PixelRect drawn = c.inverted && WineD3D11IgnoresInvertedScissorRects()
                              ? PixelRect{0, 0, Width, Height}
                              : c.drawn;
  EXPECT_ONLY(ReadBack(), drawn, Red, ViewerBlue);
}

// Right and bottom are exclusive: {63, 47, 64, 48} is just the last pixel of the 64x48 target. The
// names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    D3D11, ScissorRect,
    ::testing::Values(
        ScissorCase{"Disabled", FALSE, {{8, 4, 40, 30}}, {0, 0, 64, 48}},
        ScissorCase{"DisabledWithoutRects", FALSE, {}, {0, 0, 64, 48}},
        ScissorCase{"Enabled", TRUE, {{8, 4, 40, 30}}, {8, 4, 40, 30}},
        ScissorCase{"OnePixel", TRUE, {{63, 47, 64, 48}}, {63, 47, 64, 48}},
        ScissorCase{"PartlyOutsideTheTarget", TRUE, {{-10, -20, 16, 12}}, {0, 0, 16, 12}},
        ScissorCase{"BeyondTheTarget", TRUE, {{32, 24, 1000, 1000}}, {32, 24, 64, 48}},
        ScissorCase{"Empty", TRUE, {{20, 10, 20, 30}}, {0, 0, 0, 0}},
        ScissorCase{"Inverted", TRUE, {{40, 30, 8, 4}}, {0, 0, 0, 0}, true},
        // Without a geometry program's viewport index, only the first counts.
        ScissorCase{
            "OnlyTheFirstOfSeveral", TRUE, {{0, 0, 10, 10}, {30, 30, 64, 48}}, {0, 0, 10, 10}},
        ScissorCase{"EnabledWithoutRects", TRUE, {}, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<ScissorCase>& info) { return info.param.name; });

// Draws recorded together, without a read-back between them: each keeps to
// the rect and state bound for it, a rect met again is honoured again, and
// a draw with the test off keeps all of itself.
TEST_F(ScissorTest, DrawsRecordedTogetherEachKeepToTheirOwnRect) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  ComRef<ID3D11RasterizerState> scissored, plain;
  ASSERT_NO_FATAL_FAILURE(MakeRasterizer(TRUE, scissored));
  ASSERT_NO_FATAL_FAILURE(MakeRasterizer(FALSE, plain));
  const Color blue{0, 0, 1, 1};
  // The state pointers are borrowed; scissored and plain hold the references until the test ends.
  struct Step {
    ID3D11RasterizerState* state;
    D3D11_RECT rect;
    NdcRect quad;
    Color color;
    float z = 0.5f;
  };
  // On the 64x48 target, the yellow quad from x = 0.5 begins at column (0.5 + 1) / 2 * 64 = 48,
  // and the white one from y = 0 down begins at row 24.
  const Step steps[] = {
      {scissored.Get(), {0, 0, 16, 48}, WholeTarget, Red},
      {scissored.Get(), {16, 0, 32, 24}, WholeTarget, Green},
      // Off: the rect is kept but not tested.
      {plain.Get(), {0, 0, 1, 1}, {0.5f, -1, 1, 1}, Yellow},
      {scissored.Get(), {16, 24, 32, 48}, WholeTarget, blue},
      // The first rect again.
      // Nearer than the first, over its bottom half.
      {scissored.Get(), {0, 0, 16, 48}, {-1, -1, 1, 0}, White, 0.25f},
  };
  Clear(Black);
  for (const Step& step : steps) {
    context->RSSetState(step.state);
    context->RSSetScissorRects(1, &step.rect);
    ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad(step.quad, step.color, step.z)));
  }
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, 16, 24}), Red);
  EXPECT_RECT_COLOR(image, (PixelRect{0, 24, 16, 48}), White);
  EXPECT_RECT_COLOR(image, (PixelRect{16, 0, 32, 24}), Green);
  EXPECT_RECT_COLOR(image, (PixelRect{16, 24, 32, 48}), blue);
  // No scissor rect reaches these columns and the yellow quad starts to the right of them, so the
  // clear colour remains.
  EXPECT_RECT_COLOR(image, (PixelRect{32, 0, 48, 48}), Black);
  // Yellow fills its full quad although the rect bound for it was {0, 0, 1, 1}.
  EXPECT_RECT_COLOR(image, (PixelRect{48, 0, 64, 48}), Yellow);
}

// A clear is no draw: the scissor does not bound it.
TEST_F(ScissorTest, ClearsIgnoreTheScissor) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  ComRef<ID3D11RasterizerState> scissored;
  ASSERT_NO_FATAL_FAILURE(MakeRasterizer(TRUE, scissored));
  context->RSSetState(scissored.Get());
  const D3D11_RECT rect{0, 0, 8, 8};
  context->RSSetScissorRects(1, &rect);
  // Leaves red in the 8x8 corner alone, so the clear has to replace both the red inside the rect
  // and the older contents outside it.
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad(WholeTarget, Red)));
  Clear(Green);
  EXPECT_RECT_COLOR(ReadBack(), (PixelRect{0, 0, Width, Height}), Green);
}

TEST_F(ScissorTest, TheContextHandsBackTheRectsItWasGiven) {
  // One rect has negative coordinates and exceeds the target, and one is empty: they must come
  // back as given, neither clamped nor dropped.
  const D3D11_RECT rects[3] = {{1, 2, 3, 4}, {-5, -6, 70, 80}, {9, 9, 9, 9}};
  context->RSSetScissorRects(3, rects);
  UINT count = 0;
  // With a null array the call only reports how many rects are bound.
  context->RSGetScissorRects(&count, nullptr);
  EXPECT_EQ(3u, count);
  D3D11_RECT got[5];
  // The filler 7 tells an entry the call left alone from one it set to zero.
  for (D3D11_RECT& rect : got) rect = {7, 7, 7, 7};
  // The count goes in as the capacity of the array. With three rects bound and room for five, the
  // last two entries must come back zeroed.
  count = 5;
  context->RSGetScissorRects(&count, got);
  for (UINT i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const D3D11_RECT expected = i < 3 ? rects[i] : D3D11_RECT{0, 0, 0, 0};
    EXPECT_EQ(expected.left, got[i].left);
    EXPECT_EQ(expected.top, got[i].top);
    EXPECT_EQ(expected.right, got[i].right);
    EXPECT_EQ(expected.bottom, got[i].bottom);
  }
  // Fewer than are bound: as many as there is room for.
  for (D3D11_RECT& rect : got) rect = {7, 7, 7, 7};
  count = 1;
  context->RSGetScissorRects(&count, got);
  EXPECT_EQ(1, got[0].left);
  // The second entry still holds its filler, so nothing was written past the given capacity.
  EXPECT_EQ(7, got[1].left);

  // Fewer rects replace all of them.
  context->RSSetScissorRects(1, &rects[1]);
  context->RSGetScissorRects(&count, nullptr);
  EXPECT_EQ(1u, count);
  context->ClearState();
  // Starts at a value other than the expected 0, so the check passes only if the call writes the
  // count.
  count = 9;
  context->RSGetScissorRects(&count, nullptr);
  EXPECT_EQ(0u, count);
}

TEST_F(ScissorTest, TheContextHandsBackEveryViewportItWasGiven) {
  const D3D11_VIEWPORT viewports[3] = {
      {0, 0, 64, 48, 0, 1}, {10, 20, 30, 40, 0.25f, 0.5f}, {1, 2, 3, 4, 0, 0}};
  context->RSSetViewports(3, viewports);
  UINT count = 0;
  context->RSGetViewports(&count, nullptr);
  EXPECT_EQ(3u, count);
  D3D11_VIEWPORT got[4];
  for (D3D11_VIEWPORT& viewport : got) viewport = {7, 7, 7, 7, 7, 7};
  count = 4;
  context->RSGetViewports(&count, got);
  for (UINT i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // As with the rects, entries beyond the bound ones are expected to be zeroed.
    const D3D11_VIEWPORT expected = i < 3 ? viewports[i] : D3D11_VIEWPORT{};
    EXPECT_EQ(expected.TopLeftX, got[i].TopLeftX);
    EXPECT_EQ(expected.TopLeftY, got[i].TopLeftY);
    EXPECT_EQ(expected.Width, got[i].Width);
    EXPECT_EQ(expected.Height, got[i].Height);
    EXPECT_EQ(expected.MinDepth, got[i].MinDepth);
    EXPECT_EQ(expected.MaxDepth, got[i].MaxDepth);
  }
  // The first viewport is the one a draw uses.
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  SetRasterizer(D3D11_CULL_NONE);
  // The two viewports cover opposite quarters of the target. The full quad is mapped into the
  // first, so red belongs in columns 0 to 31 and rows 0 to 23, and the second quarter must keep
  // the clear colour.
  const D3D11_VIEWPORT drawn[2] = {{0, 0, 32, 24, 0, 1}, {32, 24, 32, 24, 0, 1}};
  context->RSSetViewports(2, drawn);
  Clear(ViewerBlue);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad(WholeTarget, Red)));
  EXPECT_ONLY(ReadBack(), (PixelRect{0, 0, 32, 24}), Red, ViewerBlue);
}

}  // namespace
