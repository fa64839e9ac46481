// Blend states: each factor and operation from a table, the blend factor
// and the sample mask of OMSetBlendState, write masks, targets blended
// independently or alike, changes between draws of one rendering, and the
// objects and descriptions the device hands out.

#include <ostream>
#include <vector>

#include "d3d11fixture.h"
#include "d3d11implementation.h"

namespace {

// Draws coloured quads over a cleared target under a chosen blend state, reads the picture back
// and compares it with colours worked out by hand. Small builders make the quads and the
// descriptions; the fixture turns a description into a state, which a test binds before it draws.
// Tables feed the parameterised tests, while the plain tests follow a sequence of binds, draws and
// queries. A derived fixture adds a second target beside the first. A binding affects the draws
// that come after it, so the order of bind, clear, draw and read-back matters throughout.
std::vector<ColorVertex> Quad(NdcRect rect, Color color) {
  const float z = 0.5f;
  // Two triangles that share the diagonal from bottom left to top right. Both run clockwise on
  // screen, which Direct3D's default rasterizer state takes as front-facing; turning one round
  // would have it culled.
  return {
      {rect.left, rect.bottom, z, color}, {rect.left, rect.top, z, color},
      {rect.right, rect.top, z, color},   {rect.left, rect.bottom, z, color},
      {rect.right, rect.top, z, color},   {rect.right, rect.bottom, z, color},
  };
}

// Callers that leave out the alpha arguments get ONE, ZERO and ADD, so the target's alpha becomes
// the source's: source alpha 0.25 over destination alpha 1 leaves 0.25.
D3D11_RENDER_TARGET_BLEND_DESC Blend(D3D11_BLEND src, D3D11_BLEND dest, D3D11_BLEND_OP op,
                                     D3D11_BLEND srcAlpha = D3D11_BLEND_ONE,
                                     D3D11_BLEND destAlpha = D3D11_BLEND_ZERO,
                                     D3D11_BLEND_OP opAlpha = D3D11_BLEND_OP_ADD) {
  // The values follow the member order of D3D11_RENDER_TARGET_BLEND_DESC. Source and destination
  // factors share a type, so a swap of the two would still compile.
  return {TRUE, src, dest, op, srcAlpha, destAlpha, opAlpha, D3D11_COLOR_WRITE_ENABLE_ALL};
}

// With BlendEnable FALSE the factors and operations are not applied, but the write mask still is.
// That is why the mask is the one thing a caller can choose here.
D3D11_RENDER_TARGET_BLEND_DESC NoBlending(UINT8 writeMask = D3D11_COLOR_WRITE_ENABLE_ALL) {
  return {FALSE,           D3D11_BLEND_ONE,  D3D11_BLEND_ZERO,   D3D11_BLEND_OP_ADD,
          D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, writeMask};
}

D3D11_BLEND_DESC OneForAll(const D3D11_RENDER_TARGET_BLEND_DESC& target) {
  // Zeroing leaves AlphaToCoverageEnable and IndependentBlendEnable FALSE, so a description from
  // here makes the targets follow slot 0 until a test turns independence on.
  D3D11_BLEND_DESC desc = {};
  // Fills the later slots too, because they start to count once IndependentBlendEnable is set, and
  // a zeroed slot would hold factors and operations that are not valid enum values.
  for (D3D11_RENDER_TARGET_BLEND_DESC& each : desc.RenderTarget) each = target;
  return desc;
}

// Draws over the whole target without a depth buffer, so that draws may
// land on one another.
class Blending : public D3D11Test {
protected:
  void SetUp() override {
    // An ASSERT inside a called function returns from that function alone. The wrapper stops this
    // SetUp as well, so nothing below runs without a device.
    ASSERT_NO_FATAL_FAILURE(D3D11Test::SetUp());
    ID3D11RenderTargetView* views[] = {renderTargetView.Get()};
    // Quad puts its vertices at depth 0.5, so under a LESS depth test a second quad over the first
    // would be rejected and never reach the blending.
    context->OMSetRenderTargets(1, views, nullptr);
    ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  }
  void TearDown() override {
    // The state goes before the base fixture is torn down, the reverse of the order in which they
    // were made.
    blendState.Reset();
    D3D11Test::TearDown();
  }

  // Leaves the new state in blendState but does not bind it; the test does that with the factor
  // and mask it wants. A failed creation ends only this helper, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void MakeBlend(const D3D11_BLEND_DESC& desc) {
    ASSERT_TRUE(Succeeded(device->CreateBlendState(&desc, blendState.Put())));
  }

  // Holds the one state that MakeBlend made. Tests that need several at once keep them in locals.
  ComRef<ID3D11BlendState> blendState;
};

// One row of the formula table. The name also becomes part of the test's name, so it must be
// unique in the table and made of letters and digits.
struct BlendCase {
  const char* name;
  D3D11_RENDER_TARGET_BLEND_DESC target;
  Color destination;  // the clear
  Color source;       // the quad
  Color factor;       // OMSetBlendState's blend factor
  // Worked out by hand per channel. SourceAlphaOver: red 1 * 0.25 + 0 * 0.75 = 0.25, blue 0 * 0.25
  // + 1 * 0.75 = 0.75, and alpha 0.25 * 1 + 1 * 0 = 0.25.
  Color expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case
// instead of the struct's bytes.
void PrintTo(const BlendCase& c, std::ostream* out) {
  *out << c.name;
}

class BlendFormula : public Blending, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendFormula, CombinesSourceAndTargetAsDescribed) {
  const BlendCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(MakeBlend(OneForAll(c.target)));
  // OMSetBlendState takes four floats in the order red, green, blue, alpha, so the Color is
  // unpacked by member.
  const float factor[4] = {c.factor.r, c.factor.g, c.factor.b, c.factor.a};
  context->OMSetBlendState(blendState.Get(), factor, D3D11_DEFAULT_SAMPLE_MASK);
  // A clear goes past the blend state and the write mask. The destination is therefore filled
  // whole even in the WriteMaskNone row, with its state already bound.
  Clear(c.destination);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({-1, -1, 1, 1}, c.source)));
  Image image = ReadBack();
  // Quarters are not whole 255ths (0.25 is 63.75), so what an 8-bit target stores is rounded and
  // an exact comparison would not do.
  CheckRect(__FILE__, __LINE__, image, PixelRect{0, 0, Width, Height}, c.expected, 2);
}

constexpr Color Blue{0, 0, 1, 1};
// For rows whose factors do not include BLEND_FACTOR. Being neither 0 nor 1, it would change the
// result if it were applied by mistake.
constexpr Color AnyFactor{0.5f, 0.5f, 0.5f, 0.5f};

INSTANTIATE_TEST_SUITE_P(
    D3D11, BlendFormula,
    ::testing::Values(
        BlendCase{"Off", NoBlending(), Blue, {1, 0, 0, 0.25f}, AnyFactor, {1, 0, 0, 0.25f}},
        BlendCase{"SourceAlphaOver",
                  Blend(D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD),
                  Blue,
                  {1, 0, 0, 0.25f},
                  AnyFactor,
                  {0.25f, 0, 0.75f, 0.25f}},
        BlendCase{"Additive",
                  Blend(D3D11_BLEND_ONE, D3D11_BLEND_ONE, D3D11_BLEND_OP_ADD, D3D11_BLEND_ONE,
                        D3D11_BLEND_ONE),
                  {0.25f, 0.5f, 0, 0.5f},
                  {0.5f, 0.75f, 0.25f, 0.25f},
                  AnyFactor,
                  {0.75f, 1, 0.25f, 0.75f}},
        BlendCase{"Subtract",
                  Blend(D3D11_BLEND_ONE, D3D11_BLEND_ONE, D3D11_BLEND_OP_SUBTRACT, D3D11_BLEND_ONE,
                        D3D11_BLEND_ONE, D3D11_BLEND_OP_SUBTRACT),
                  {0.25f, 0.5f, 0.75f, 0.25f},
                  {0.5f, 0.25f, 1, 1},
                  AnyFactor,
                  {0.25f, 0, 0.25f, 0.75f}},
        BlendCase{"ReverseSubtract",
                  Blend(D3D11_BLEND_ONE, D3D11_BLEND_ONE, D3D11_BLEND_OP_REV_SUBTRACT,
                        D3D11_BLEND_ONE, D3D11_BLEND_ONE, D3D11_BLEND_OP_REV_SUBTRACT),
                  {0.25f, 0.5f, 0.75f, 1},
                  {0.5f, 0.25f, 0.25f, 0.5f},
                  AnyFactor,
                  {0, 0.25f, 0.5f, 0.5f}},
        // MIN and MAX ignore the factors.
        BlendCase{"Min",
                  Blend(D3D11_BLEND_ZERO, D3D11_BLEND_ZERO, D3D11_BLEND_OP_MIN, D3D11_BLEND_ZERO,
                        D3D11_BLEND_ZERO, D3D11_BLEND_OP_MIN),
                  {0.25f, 0.75f, 0.5f, 1},
                  {0.5f, 0.25f, 0.5f, 0.5f},
                  AnyFactor,
                  {0.25f, 0.25f, 0.5f, 0.5f}},
        BlendCase{"Max",
                  Blend(D3D11_BLEND_ZERO, D3D11_BLEND_ZERO, D3D11_BLEND_OP_MAX, D3D11_BLEND_ZERO,
                        D3D11_BLEND_ZERO, D3D11_BLEND_OP_MAX),
                  {0.25f, 0.75f, 0.5f, 1},
                  {0.5f, 0.25f, 0.5f, 0.5f},
                  AnyFactor,
                  {0.5f, 0.75f, 0.5f, 1}},
        BlendCase{"Modulate",
                  Blend(D3D11_BLEND_DEST_COLOR, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD,
                        D3D11_BLEND_DEST_ALPHA, D3D11_BLEND_ZERO),
                  {0.5f, 1, 0.25f, 0.5f},
                  {0.5f, 0.5f, 1, 0.5f},
                  AnyFactor,
                  {0.25f, 0.5f, 0.25f, 0.25f}},
        BlendCase{"SourceColour",
                  Blend(D3D11_BLEND_SRC_COLOR, D3D11_BLEND_INV_SRC_COLOR, D3D11_BLEND_OP_ADD),
                  {0, 1, 0, 1},
                  {0.5f, 0.25f, 1, 1},
                  AnyFactor,
                  {0.25f, 0.8125f, 1, 1}},
        BlendCase{"InverseDestinationColour",
                  Blend(D3D11_BLEND_INV_DEST_COLOR, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD,
                        D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_ZERO),
                  {0.25f, 1, 0, 0.75f},
                  {1, 1, 0.5f, 1},
                  AnyFactor,
                  {0.75f, 0, 0.5f, 0.25f}},
        BlendCase{"DestinationAlpha",
                  Blend(D3D11_BLEND_DEST_ALPHA, D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_OP_ADD),
                  {0, 0, 1, 0.25f},
                  {1, 1, 0, 1},
                  AnyFactor,
                  {0.25f, 0.25f, 0.75f, 1}},
        // min(As, 1 - Ad) for the colour; alpha by its own factors.
        BlendCase{"SourceAlphaSaturated",
                  Blend(D3D11_BLEND_SRC_ALPHA_SAT, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD),
                  {0, 0, 0, 0.75f},
                  {1, 1, 1, 0.5f},
                  AnyFactor,
                  {0.25f, 0.25f, 0.25f, 0.5f}},
        BlendCase{"BlendFactor",
                  Blend(D3D11_BLEND_BLEND_FACTOR, D3D11_BLEND_INV_BLEND_FACTOR, D3D11_BLEND_OP_ADD,
                        D3D11_BLEND_BLEND_FACTOR, D3D11_BLEND_INV_BLEND_FACTOR),
                  {0, 0, 0, 0},
                  {1, 1, 1, 1},
                  {0.25f, 0.5f, 0.75f, 1},
                  {0.25f, 0.5f, 0.75f, 1}},
        BlendCase{"WriteMaskRedAndAlpha",
                  NoBlending(D3D11_COLOR_WRITE_ENABLE_RED | D3D11_COLOR_WRITE_ENABLE_ALPHA),
                  {0, 0.5f, 0.5f, 1},
                  {1, 1, 1, 0.25f},
                  AnyFactor,
                  {1, 0.5f, 0.5f, 0.25f}},
        BlendCase{"WriteMaskNone", NoBlending(0), Blue, {1, 1, 0, 0}, AnyFactor, Blue}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return info.param.name; });

// With no state bound the source replaces the target, whatever factor and
// mask were given before.
TEST_F(Blending, NoStateWritesTheSourceAsIs) {
  // This state writes no channel. If binding null left it in force, the target would stay blue and
  // the check would fail.
  ASSERT_NO_FATAL_FAILURE(MakeBlend(OneForAll(NoBlending(0))));
  context->OMSetBlendState(blendState.Get(), nullptr, D3D11_DEFAULT_SAMPLE_MASK);
  context->OMSetBlendState(nullptr, nullptr, D3D11_DEFAULT_SAMPLE_MASK);
  Clear(Blue);
  // Source alpha 0.5 tells replacing from blending: a mix by alpha would leave some of the blue
  // behind.
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({-1, -1, 1, 1}, {1, 0, 0, 0.5f})));
  EXPECT_RECT_COLOR(ReadBack(), (PixelRect{0, 0, Width, Height}), (Color{1, 0, 0, 0.5f}));
}

// Inside one rendering: additive, then off, then additive again, and the
// blend factor changed between draws of one state and set back.
TEST_F(Blending, ChangesBetweenDrawsApplyToTheDrawsAfterThem) {
  ComRef<ID3D11BlendState> additive, constant;
  // Additive for colour, while alpha keeps Blend's defaults and is taken from the source, so it
  // stays 1 through the whole test.
  D3D11_BLEND_DESC desc = OneForAll(Blend(D3D11_BLEND_ONE, D3D11_BLEND_ONE, D3D11_BLEND_OP_ADD));
  ASSERT_TRUE(Succeeded(device->CreateBlendState(&desc, additive.Put())));
  // The destination factor is ZERO, so a draw with this state replaces the colour by source times
  // blend factor, whatever an earlier draw left there.
  desc = OneForAll(Blend(D3D11_BLEND_BLEND_FACTOR, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD));
  ASSERT_TRUE(Succeeded(device->CreateBlendState(&desc, constant.Put())));
  const Color grey{0.25f, 0.25f, 0.25f, 1};
  Clear(grey);
  const float half[4] = {0.5f, 0.5f, 0.5f, 1};
  const float quarter[4] = {0.25f, 0.25f, 0.25f, 1};
  // Four columns, each drawn twice with a half-grey source.
  const Color source{0.5f, 0.5f, 0.5f, 1};
  // Each column is half a unit wide, a quarter of the target's two units, and neighbours share an
  // edge without overlapping.
  const NdcRect columns[4] = {
      {-1, -1, -0.5f, 1}, {-0.5f, -1, 0, 1}, {0, -1, 0.5f, 1}, {0.5f, -1, 1, 1}};
  // The clear left 0.25, so adding the source's 0.5 gives 0.75 in the first column.
  context->OMSetBlendState(additive.Get(), nullptr, D3D11_DEFAULT_SAMPLE_MASK);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad(columns[0], source)));  // 0.75
  context->OMSetBlendState(nullptr, nullptr, D3D11_DEFAULT_SAMPLE_MASK);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad(columns[1], source)));  // 0.5
  // Binding the same object again after null must bring blending back: 0.25 + 0.5 = 0.75. Without
  // it this column would hold the plain source, 0.5.
  context->OMSetBlendState(additive.Get(), nullptr, D3D11_DEFAULT_SAMPLE_MASK);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad(columns[2], source)));  // 0.75
  context->OMSetBlendState(constant.Get(), half, D3D11_DEFAULT_SAMPLE_MASK);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad(columns[3], source)));  // 0.25
  // Same state, new factor: white times 0.25 is 0.25. A device that compared only the state object
  // and skipped the call would still use 0.5 and draw 0.5.
  context->OMSetBlendState(constant.Get(), quarter, D3D11_DEFAULT_SAMPLE_MASK);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad(columns[3], {1, 1, 1, 1})));  // 0.25
  // Sets the earlier factor back. The first column then goes from 0.75 to 1 * 0.5 = 0.5; a stale
  // quarter would give 0.25.
  context->OMSetBlendState(constant.Get(), half, D3D11_DEFAULT_SAMPLE_MASK);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad(columns[0], {1, 1, 1, 1})));  // 0.5
  // The single read-back comes after the last draw, because reading between draws would break up
  // the rendering whose state changes are tested.
  Image image = ReadBack();
  // The columns' edges fall on pixel edges only if Width is a multiple of four.
  const UINT q = Width / 4;
  CheckRect(__FILE__, __LINE__, image, PixelRect{0, 0, q, Height}, {0.5f, 0.5f, 0.5f, 1}, 2);
  CheckRect(__FILE__, __LINE__, image, PixelRect{q, 0, 2 * q, Height}, {0.5f, 0.5f, 0.5f, 1}, 2);
  CheckRect(__FILE__, __LINE__, image, PixelRect{2 * q, 0, 3 * q, Height}, {0.75f, 0.75f, 0.75f, 1},
            2);
  CheckRect(__FILE__, __LINE__, image, PixelRect{3 * q, 0, Width, Height}, {0.25f, 0.25f, 0.25f, 1},
            2);
}

// The binding keeps a state the program has let go of.
TEST_F(Blending, ADrawAfterTheStateIsReleasedStillBlends) {
  ASSERT_NO_FATAL_FAILURE(
      MakeBlend(OneForAll(Blend(D3D11_BLEND_ONE, D3D11_BLEND_ONE, D3D11_BLEND_OP_ADD))));
  context->OMSetBlendState(blendState.Get(), nullptr, D3D11_DEFAULT_SAMPLE_MASK);
  // Drops the test's own reference before the draw, so from here the state lives on through the
  // context's binding.
  blendState.Reset();
  Clear({0.25f, 0, 0, 1});
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({-1, -1, 1, 1}, {0.5f, 0.5f, 0, 0})));
  // Red is 0.25 + 0.5 and green 0 + 0.5. Alpha is 0, not 1, because the default alpha factors take
  // the source's alpha, which is 0 here.
  CheckRect(__FILE__, __LINE__, ReadBack(), PixelRect{0, 0, Width, Height}, {0.75f, 0.5f, 0, 0}, 2);
  ComRef<ID3D11BlendState> bound;
  // The getter adds a reference for the caller, which bound releases. Null is allowed for the
  // outputs that are not wanted.
  context->OMGetBlendState(bound.Put(), nullptr, nullptr);
  EXPECT_TRUE(bound);
}

// Two targets: with independent blending each follows its own state;
// without it both follow the first.
class TwoTargets : public Blending {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Blending::SetUp());
    // Targets bound together must agree in size and sample count, so the second texture is made
    // from the first one's own description.
    D3D11_TEXTURE2D_DESC desc = {};
    renderTarget->GetDesc(&desc);
    ASSERT_TRUE(Succeeded(device->CreateTexture2D(&desc, nullptr, second.Put())));
    ASSERT_TRUE(Succeeded(device->CreateRenderTargetView(second.Get(), nullptr, secondView.Put())));
    ID3D11RenderTargetView* views[] = {renderTargetView.Get(), secondView.Get()};
    // Takes the place of the single target that Blending::SetUp bound; slot 1 is the second
    // target, which RenderTarget[1] of a description governs.
    context->OMSetRenderTargets(2, views, nullptr);
    ComRef<ID3DBlob> vsCode;
    ASSERT_NO_FATAL_FAILURE(CreateProgram(L"vertexcolor.vs", "ColorVertexShader", L"twotargets.ps",
                                          "TwoTargetsPixelShader", vsCode));
  }
  void TearDown() override {
    // The view is let go before the texture it looks at, and both before the base fixture's part.
    secondView.Reset();
    second.Reset();
    Blending::TearDown();
  }

  // Clears both to destination, draws source over both.
  void Draw(const D3D11_BLEND_DESC& desc, Color destination, Color source) {
    ASSERT_NO_FATAL_FAILURE(MakeBlend(desc));
    // A null factor stands for ones. The descriptions passed here do not use BLEND_FACTOR, so it
    // has no effect on the result.
    context->OMSetBlendState(blendState.Get(), nullptr, D3D11_DEFAULT_SAMPLE_MASK);
    const float rgba[4] = {destination.r, destination.g, destination.b, destination.a};
    context->ClearRenderTargetView(renderTargetView.Get(), rgba);
    context->ClearRenderTargetView(secondView.Get(), rgba);
    ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({-1, -1, 1, 1}, source)));
  }

  ComRef<ID3D11Texture2D> second;
  ComRef<ID3D11RenderTargetView> secondView;
};

// The first target's state is additive; the second's writes green only.
struct TwoTargetCase {
  const char* name;
  // Copied into IndependentBlendEnable; the rest of the description is the same in both cases.
  BOOL independent;
  Color second;  // what the second target holds
};

void PrintTo(const TwoTargetCase& c, std::ostream* out) {
  *out << c.name;
}

class TwoTargetBlending : public TwoTargets, public ::testing::WithParamInterface<TwoTargetCase> {};

TEST_P(TwoTargetBlending, FollowTheirOwnStateOnlyWhenIndependent) {
  const TwoTargetCase& c = GetParam();
  // Every slot starts as green only, then slot 0 is replaced. Slot 1 thus differs from slot 0, and
  // the second target's picture shows which of the two was used.
  D3D11_BLEND_DESC desc = OneForAll(NoBlending(D3D11_COLOR_WRITE_ENABLE_GREEN));
  desc.IndependentBlendEnable = c.independent;
  desc.RenderTarget[0] = Blend(D3D11_BLEND_ONE, D3D11_BLEND_ONE, D3D11_BLEND_OP_ADD);
  ASSERT_NO_FATAL_FAILURE(Draw(desc, {0.25f, 0.25f, 0.25f, 1}, {0.5f, 0.5f, 0.5f, 1}));
  // The first target is additive in both cases, 0.25 + 0.5 = 0.75, since slot 0 governs it with or
  // without independence.
  CheckRect(__FILE__, __LINE__, ReadBack(), PixelRect{0, 0, Width, Height},
            {0.75f, 0.75f, 0.75f, 1}, 2);
  // With its own state the second target takes green 0.5 from the source and keeps red and blue at
  // 0.25; with the first one's state it becomes 0.75 throughout.
  CheckRect(__FILE__, __LINE__, ReadColors(device.Get(), context.Get(), second.Get()),
            PixelRect{0, 0, Width, Height}, c.second, 2);
}

INSTANTIATE_TEST_SUITE_P(
    D3D11, TwoTargetBlending,
    ::testing::Values(TwoTargetCase{"Independent", TRUE, {0.25f, 0.5f, 0.25f, 1}},
                      // Without independent blending every target follows the first.
                      TwoTargetCase{"AlikeAsTheFirst", FALSE, {0.75f, 0.75f, 0.75f, 1}}),
    [](const ::testing::TestParamInfo<TwoTargetCase>& info) { return info.param.name; });

// Equal descriptions give one object; the description handed back is the
// one given, with every target as the first where blending is not
// independent.
TEST_F(Blending, EqualDescriptionsShareOneObjectAndReadBack) {
  D3D11_BLEND_DESC desc = OneForAll(NoBlending());
  // Slot 0 now differs from slots 1 to 7 while independence is off, so the description read back
  // below cannot simply be the bytes passed in.
  desc.RenderTarget[0] =
      Blend(D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD);
  desc.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_RED;
  ComRef<ID3D11BlendState> first, again, other;
  ASSERT_TRUE(Succeeded(device->CreateBlendState(&desc, first.Put())));
  ASSERT_TRUE(Succeeded(device->CreateBlendState(&desc, again.Put())));
  EXPECT_EQ(first.Get(), again.Get());
  D3D11_BLEND_DESC got = {};
  first->GetDesc(&got);
  EXPECT_EQ(FALSE, got.IndependentBlendEnable);
  // Eight is the number of render target slots in a D3D11_BLEND_DESC. Slots 1 to 7 went in with
  // blending off and must come back as copies of slot 0.
  for (UINT i = 0; i < 8; ++i) {
    EXPECT_EQ(TRUE, got.RenderTarget[i].BlendEnable) << "target " << i;
    EXPECT_EQ(D3D11_BLEND_SRC_ALPHA, got.RenderTarget[i].SrcBlend) << "target " << i;
    EXPECT_EQ(D3D11_BLEND_INV_SRC_ALPHA, got.RenderTarget[i].DestBlend) << "target " << i;
    EXPECT_EQ(D3D11_COLOR_WRITE_ENABLE_RED, got.RenderTarget[i].RenderTargetWriteMask)
        << "target " << i;
  }
  // One changed field is enough to ask for a different object; sharing on a partial match would
  // give draws the wrong write mask.
  desc.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  ASSERT_TRUE(Succeeded(device->CreateBlendState(&desc, other.Put())));
  EXPECT_NE(first.Get(), other.Get());

  ComRef<ID3D11BlendState> bound;
  FLOAT factor[4] = {};
  UINT mask = 0;
  // Powers of two are exact as floats, so EXPECT_EQ can compare them, and the values differ so
  // that a mixed-up channel shows.
  const FLOAT given[4] = {0.125f, 0.25f, 0.5f, 1};
  context->OMSetBlendState(first.Get(), given, 0x5);
  context->OMGetBlendState(bound.Put(), factor, &mask);
  EXPECT_EQ(first.Get(), bound.Get());
  EXPECT_EQ(0.25f, factor[1]);
  EXPECT_EQ(0x5u, mask);
  // Lets go of the reference from the first query before bound is filled again further down.
  bound.Reset();
  // A null factor reads back as ones; ClearState binds nothing.
  context->OMSetBlendState(first.Get(), nullptr, 0x5);
  context->OMGetBlendState(nullptr, factor, nullptr);
  // If the earlier factor were kept, factor[0] would still read 0.125, so the check runs only
  // where a null factor is known to reset it.
  if (!DxvkKeepsTheBlendFactorWhenGivenNone()) {
    EXPECT_EQ(1.0f, factor[0]);
    EXPECT_EQ(1.0f, factor[3]);
  }
  context->ClearState();
  // Factor and mask still hold earlier values, so the mask check proves that the query wrote the
  // default over 0x5.
  context->OMGetBlendState(bound.Put(), factor, &mask);
  EXPECT_FALSE(bound);
  EXPECT_EQ(D3D11_DEFAULT_SAMPLE_MASK, mask);
}

struct InvalidBlendCase {
  const char* name;
  D3D11_RENDER_TARGET_BLEND_DESC target;
  // Marks the row that one more platform accepts. The default lets the other rows leave it out.
  bool factorOutOfRange = false;
};

void PrintTo(const InvalidBlendCase& c, std::ostream* out) {
  *out << c.name;
}

class InvalidBlend : public Blending, public ::testing::WithParamInterface<InvalidBlendCase> {};

TEST_P(InvalidBlend, IsRefused) {
  // The skips come before the creation, since on those platforms the call would succeed and the
  // test would report a failure.
  if (WineD3D11ChecksNoBlendDescriptions()) {
    GTEST_SKIP() << "Wine's own d3d11 makes a state of any blend description";
  }
  if (GetParam().factorOutOfRange && DxvkMakesBlendStatesOfAnyFactor()) {
    GTEST_SKIP() << "DXVK makes a state of any blend factor";
  }
  D3D11_BLEND_DESC desc = OneForAll(GetParam().target);
  ComRef<ID3D11BlendState> state;
  // Comparing the texts of the two results makes a mismatch readable in the log. A refused call
  // must also leave the output null.
  EXPECT_EQ(HrText(E_INVALIDARG), HrText(device->CreateBlendState(&desc, state.Put())));
  EXPECT_FALSE(state);
}

// Alpha factors may not be colour factors, so SRC_COLOR is wrong there though valid for colour.
// Factor 12 lies in the enum's gap between SRC_ALPHA_SAT (11) and BLEND_FACTOR (14), and operation
// 6 is one past MAX (5).
INSTANTIATE_TEST_SUITE_P(
    D3D11, InvalidBlend,
    ::testing::Values(
        InvalidBlendCase{"ColourFactorForAlpha",
                         Blend(D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD,
                               D3D11_BLEND_SRC_COLOR, D3D11_BLEND_ZERO)},
        InvalidBlendCase{"FactorOutOfRange",
                         Blend(static_cast<D3D11_BLEND>(12), D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD),
                         true},
        InvalidBlendCase{"OperationOutOfRange",
                         Blend(D3D11_BLEND_ONE, D3D11_BLEND_ZERO, static_cast<D3D11_BLEND_OP>(6))}),
    [](const ::testing::TestParamInfo<InvalidBlendCase>& info) { return info.param.name; });

TEST_F(Blending, NullDescriptionIsRefused) {
  ComRef<ID3D11BlendState> state;
  EXPECT_EQ(HrText(E_INVALIDARG), HrText(device->CreateBlendState(nullptr, state.Put())));
}

}  // namespace
