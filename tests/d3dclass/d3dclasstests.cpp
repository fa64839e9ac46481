/*
 * Initialises a Direct3D object on the fixture's window, then compares its device, bound views,
 * states, matrices and pixels with expected descriptions or with values worked out here.
 * ReadBoundOutput goes from the views bound on the context to the textures behind them, which the
 * size, format and pixel checks then read. Colours are judged by AllPixels, depth and stencil
 * through a staging copy in AllDepthStencil. Each test initialises the object first, and those
 * that do so in a loop call Shutdown before each attempt.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>
#ifndef _WIN32
#include <platformtest/displayseam.h>
#endif

#include "comref.h"
#include "d3dclassfixture.h"
#include "pixelcheck.h"
#include "viewerframestate.h"
#include "d3d11implementation.h"

// What the Direct3D object builds and binds, read back through Direct3D
// itself, and the frames it begins and ends. These run on both builds.
namespace {

void ExpectMatrix(const D3DXMATRIX& actual, const float (&expected)[16]) {
  for (int i = 0; i < 16; i++) {
    // Element i is row i / 4, column i % 4, so element 11 is m[2][3] and the expected arrays read
    // row by row.
    EXPECT_FLOAT_EQ(actual.m[i / 4][i % 4], expected[i]) << "element " << i;
  }
}

// What is bound as the output, with the textures behind the views.
struct BoundOutput {
  ComRef<ID3D11RenderTargetView> renderTarget;
  ComRef<ID3D11DepthStencilView> depthStencil;
  ComRef<ID3D11Texture2D> backBuffer;
  ComRef<ID3D11Texture2D> depthBuffer;
};

// Returns nothing because the ASSERT macros need a void function. They leave only this function,
// so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
void ReadBoundOutput(ID3D11DeviceContext* context, BoundOutput& bound) {
  context->OMGetRenderTargets(1, bound.renderTarget.Put(), bound.depthStencil.Put());
  ASSERT_TRUE(bound.renderTarget);
  ASSERT_TRUE(bound.depthStencil);
  ID3D11Resource* resource = nullptr;
  bound.renderTarget->GetResource(&resource);
  ASSERT_NE(resource, nullptr);
  resource->QueryInterface(__uuidof(ID3D11Texture2D),
                           reinterpret_cast<void**>(bound.backBuffer.Put()));
  // GetResource and QueryInterface each added a reference; bound keeps the texture's and this
  // gives back the other.
  resource->Release();
  bound.depthStencil->GetResource(&resource);
  ASSERT_NE(resource, nullptr);
  resource->QueryInterface(__uuidof(ID3D11Texture2D),
                           reinterpret_cast<void**>(bound.depthBuffer.Put()));
  resource->Release();
  ASSERT_TRUE(bound.backBuffer);
  ASSERT_TRUE(bound.depthBuffer);
}

TEST_F(D3DClassTest, BuildsAndBindsTheFrameState) {
  ASSERT_TRUE(InitializeAt(800, 600));
  EXPECT_TRUE(platformtest::CapturedTraces().empty());
  EXPECT_TRUE(platformtest::CapturedMessageBoxes().empty());

  ID3D11Device* device = direct3D.GetDevice();
  ID3D11DeviceContext* context = direct3D.GetDeviceContext();
  ASSERT_NE(device, nullptr);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(device->GetFeatureLevel(), D3D_FEATURE_LEVEL_11_0);
  if (!WineD3D11KeepsNoCreationFlags()) {
    EXPECT_NE(device->GetCreationFlags() & D3D11_CREATE_DEVICE_DEBUG, 0u);
  }

  BoundOutput bound;
  ASSERT_NO_FATAL_FAILURE(ReadBoundOutput(context, bound));
  D3D11_TEXTURE2D_DESC texture;
  bound.backBuffer->GetDesc(&texture);
  EXPECT_EQ(texture.Width, 800u);
  EXPECT_EQ(texture.Height, 600u);
  EXPECT_EQ(texture.Format, viewerframe::BackBufferFormat);

  bound.depthBuffer->GetDesc(&texture);
  EXPECT_TRUE(SameDesc(texture, viewerframe::DepthBufferDesc(800, 600)));

  D3D11_DEPTH_STENCIL_VIEW_DESC view;
  bound.depthStencil->GetDesc(&view);
  EXPECT_TRUE(SameDesc(view, viewerframe::DepthStencilViewDesc()));

  ComRef<ID3D11DepthStencilState> depthState;
  UINT stencilRef = 0;
  context->OMGetDepthStencilState(depthState.Put(), &stencilRef);
  ASSERT_TRUE(depthState);
  EXPECT_EQ(stencilRef, viewerframe::StencilReference);
  D3D11_DEPTH_STENCIL_DESC depth;
  depthState->GetDesc(&depth);
  EXPECT_TRUE(SameDesc(depth, viewerframe::DepthStencilDesc()));

  ComRef<ID3D11RasterizerState> rasterizerState;
  context->RSGetState(rasterizerState.Put());
  ASSERT_TRUE(rasterizerState);
  D3D11_RASTERIZER_DESC raster;
  rasterizerState->GetDesc(&raster);
  EXPECT_TRUE(SameDesc(raster, viewerframe::RasterizerDesc()));

  // Room for two, so a second bound viewport would show: the call puts the number bound back here,
  // which must be 1.
  UINT viewports = 2;
  D3D11_VIEWPORT viewport[2] = {};
  context->RSGetViewports(&viewports, viewport);
  ASSERT_EQ(viewports, 1u);
  EXPECT_TRUE(SameDesc(viewport[0], viewerframe::Viewport(800, 600)));
}

struct MatrixCase {
  int width, height;     // as passed
  // A size of 0 counts as 1, so 1024 by 0 is expected as 1024 by 1, with an aspect of 1024 instead
  // of a division by zero.
  float aspect;          // of the clamped size
  float orthoW, orthoH;  // the clamped size
};

TEST_F(D3DClassTest, MatricesFollowTheClampedSize) {
  const MatrixCase cases[] = {
      {800, 600, 800.0f / 600.0f, 800, 600},
      {0, 0, 1.0f, 1, 1},
      {1024, 0, 1024.0f, 1024, 1},
  };
  const float nearPlane = 0.1f;
  const float farPlane = 1000.0f;
  for (const MatrixCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    direct3D.Shutdown();
    ASSERT_TRUE(InitializeAt(c.width, c.height));
    // The cotangent of half a 45 degree field of view, about 2.414. At 800 by 600 it is divided by
    // 4/3, which makes the first element about 1.811.
    const float yScale = 1.0f / std::tan(0.7853982f / 2.0f);
    // With the planes at 0.1 and 1000 this is about 1.0001. View depth z becomes (z - 0.1) *
    // depth, divided by z through the 1 in element 11, so the near plane lands on 0 and the far
    // plane on 1.
    const float depth = farPlane / (farPlane - nearPlane);
    const float perspective[16] = {
        yScale / c.aspect, 0, 0, 0, 0, yScale, 0, 0, 0, 0, depth, 1, 0, 0, -nearPlane * depth, 0};
    // An 800 wide view scales x by 2 / 800 = 0.0025, so its edges at -400 and 400 land on -1 and
    // 1. Depth runs linearly from 0 at the near plane to 1 at the far one.
    const float ortho[16] = {2.0f / c.orthoW,
                             0,
                             0,
                             0,
                             0,
                             2.0f / c.orthoH,
                             0,
                             0,
                             0,
                             0,
                             1.0f / (farPlane - nearPlane),
                             0,
                             0,
                             0,
                             nearPlane / (nearPlane - farPlane),
                             1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Every accessor copies all sixteen floats over whatever was there.
    D3DXMATRIX matrix;
    // Bytes of 0x7F make a float near 3.4e38, which no expected element equals, so one left
    // unwritten fails the comparison.
    std::memset(&matrix, 0x7F, sizeof matrix);
    direct3D.GetProjectionMatrix(matrix);
    ExpectMatrix(matrix, perspective);
    std::memset(&matrix, 0x7F, sizeof matrix);
    direct3D.GetOrthoMatrix(matrix);
    ExpectMatrix(matrix, ortho);
    std::memset(&matrix, 0x7F, sizeof matrix);
    direct3D.GetWorldMatrix(matrix);
    ExpectMatrix(matrix, identity);

    UINT viewports = 1;
    D3D11_VIEWPORT viewport = {};
    direct3D.GetDeviceContext()->RSGetViewports(&viewports, &viewport);
    EXPECT_EQ(viewport.Width, c.orthoW);
    EXPECT_EQ(viewport.Height, c.orthoH);
    BoundOutput bound;
    ASSERT_NO_FATAL_FAILURE(ReadBoundOutput(direct3D.GetDeviceContext(), bound));
    D3D11_TEXTURE2D_DESC texture;
    bound.depthBuffer->GetDesc(&texture);
    EXPECT_EQ(texture.Width, static_cast<UINT>(c.orthoW));
    EXPECT_EQ(texture.Height, static_cast<UINT>(c.orthoH));
    bound.backBuffer->GetDesc(&texture);
    EXPECT_EQ(texture.Width, static_cast<UINT>(c.orthoW));
    EXPECT_EQ(texture.Height, static_cast<UINT>(c.orthoH));
  }
}

// Whether every pixel of image is colour, within one step.
bool AllPixels(const Image& image, Rgba8 colour) {
  for (const Rgba8& pixel : image.pixels) {
    // One step of slack, because 0.5 * 255 is 127.5 and may be stored as 127 or 128.
    if (std::abs(pixel.r - colour.r) > 1 || std::abs(pixel.g - colour.g) > 1 ||
        std::abs(pixel.b - colour.b) > 1 || std::abs(pixel.a - colour.a) > 1) {
      return false;
    }
  }
  // An image with no pixels would pass the loop untested, so it counts as a failure.
  return !image.pixels.empty();
}

// Every texel of a DXGI_FORMAT_D24_UNORM_S8_UINT texture as (depth in 24-bit
// units, stencil) through a staging copy; false when a call fails.
bool AllDepthStencil(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Texture2D* texture,
                     std::uint32_t depth, std::uint8_t stencil) {
  D3D11_TEXTURE2D_DESC desc;
  texture->GetDesc(&desc);
  // The size and format stay, since CopyResource needs them to match. A staging texture can be
  // mapped for reading but may have no bind flags, so those are cleared.
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  ComRef<ID3D11Texture2D> staging;
  D3D11_MAPPED_SUBRESOURCE mapped;
  if (FAILED(device->CreateTexture2D(&desc, nullptr, staging.Put()))) {
    return false;
  }
  context->CopyResource(staging.Get(), texture);
  if (FAILED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped))) {
    return false;
  }
  // The depth is in the low 24 bits and the stencil in the high 8, except
  // in Wine's own d3d11.
  const std::uint32_t expected = WineD3D11MapsD24S8DepthHigh()
                                     ? (depth << 8) | stencil
                                     : (std::uint32_t(stencil) << 24) | depth;
  bool all = true;
  for (UINT y = 0; y < desc.Height && all; ++y) {
    for (UINT x = 0; x < desc.Width && all; ++x) {
      std::uint32_t texel;
      // Rows start RowPitch bytes apart, which may be more than Width * 4, so the offset cannot be
      // worked out from the width.
      std::memcpy(&texel,
                  static_cast<const std::uint8_t*>(mapped.pData) + y * mapped.RowPitch + x * 4, 4);
      // Depth 0x400000 with stencil 7 is 0x07400000, or 0x40000007 where the depth is high. The
      // first mismatch ends both loops through their conditions, not a return, so Unmap still
      // runs.
      all = texel == expected;
    }
  }
  context->Unmap(staging.Get(), 0);
  return all;
}

TEST_F(D3DClassTest, BeginSceneClearsTheBackBufferAndTheDepthButNotTheStencil) {
  ASSERT_TRUE(InitializeAt(320, 200));
  BoundOutput bound;
  ASSERT_NO_FATAL_FAILURE(ReadBoundOutput(direct3D.GetDeviceContext(), bound));
  ID3D11Device* device = direct3D.GetDevice();
  ID3D11DeviceContext* context = direct3D.GetDeviceContext();
  // What an earlier frame could have left: a nearer depth, and a stencil
  // its depth failures counted up.
  context->ClearDepthStencilView(bound.depthStencil.Get(), D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL,
                                 0.25f, 7);
  // 0.25 of 0xFFFFFF is 4194303.75, which rounds to 0x400000. Checking it first shows that this
  // depth and the 7 were really there for BeginScene to clear or keep.
  ASSERT_TRUE(AllDepthStencil(device, context, bound.depthBuffer.Get(), 0x400000, 7))
      << "the test's own clear";

  direct3D.BeginScene(0.0f, 0.0f, 0.5f, 1.0f);
  Image image = ReadColors(device, context, bound.backBuffer.Get());
  EXPECT_EQ(image.width, 320u);
  EXPECT_EQ(image.height, 200u);
  EXPECT_TRUE(AllPixels(image, {0, 0, 128, 255}));
  // The depth is back at 1.0, all 24 bits set, and the stencil is still 7. The next line shows
  // that the check does see the stencil, since 0 must not match.
  EXPECT_TRUE(AllDepthStencil(device, context, bound.depthBuffer.Get(), 0xFFFFFF, 7));
  EXPECT_FALSE(AllDepthStencil(device, context, bound.depthBuffer.Get(), 0xFFFFFF, 0));

  // A frame of another colour must not pass for the viewer's blue.
  direct3D.BeginScene(0.5f, 0.0f, 0.0f, 1.0f);
  image = ReadColors(direct3D.GetDevice(), direct3D.GetDeviceContext(), bound.backBuffer.Get());
  EXPECT_TRUE(AllPixels(image, {128, 0, 0, 255}));
  EXPECT_FALSE(AllPixels(image, {0, 0, 128, 255}));
  direct3D.EndScene();
}

#ifndef _WIN32
TEST_F(D3DClassTest, EndScenePresentsTheFrameInStepWithVsync) {
  for (bool vsync : {true, false}) {
    SCOPED_TRACE(vsync ? "vsync" : "no vsync");
    direct3D.Shutdown();
    ASSERT_TRUE(InitializeAt(160, 120, vsync));
    direct3D.BeginScene(0.0f, 0.0f, 0.5f, 1.0f);
    direct3D.EndScene();
    platformtest::PresentedFrame frame;
    ASSERT_TRUE(platformtest::LastPresentedFrame(window, &frame));
    EXPECT_EQ(frame.width, 160u);
    EXPECT_EQ(frame.height, 120u);
    // An interval of 1 waits for one vertical blank and 0 presents at once.
    EXPECT_EQ(frame.syncInterval, vsync ? 1u : 0u);
    Image image;
    image.width = frame.width;
    image.height = frame.height;
    image.pixels.resize(frame.pixels.size());
    std::memcpy(image.pixels.data(), frame.pixels.data(), frame.pixels.size() * 4);
    EXPECT_TRUE(AllPixels(image, {0, 0, 128, 255}));
  }
}
#endif

TEST_F(D3DClassTest, ShutdownReleasesEverythingOnceAndTwiceIsHarmless) {
  ASSERT_TRUE(InitializeAt(800, 600));
  direct3D.BeginScene(0.0f, 0.0f, 0.5f, 1.0f);
  direct3D.EndScene();
  // A reference of the test's own outlives the object's: once the object has
  // let go of everything, the device holds nothing that holds it.
  ID3D11Device* device = direct3D.GetDevice();
  // Direct3D objects hold a reference to the device that made them, so a view or state left behind
  // would keep the count above zero. Without this reference the pointer could not be used after
  // Shutdown.
  device->AddRef();
  direct3D.Shutdown();
  EXPECT_EQ(direct3D.GetDevice(), nullptr);
  EXPECT_EQ(direct3D.GetDeviceContext(), nullptr);
  EXPECT_EQ(device->Release(), 0u);
  direct3D.Shutdown();
  EXPECT_EQ(direct3D.GetDevice(), nullptr);
  EXPECT_TRUE(platformtest::CapturedTraces().empty());
}

TEST_F(D3DClassTest, ReportsTheAdapter) {
  ASSERT_TRUE(InitializeAt(800, 600));
  char name[128];
  // Filled without a terminator, so the one found later was written by the call. It is looked for
  // within the 128 bytes before strlen, which could otherwise run past the end. The -1 below
  // likewise fails its check if it is never overwritten.
  std::memset(name, 'x', sizeof name);
  int memory = -1;
  direct3D.GetVideoCardInfo(name, memory);
  ASSERT_NE(std::memchr(name, '\0', sizeof name), nullptr);
  EXPECT_GT(std::strlen(name), 0u);
  EXPECT_GE(memory, 0);
#ifndef _WIN32
  EXPECT_STREQ(name, "Virtual adapter");
  EXPECT_EQ(memory, 256);
#endif
}

}  // namespace
