// Multisampling: the quality levels a device reports, multisampled colour
// and depth targets and their views, drawing into them, and
// ResolveSubresource. Coverage is read through the standard 4x pattern,
// whose samples lie at (-2, -6), (6, -2), (-6, 2) and (2, 6) sixteenths of
// a pixel from its centre: an edge placed between them covers a known
// number of each pixel's four samples, and the resolve averages them.

#include <ostream>
#include <vector>

#include "d3d11fixture.h"
#include "d3d11implementation.h"

namespace {

constexpr UINT Samples = 4;
// The fixture target's size.
constexpr UINT TargetWidth = 64;
constexpr UINT TargetHeight = 48;

D3D11_TEXTURE2D_DESC TargetDesc(DXGI_FORMAT format, UINT count, UINT bindFlags) {
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = TargetWidth;
  desc.Height = TargetHeight;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc.Count = count;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = bindFlags;
  return desc;
}

// ---- Quality levels --------------------------------------------------------

struct LevelCase {
  const char* name;
  DXGI_FORMAT format;
  UINT count;
  enum { None, One, Some } levels;
};

std::ostream& operator<<(std::ostream& out, const LevelCase& c) {
  return out << c.name;
}

class QualityLevels : public D3D11Test, public ::testing::WithParamInterface<LevelCase> {};

// A single sample has one level; 4x is what feature level 10.1 and up
// require of these targets; a count that is no power of two and a format
// that is no target have none.
TEST_P(QualityLevels, AreAnsweredForTheFormatAndCount) {
  const LevelCase& c = GetParam();
  UINT levels = 99;
  ASSERT_EQ(S_OK, device->CheckMultisampleQualityLevels(c.format, c.count, &levels));
  switch (c.levels) {
    case LevelCase::None:
      EXPECT_EQ(0u, levels);
      break;
    case LevelCase::One:
      EXPECT_EQ(1u, levels);
      break;
    case LevelCase::Some:
      EXPECT_GE(levels, 1u);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, QualityLevels,
    ::testing::Values(LevelCase{"rgba8_1", DXGI_FORMAT_R8G8B8A8_UNORM, 1, LevelCase::One},
                      LevelCase{"rgba8_4", DXGI_FORMAT_R8G8B8A8_UNORM, 4, LevelCase::Some},
                      LevelCase{"bgra8_4", DXGI_FORMAT_B8G8R8A8_UNORM, 4, LevelCase::Some},
                      LevelCase{"rgba16f_4", DXGI_FORMAT_R16G16B16A16_FLOAT, 4, LevelCase::Some},
                      LevelCase{"rgba8typeless_4", DXGI_FORMAT_R8G8B8A8_TYPELESS, 4,
                                LevelCase::Some},
                      LevelCase{"d24s8_4", DXGI_FORMAT_D24_UNORM_S8_UINT, 4, LevelCase::Some},
                      LevelCase{"d32_4", DXGI_FORMAT_D32_FLOAT, 4, LevelCase::Some},
                      LevelCase{"rgba8_3", DXGI_FORMAT_R8G8B8A8_UNORM, 3, LevelCase::None},
                      LevelCase{"bc1_4", DXGI_FORMAT_BC1_UNORM, 4, LevelCase::None}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

// Whatever counts a device has, a texture of a count is made exactly when
// that count has a level, and its quality must lie below the levels.
TEST_F(D3D11Test, TexturesAreMadeAtTheCountsThatHaveQualityLevels) {
  for (UINT count : {2u, 4u, 8u, 16u}) {
    SCOPED_TRACE(testing::Message() << "count " << count);
    UINT levels = 0;
    ASSERT_EQ(S_OK,
              device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, count, &levels));
    D3D11_TEXTURE2D_DESC desc =
        TargetDesc(DXGI_FORMAT_R8G8B8A8_UNORM, count, D3D11_BIND_RENDER_TARGET);
    ComRef<ID3D11Texture2D> texture;
    if (levels == 0) {
      EXPECT_EQ(E_INVALIDARG, device->CreateTexture2D(&desc, nullptr, texture.Put()));
      continue;
    }
    desc.SampleDesc.Quality = levels - 1;
    EXPECT_EQ(S_OK, device->CreateTexture2D(&desc, nullptr, texture.Put()));
    desc.SampleDesc.Quality = levels;
    if (!DxvkChecksNoSampleQuality()) {
      EXPECT_EQ(E_INVALIDARG, device->CreateTexture2D(&desc, nullptr, texture.Put()));
    }
  }
}

// A format that has 4x levels says so in its format support, and a colour
// one that resolves says that too.
TEST_F(D3D11Test, FormatSupportNamesMultisampledTargetsAndResolves) {
  if (WineD3D11ReportsNoMultisampleSupport()) {
    GTEST_SKIP() << "Wine's own d3d11 reports no multisample support";
  }
  for (DXGI_FORMAT format : {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_B8G8R8A8_UNORM}) {
    SCOPED_TRACE(testing::Message() << "format " << format);
    UINT support = 0;
    ASSERT_EQ(S_OK, device->CheckFormatSupport(format, &support));
    EXPECT_TRUE(support & D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET);
    EXPECT_TRUE(support & D3D11_FORMAT_SUPPORT_MULTISAMPLE_RESOLVE);
  }
  UINT support = 0;
  ASSERT_EQ(S_OK, device->CheckFormatSupport(DXGI_FORMAT_D24_UNORM_S8_UINT, &support));
  EXPECT_TRUE(support & D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET);
}

// ---- Textures and views ---------------------------------------------------

struct RefusedTexture {
  const char* name;
  void (*change)(D3D11_TEXTURE2D_DESC&, const D3D11_SUBRESOURCE_DATA*&);
  // Made by the d3d11s of WineD3D11AndDxvkCheckNoMultisampledTextures, or
  // of DxvkChecksNoSampleQuality.
  enum { Refused, MadeByWineAndDxvk, MadeByDxvk } quirk;
};

std::ostream& operator<<(std::ostream& out, const RefusedTexture& c) {
  return out << c.name;
}

class MultisampledTextureRefused : public D3D11Test,
                                   public ::testing::WithParamInterface<RefusedTexture> {};

TEST_P(MultisampledTextureRefused, AsInvalid) {
  if ((GetParam().quirk == RefusedTexture::MadeByWineAndDxvk &&
       WineD3D11AndDxvkCheckNoMultisampledTextures()) ||
      (GetParam().quirk == RefusedTexture::MadeByDxvk && DxvkChecksNoSampleQuality())) {
    GTEST_SKIP() << "this d3d11 makes multisampled textures of this description";
  }
  D3D11_TEXTURE2D_DESC desc =
      TargetDesc(DXGI_FORMAT_R8G8B8A8_UNORM, Samples, D3D11_BIND_RENDER_TARGET);
  const D3D11_SUBRESOURCE_DATA* data = nullptr;
  GetParam().change(desc, data);
  ComRef<ID3D11Texture2D> texture;
  EXPECT_EQ(E_INVALIDARG, device->CreateTexture2D(&desc, data, texture.Put()));
  EXPECT_FALSE(texture);
}

const std::vector<std::uint32_t> Pixels(TargetWidth* TargetHeight, 0xff0000ffu);
const D3D11_SUBRESOURCE_DATA PixelData = {Pixels.data(), TargetWidth * 4, 0};

INSTANTIATE_TEST_SUITE_P(
    Descriptions, MultisampledTextureRefused,
    ::testing::Values(RefusedTexture{"two_mips",
                                     [](D3D11_TEXTURE2D_DESC& d, const D3D11_SUBRESOURCE_DATA*&) {
                                       d.MipLevels = 2;
                                     },
                                     RefusedTexture::MadeByWineAndDxvk},
                      RefusedTexture{"staging",
                                     [](D3D11_TEXTURE2D_DESC& d, const D3D11_SUBRESOURCE_DATA*&) {
                                       d.Usage = D3D11_USAGE_STAGING;
                                       d.BindFlags = 0;
                                       d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
                                     },
                                     RefusedTexture::MadeByWineAndDxvk},
                      RefusedTexture{"initial_data",
                                     [](D3D11_TEXTURE2D_DESC&,
                                        const D3D11_SUBRESOURCE_DATA*& data) { data = &PixelData; },
                                     RefusedTexture::MadeByWineAndDxvk},
                      RefusedTexture{"quality_beyond_levels",
                                     [](D3D11_TEXTURE2D_DESC& d, const D3D11_SUBRESOURCE_DATA*&) {
                                       d.SampleDesc.Quality = 1000;
                                     },
                                     RefusedTexture::MadeByDxvk},
                      RefusedTexture{"three_samples",
                                     [](D3D11_TEXTURE2D_DESC& d, const D3D11_SUBRESOURCE_DATA*&) {
                                       d.SampleDesc.Count = 3;
                                     },
                                     RefusedTexture::Refused}),
    [](const ::testing::TestParamInfo<RefusedTexture>& info) {
      return std::string(info.param.name);
    });

// A view without a description of a multisampled texture is a multisampled
// view; a single-sampled dimension on it, or a multisampled one on a
// single-sampled texture, is refused.
TEST_F(D3D11Test, ViewsOfMultisampledTexturesHaveTheMultisampledDimensions) {
  D3D11_TEXTURE2D_DESC colorDesc =
      TargetDesc(DXGI_FORMAT_R8G8B8A8_UNORM, Samples, D3D11_BIND_RENDER_TARGET);
  D3D11_TEXTURE2D_DESC depthDesc =
      TargetDesc(DXGI_FORMAT_D24_UNORM_S8_UINT, Samples, D3D11_BIND_DEPTH_STENCIL);
  ComRef<ID3D11Texture2D> color, depth;
  ASSERT_EQ(S_OK, device->CreateTexture2D(&colorDesc, nullptr, color.Put()));
  ASSERT_EQ(S_OK, device->CreateTexture2D(&depthDesc, nullptr, depth.Put()));

  ComRef<ID3D11RenderTargetView> rtv;
  ASSERT_EQ(S_OK, device->CreateRenderTargetView(color.Get(), nullptr, rtv.Put()));
  D3D11_RENDER_TARGET_VIEW_DESC rtvDesc = {};
  rtv->GetDesc(&rtvDesc);
  EXPECT_EQ(D3D11_RTV_DIMENSION_TEXTURE2DMS, rtvDesc.ViewDimension);
  EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, rtvDesc.Format);
  ComRef<ID3D11DepthStencilView> dsv;
  ASSERT_EQ(S_OK, device->CreateDepthStencilView(depth.Get(), nullptr, dsv.Put()));
  D3D11_DEPTH_STENCIL_VIEW_DESC dsvDesc = {};
  dsv->GetDesc(&dsvDesc);
  EXPECT_EQ(D3D11_DSV_DIMENSION_TEXTURE2DMS, dsvDesc.ViewDimension);

  if (WineD3D11AndDxvkCheckNoViewSampleCounts()) {
    GTEST_SKIP() << "this d3d11 makes views of either sample dimension";
  }
  rtvDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
  EXPECT_EQ(E_INVALIDARG, device->CreateRenderTargetView(color.Get(), &rtvDesc, rtv.Put()));
  dsvDesc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
  EXPECT_EQ(E_INVALIDARG, device->CreateDepthStencilView(depth.Get(), &dsvDesc, dsv.Put()));

  // The fixture's single-sampled target and depth buffer.
  rtvDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DMS;
  EXPECT_EQ(E_INVALIDARG, device->CreateRenderTargetView(renderTarget.Get(), &rtvDesc, rtv.Put()));
  dsvDesc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2DMS;
  EXPECT_EQ(E_INVALIDARG, device->CreateDepthStencilView(depthBuffer.Get(), &dsvDesc, dsv.Put()));
}

// ---- Drawing and resolving -------------------------------------------------

// A 4x colour target and a 4x depth buffer bound in place of the fixture's,
// and a single-sampled texture of the fixture target's format to resolve
// them into.
class Multisampled : public D3D11Test {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(D3D11Test::SetUp());
    ASSERT_NO_FATAL_FAILURE(MakeTarget(DXGI_FORMAT_R8G8B8A8_UNORM, nullptr));
    D3D11_TEXTURE2D_DESC depthDesc =
        TargetDesc(DXGI_FORMAT_D24_UNORM_S8_UINT, Samples, D3D11_BIND_DEPTH_STENCIL);
    ASSERT_EQ(S_OK, device->CreateTexture2D(&depthDesc, nullptr, msDepth.Put()));
    ASSERT_EQ(S_OK, device->CreateDepthStencilView(msDepth.Get(), nullptr, msDepthView.Put()));
    D3D11_TEXTURE2D_DESC resolvedDesc =
        TargetDesc(DXGI_FORMAT_R8G8B8A8_UNORM, 1, D3D11_BIND_RENDER_TARGET);
    ASSERT_EQ(S_OK, device->CreateTexture2D(&resolvedDesc, nullptr, resolved.Put()));
    Bind();
    ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  }
  void TearDown() override {
    msTargetView.Reset();
    msTarget.Reset();
    msDepthView.Reset();
    msDepth.Reset();
    resolved.Reset();
    D3D11Test::TearDown();
  }

  // The 4x colour target in format, its view in viewFormat (its own when
  // null).
  void MakeTarget(DXGI_FORMAT format, const DXGI_FORMAT* viewFormat) {
    msTargetView.Reset();
    msTarget.Reset();
    D3D11_TEXTURE2D_DESC desc = TargetDesc(format, Samples, D3D11_BIND_RENDER_TARGET);
    ASSERT_EQ(S_OK, device->CreateTexture2D(&desc, nullptr, msTarget.Put()));
    D3D11_RENDER_TARGET_VIEW_DESC viewDesc = {};
    if (viewFormat != nullptr) {
      viewDesc.Format = *viewFormat;
      viewDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DMS;
    }
    ASSERT_EQ(S_OK,
              device->CreateRenderTargetView(
                  msTarget.Get(), viewFormat != nullptr ? &viewDesc : nullptr, msTargetView.Put()));
  }
  void Bind() {
    ID3D11RenderTargetView* views[] = {msTargetView.Get()};
    context->OMSetRenderTargets(1, views, msDepthView.Get());
  }
  void ClearMultisampled(Color color) {
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    context->ClearRenderTargetView(msTargetView.Get(), rgba);
    context->ClearDepthStencilView(msDepthView.Get(), D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f,
                                   0);
  }
  // A rectangle in pixels (fractions allowed) at depth z, drawn clockwise.
  void DrawPixelRect(float left, float top, float right, float bottom, float z, Color color) {
    auto x = [](float px) { return px / (Width / 2.0f) - 1.0f; };
    auto y = [](float py) { return 1.0f - py / (Height / 2.0f); };
    DrawColorVertices({{x(left), y(bottom), z, color},
                       {x(left), y(top), z, color},
                       {x(right), y(top), z, color},
                       {x(left), y(bottom), z, color},
                       {x(right), y(top), z, color},
                       {x(right), y(bottom), z, color}});
  }
  Image Resolved(CallSite site = CallSite::Here()) {
    context->ResolveSubresource(resolved.Get(), 0, msTarget.Get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM);
    return ReadColors(device.Get(), context.Get(), resolved.Get(), site);
  }

  ComRef<ID3D11Texture2D> msTarget;
  ComRef<ID3D11RenderTargetView> msTargetView;
  ComRef<ID3D11Texture2D> msDepth;
  ComRef<ID3D11DepthStencilView> msDepthView;
  ComRef<ID3D11Texture2D> resolved;
};

// How far from column 16's centre a left edge lies (in sixteenths of a
// pixel), and how many of its four samples the rectangle right of it
// covers.
struct EdgeCase {
  int offset;
  int covered;
  BOOL multisampleEnable;
};

std::ostream& operator<<(std::ostream& out, const EdgeCase& c) {
  return out << "offset " << c.offset << "/16, MultisampleEnable " << c.multisampleEnable;
}

class MultisampledEdge : public Multisampled, public ::testing::WithParamInterface<EdgeCase> {};

// The resolve averages the samples each pixel's coverage wrote. Triangles
// are multisampled whatever MultisampleEnable says, which at feature level
// 10.1 and up chooses only how lines are drawn.
TEST_P(MultisampledEdge, CoversTheSamplesOnItsSide) {
  const EdgeCase& c = GetParam();
  D3D11_RASTERIZER_DESC desc = {};
  rasterizerState->GetDesc(&desc);
  desc.MultisampleEnable = c.multisampleEnable;
  ComRef<ID3D11RasterizerState> state;
  ASSERT_EQ(S_OK, device->CreateRasterizerState(&desc, state.Put()));
  context->RSSetState(state.Get());

  ClearMultisampled(Black);
  const float left = 16.5f + c.offset / 16.0f;
  DrawPixelRect(left, 0, Width, Height, 0.5f, White);
  Image image = Resolved();
  ASSERT_FALSE(image.pixels.empty());
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, 16, Height}), Black);
  const float share = c.covered / 4.0f;
  EXPECT_RECT_COLOR(image, (PixelRect{16, 0, 17, Height}), (Color{share, share, share, 1}));
  EXPECT_RECT_COLOR(image, (PixelRect{17, 0, Width, Height}), White);
}

INSTANTIATE_TEST_SUITE_P(Offsets, MultisampledEdge,
                         ::testing::Values(EdgeCase{-8, 4, TRUE}, EdgeCase{-4, 3, TRUE},
                                           EdgeCase{0, 2, TRUE}, EdgeCase{4, 1, TRUE},
                                           EdgeCase{7, 0, TRUE}, EdgeCase{0, 2, FALSE},
                                           EdgeCase{4, 1, FALSE}));

// How lines are drawn on a multisampled target, as the rasterizer's two
// flags choose: aliased lines light whole pixels only; quadrilaterals
// light some pixels in part, and so do alpha-antialiased lines, whose
// coverage goes into alpha (blended here as the source's alpha).
struct LineCase {
  const char* name;
  BOOL multisampleEnable;
  BOOL antialiasedLineEnable;
  bool partial;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) {
  return out << c.name;
}

class MultisampledLine : public Multisampled, public ::testing::WithParamInterface<LineCase> {};

TEST_P(MultisampledLine, IsDrawnByTheAlgorithmTheFlagsChoose) {
  const LineCase& c = GetParam();
  if (!c.partial && WineD3D11AndDxvkDrawNoAliasedLines()) {
    GTEST_SKIP() << "this d3d11 draws multisampled lines here";
  }
  D3D11_RASTERIZER_DESC desc = {};
  rasterizerState->GetDesc(&desc);
  desc.MultisampleEnable = c.multisampleEnable;
  desc.AntialiasedLineEnable = c.antialiasedLineEnable;
  ComRef<ID3D11RasterizerState> state;
  ASSERT_EQ(S_OK, device->CreateRasterizerState(&desc, state.Put()));
  context->RSSetState(state.Get());
  D3D11_BLEND_DESC blendDesc = {};
  D3D11_RENDER_TARGET_BLEND_DESC& target = blendDesc.RenderTarget[0];
  target = {TRUE,
            D3D11_BLEND_SRC_ALPHA,
            D3D11_BLEND_INV_SRC_ALPHA,
            D3D11_BLEND_OP_ADD,
            D3D11_BLEND_ONE,
            D3D11_BLEND_ZERO,
            D3D11_BLEND_OP_ADD,
            D3D11_COLOR_WRITE_ENABLE_ALL};
  ComRef<ID3D11BlendState> blend;
  ASSERT_EQ(S_OK, device->CreateBlendState(&blendDesc, blend.Put()));
  context->OMSetBlendState(blend.Get(), nullptr, D3D11_DEFAULT_SAMPLE_MASK);

  ClearMultisampled(Black);
  // Shallow, so that it crosses pixels at many heights within them.
  DrawColorVertices({{-0.9f, -0.3f, 0.5f, White}, {0.9f, 0.4f, 0.5f, White}},
                    D3D11_PRIMITIVE_TOPOLOGY_LINELIST);
  Image image = Resolved();
  ASSERT_FALSE(image.pixels.empty());
  int whole = 0, part = 0;
  for (const Rgba8& pixel : image.pixels) {
    whole += pixel.r >= 250;
    part += pixel.r > 5 && pixel.r < 250;
  }
  if (c.partial) {
    EXPECT_GT(part, 10) << whole << " whole pixels";
  } else {
    EXPECT_EQ(0, part) << whole << " whole pixels";
    // One pixel a column, give or take the ends.
    EXPECT_NEAR(whole, 0.9 * TargetWidth, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Flags, MultisampledLine,
                         ::testing::Values(LineCase{"aliased", FALSE, FALSE, false},
                                           LineCase{"alpha_antialiased", FALSE, TRUE, true},
                                           LineCase{"quadrilateral", TRUE, FALSE, true},
                                           LineCase{"quadrilateral_antialiased", TRUE, TRUE, true}),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                           return std::string(info.param.name);
                         });

// Depth is tested sample by sample: a far rectangle drawn after a near one
// that covers half of column 16 shows in that column's other half only.
TEST_F(Multisampled, DepthIsTestedForEachSample) {
  ClearMultisampled(Black);
  DrawPixelRect(0, 0, 16.5f, Height, 0.25f, Red);
  DrawPixelRect(0, 0, Width, Height, 0.75f, Green);
  Image image = Resolved();
  ASSERT_FALSE(image.pixels.empty());
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, 16, Height}), Red);
  EXPECT_RECT_COLOR(image, (PixelRect{16, 0, 17, Height}), (Color{0.5f, 0.5f, 0, 1}));
  EXPECT_RECT_COLOR(image, (PixelRect{17, 0, Width, Height}), Green);
}

// The blend state's sample mask keeps draws out of the samples whose bits
// are clear; a clear writes every sample regardless.
TEST_F(Multisampled, TheSampleMaskChoosesTheSamplesWritten) {
  for (UINT mask : {0x0u, 0x1u, 0x5u, 0x7u, 0xfu, 0xffffffffu}) {
    SCOPED_TRACE(testing::Message() << "mask " << std::hex << mask);
    context->OMSetBlendState(nullptr, nullptr, mask);
    ClearMultisampled(Black);
    DrawPixelRect(0, 0, Width, Height, 0.5f, White);
    int bits = 0;
    for (UINT bit = 0; bit < Samples; ++bit) bits += (mask >> bit) & 1;
    const float share = bits / 4.0f;
    Image image = Resolved();
    ASSERT_FALSE(image.pixels.empty());
    EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width, Height}), (Color{share, share, share, 1}));
  }
}

// Alpha to coverage turns the pixel's alpha into the samples it covers:
// none at 0, every one at 1, some in between (how many is the device's).
TEST_F(Multisampled, AlphaToCoverageCoversSamplesByAlpha) {
  D3D11_BLEND_DESC desc = {};
  desc.AlphaToCoverageEnable = TRUE;
  desc.RenderTarget[0].SrcBlend = D3D11_BLEND_ONE;
  desc.RenderTarget[0].DestBlend = D3D11_BLEND_ZERO;
  desc.RenderTarget[0].BlendOp = D3D11_BLEND_OP_ADD;
  desc.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
  desc.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_ZERO;
  desc.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
  desc.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  ComRef<ID3D11BlendState> state;
  ASSERT_EQ(S_OK, device->CreateBlendState(&desc, state.Put()));
  context->OMSetBlendState(state.Get(), nullptr, D3D11_DEFAULT_SAMPLE_MASK);

  ClearMultisampled(Black);
  DrawPixelRect(0, 0, 16, Height, 0.5f, Color{1, 1, 1, 0});
  DrawPixelRect(16, 0, 32, Height, 0.5f, Color{1, 1, 1, 0.5f});
  DrawPixelRect(32, 0, Width, Height, 0.5f, Color{1, 1, 1, 1});
  Image image = Resolved();
  ASSERT_FALSE(image.pixels.empty());
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, 16, Height}), Black);
  EXPECT_RECT_COLOR(image, (PixelRect{32, 0, Width, Height}), White);
  const Rgba8 half = image.At(24, Height / 2);
  EXPECT_GT(half.r, 10);
  EXPECT_LT(half.r, 245);
}

// A typeless texture drawn through a typed view resolves through that
// typed format, into a typed or a typeless texture.
TEST_F(Multisampled, ATypelessTextureResolvesThroughATypedFormat) {
  const DXGI_FORMAT unorm = DXGI_FORMAT_R8G8B8A8_UNORM;
  ASSERT_NO_FATAL_FAILURE(MakeTarget(DXGI_FORMAT_R8G8B8A8_TYPELESS, &unorm));
  Bind();
  ClearMultisampled(Black);
  DrawPixelRect(16.5f, 0, Width, Height, 0.5f, Red);
  Image image = Resolved();
  ASSERT_FALSE(image.pixels.empty());
  EXPECT_RECT_COLOR(image, (PixelRect{16, 0, 17, Height}), (Color{0.5f, 0, 0, 1}));
  EXPECT_RECT_COLOR(image, (PixelRect{17, 0, Width, Height}), Red);

  D3D11_TEXTURE2D_DESC typelessDesc =
      TargetDesc(DXGI_FORMAT_R8G8B8A8_TYPELESS, 1, D3D11_BIND_RENDER_TARGET);
  ComRef<ID3D11Texture2D> typeless;
  ASSERT_EQ(S_OK, device->CreateTexture2D(&typelessDesc, nullptr, typeless.Put()));
  context->ResolveSubresource(typeless.Get(), 0, msTarget.Get(), 0, unorm);
  // Copied into a typed texture of its family to be read.
  context->CopyResource(resolved.Get(), typeless.Get());
  image = ReadColors(device.Get(), context.Get(), resolved.Get());
  ASSERT_FALSE(image.pixels.empty());
  EXPECT_RECT_COLOR(image, (PixelRect{16, 0, 17, Height}), (Color{0.5f, 0, 0, 1}));
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, 16, Height}), Black);
}

// A resolve that breaks a rule does nothing: the destination keeps what a
// clear put there.
TEST_F(Multisampled, AResolveThatBreaksARuleLeavesTheDestination) {
  if (WineD3D11AndDxvkResolveWhatTheyAreGiven()) {
    GTEST_SKIP() << "this d3d11 resolves what Direct3D drops";
  }
  ClearMultisampled(Red);
  D3D11_TEXTURE2D_DESC otherSize =
      TargetDesc(DXGI_FORMAT_R8G8B8A8_UNORM, 1, D3D11_BIND_RENDER_TARGET);
  otherSize.Width = Width / 2;
  ComRef<ID3D11Texture2D> small;
  ASSERT_EQ(S_OK, device->CreateTexture2D(&otherSize, nullptr, small.Put()));
  struct Case {
    const char* name;
    ID3D11Resource* destination;
    ID3D11Resource* source;
    UINT sourceSubresource;
    DXGI_FORMAT format;
  };
  const Case cases[] = {
      {"another format", resolved.Get(), msTarget.Get(), 0, DXGI_FORMAT_B8G8R8A8_UNORM},
      {"a typeless format", resolved.Get(), msTarget.Get(), 0, DXGI_FORMAT_R8G8B8A8_TYPELESS},
      {"a single-sampled source", resolved.Get(), renderTarget.Get(), 0,
       DXGI_FORMAT_R8G8B8A8_UNORM},
      {"another size", small.Get(), msTarget.Get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComRef<ID3D11RenderTargetView> view;
    ASSERT_EQ(S_OK, device->CreateRenderTargetView(c.destination, nullptr, view.Put()));
    const float blue[4] = {0, 0, 1, 1};
    context->ClearRenderTargetView(view.Get(), blue);
    context->ResolveSubresource(c.destination, 0, c.source, c.sourceSubresource, c.format);
    Image image =
        ReadColors(device.Get(), context.Get(), static_cast<ID3D11Texture2D*>(c.destination));
    ASSERT_FALSE(image.pixels.empty());
    EXPECT_PIXEL_COLOR(image, 0, 0, (Color{0, 0, 1, 1}));
  }
}

// Each slice of a multisampled array is a target of its own, and resolves
// from its own subresource into the slice asked for.
TEST_F(Multisampled, SlicesOfAMultisampledArrayResolveOneByOne) {
  D3D11_TEXTURE2D_DESC desc =
      TargetDesc(DXGI_FORMAT_R8G8B8A8_UNORM, Samples, D3D11_BIND_RENDER_TARGET);
  desc.ArraySize = 2;
  ComRef<ID3D11Texture2D> array;
  ASSERT_EQ(S_OK, device->CreateTexture2D(&desc, nullptr, array.Put()));
  ComRef<ID3D11RenderTargetView> whole;
  ASSERT_EQ(S_OK, device->CreateRenderTargetView(array.Get(), nullptr, whole.Put()));
  D3D11_RENDER_TARGET_VIEW_DESC viewDesc = {};
  whole->GetDesc(&viewDesc);
  EXPECT_EQ(D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY, viewDesc.ViewDimension);
  EXPECT_EQ(2u, viewDesc.Texture2DMSArray.ArraySize);

  const Color colors[2] = {Red, Green};
  for (UINT slice = 0; slice < 2; ++slice) {
    viewDesc.Texture2DMSArray.FirstArraySlice = slice;
    viewDesc.Texture2DMSArray.ArraySize = 1;
    ComRef<ID3D11RenderTargetView> view;
    ASSERT_EQ(S_OK, device->CreateRenderTargetView(array.Get(), &viewDesc, view.Put()));
    ID3D11RenderTargetView* views[] = {view.Get()};
    context->OMSetRenderTargets(1, views, msDepthView.Get());
    const float black[4] = {0, 0, 0, 1};
    context->ClearRenderTargetView(view.Get(), black);
    context->ClearDepthStencilView(msDepthView.Get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
    // Slice 0 is covered right of column 16's centre, slice 1 left of it.
    if (slice == 0) {
      DrawPixelRect(16.5f, 0, Width, Height, 0.5f, colors[slice]);
    } else {
      DrawPixelRect(0, 0, 16.5f, Height, 0.5f, colors[slice]);
    }
  }
  desc.SampleDesc.Count = 1;
  ComRef<ID3D11Texture2D> single;
  ASSERT_EQ(S_OK, device->CreateTexture2D(&desc, nullptr, single.Put()));
  if (WineD3D11ResolvesOneSliceOfAnArray()) {
    GTEST_SKIP() << "Wine's own d3d11 resolves one slice of an array whatever is named";
  }
  // Crossed: slice 1 into slice 0 and slice 0 into slice 1.
  context->ResolveSubresource(single.Get(), 0, array.Get(), 1, DXGI_FORMAT_R8G8B8A8_UNORM);
  context->ResolveSubresource(single.Get(), 1, array.Get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM);
  for (UINT slice = 0; slice < 2; ++slice) {
    SCOPED_TRACE(testing::Message() << "slice " << slice);
    context->CopySubresourceRegion(resolved.Get(), 0, 0, 0, 0, single.Get(), slice, nullptr);
    Image image = ReadColors(device.Get(), context.Get(), resolved.Get());
    ASSERT_FALSE(image.pixels.empty());
    const Color drawn = colors[1 - slice];
    const Color half = {drawn.r / 2, drawn.g / 2, 0, 1};
    EXPECT_RECT_COLOR(image, (PixelRect{16, 0, 17, Height}), half);
    EXPECT_RECT_COLOR(image, (PixelRect{0, 0, 16, Height}), slice == 0 ? drawn : Black);
    EXPECT_RECT_COLOR(image, (PixelRect{17, 0, Width, Height}), slice == 0 ? Black : drawn);
  }
}

// A multisampled texture copies whole into another of the same count.
TEST_F(Multisampled, CopyResourceCopiesEverySample) {
  ClearMultisampled(Black);
  DrawPixelRect(16.5f, 0, Width, Height, 0.5f, Green);
  D3D11_TEXTURE2D_DESC desc = {};
  msTarget->GetDesc(&desc);
  ComRef<ID3D11Texture2D> copy;
  ASSERT_EQ(S_OK, device->CreateTexture2D(&desc, nullptr, copy.Put()));
  context->CopyResource(copy.Get(), msTarget.Get());
  context->ResolveSubresource(resolved.Get(), 0, copy.Get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM);
  Image image = ReadColors(device.Get(), context.Get(), resolved.Get());
  ASSERT_FALSE(image.pixels.empty());
  EXPECT_RECT_COLOR(image, (PixelRect{16, 0, 17, Height}), (Color{0, 0.5f, 0, 1}));
  EXPECT_RECT_COLOR(image, (PixelRect{17, 0, Width, Height}), Green);
}

}  // namespace
