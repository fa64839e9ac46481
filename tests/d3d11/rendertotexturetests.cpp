// Textures drawn into and then read: a resource bound for output is taken
// off the shader stages and cannot be bound to them while it is an output,
// as the Direct3D runtime does; render-to-texture within one frame.

#include <ostream>
#include <vector>

#include "d3d11implementation.h"
#include "texturefixture.h"

namespace {

constexpr Color Blue() {
  return Color{0, 0, 1, 1};
}

// A texture of the target's size that is both a render target and a shader
// resource, with both views.
class RenderToTexture : public TexturedTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TexturedTest::SetUp());
    D3D11_TEXTURE2D_DESC desc = {};
    renderTarget->GetDesc(&desc);
    desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    ASSERT_TRUE(Succeeded(device->CreateTexture2D(&desc, nullptr, texture.Put())));
    ASSERT_TRUE(
        Succeeded(device->CreateRenderTargetView(texture.Get(), nullptr, textureTarget.Put())));
    ASSERT_TRUE(
        Succeeded(device->CreateShaderResourceView(texture.Get(), nullptr, textureView.Put())));
    ASSERT_NO_FATAL_FAILURE(
        MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP, sampler));
    ID3D11SamplerState* samplers[] = {sampler.Get()};
    context->PSSetSamplers(0, 1, samplers);
  }
  void TearDown() override {
    sampler.Reset();
    textureView.Reset();
    textureTarget.Reset();
    texture.Reset();
    TexturedTest::TearDown();
  }

  void Target(ID3D11RenderTargetView* view) { context->OMSetRenderTargets(1, &view, nullptr); }
  void Read(ID3D11ShaderResourceView* view) { context->PSSetShaderResources(0, 1, &view); }
  // What pixel slot 0 holds (the fixture holds the view too).
  ID3D11ShaderResourceView* BoundView() {
    ID3D11ShaderResourceView* bound = nullptr;
    context->PSGetShaderResources(0, 1, &bound);
    if (bound != nullptr) bound->Release();
    return bound;
  }
  void ClearView(ID3D11RenderTargetView* view, Color color) {
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    context->ClearRenderTargetView(view, rgba);
  }

  ComRef<ID3D11Texture2D> texture;
  ComRef<ID3D11RenderTargetView> textureTarget;
  ComRef<ID3D11ShaderResourceView> textureView;
  ComRef<ID3D11SamplerState> sampler;
};

TEST_F(RenderToTexture, BindingAResourceAsATargetUnbindsItFromTheShaderStages) {
  Read(textureView.Get());
  ID3D11ShaderResourceView* vertexViews[] = {textureView.Get()};
  context->VSSetShaderResources(3, 1, vertexViews);
  ASSERT_EQ(textureView.Get(), BoundView());
  Target(textureTarget.Get());
  EXPECT_FALSE(BoundView());
  ComRef<ID3D11ShaderResourceView> vertexBound;
  context->VSGetShaderResources(3, 1, vertexBound.Put());
  EXPECT_FALSE(vertexBound);
}

TEST_F(RenderToTexture, AViewOfATargetIsNotBoundForReading) {
  Target(textureTarget.Get());
  Read(textureView.Get());
  EXPECT_FALSE(BoundView());
  // Once the target is another, the view binds.
  Target(renderTargetView.Get());
  Read(textureView.Get());
  EXPECT_EQ(textureView.Get(), BoundView());
}

// Drawn into, then read, then drawn into and read again, all before the
// frame is read back.
TEST_F(RenderToTexture, WhatIsDrawnIntoATextureIsWhatTheNextDrawsRead) {
  pixelShader->AddRef();
  ComRef<ID3D11PixelShader> textured(pixelShader.Get());
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  auto drawGreenLeftHalf = [&] {
    context->VSSetShader(vertexShader.Get(), nullptr, 0);
    context->PSSetShader(pixelShader.Get(), nullptr, 0);
    context->IASetInputLayout(layout.Get());
    DrawColorVertices({{-1, -1, 0.5f, Green},
                       {-1, 1, 0.5f, Green},
                       {0, 1, 0.5f, Green},
                       {-1, -1, 0.5f, Green},
                       {0, 1, 0.5f, Green},
                       {0, -1, 0.5f, Green}});
  };
  auto drawTexture = [&](NdcRect rect) {
    context->VSSetShader(texturedVertexShader.Get(), nullptr, 0);
    context->PSSetShader(textured.Get(), nullptr, 0);
    context->IASetInputLayout(texturedLayout.Get());
    DrawQuad(rect);
  };

  // The texture: green on its left half, red on its right.
  Target(textureTarget.Get());
  ClearView(textureTarget.Get(), Red);
  ASSERT_NO_FATAL_FAILURE(drawGreenLeftHalf());
  // Read over the target's top half.
  Target(renderTargetView.Get());
  Clear(Black);
  Read(textureView.Get());
  ASSERT_NO_FATAL_FAILURE(drawTexture({-1, 0, 1, 1}));
  // Drawn into again (which takes it off the pixel stage): blue all over.
  Target(textureTarget.Get());
  ClearView(textureTarget.Get(), Blue());
  // Read over the bottom half.
  Target(renderTargetView.Get());
  Read(textureView.Get());
  ASSERT_NO_FATAL_FAILURE(drawTexture({-1, -1, 1, 0}));

  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2, Height / 2}), Green);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height / 2}), Red);
  EXPECT_RECT_COLOR(image, (PixelRect{0, Height / 2, Width, Height}), Blue());
  // The texture itself holds the last clear.
  EXPECT_RECT_COLOR(ReadColors(device.Get(), context.Get(), texture.Get()),
                    (PixelRect{0, 0, Width, Height}), Blue());
}

// A draw that reads a texture and a draw into it alternate in one frame,
// each time through the views' rebinding.
TEST_F(RenderToTexture, ATextureAlternatesBetweenTargetAndSourceInOneFrame) {
  Clear(Black);
  ClearView(textureTarget.Get(), Yellow);
  const float w = 2.0f / 4;
  const Color colors[4] = {Red, Green, White, Yellow};
  for (int i = 0; i < 4; ++i) {
    Target(textureTarget.Get());
    ClearView(textureTarget.Get(), colors[i]);
    Target(renderTargetView.Get());
    Read(textureView.Get());
    ASSERT_NO_FATAL_FAILURE(DrawQuad({-1 + i * w, -1, -1 + (i + 1) * w, 1}));
  }
  Image image = ReadBack();
  for (UINT i = 0; i < 4; ++i) {
    SCOPED_TRACE("column " + std::to_string(i));
    EXPECT_RECT_COLOR(image, (PixelRect{i * Width / 4, 0, (i + 1) * Width / 4, Height}), colors[i]);
  }
}

struct ShadowCase {
  const char* name;
  DXGI_FORMAT texture;  // typeless
  DXGI_FORMAT depth;    // the depth-stencil view's
  DXGI_FORMAT read;     // the shader resource view's
};

void PrintTo(const ShadowCase& c, std::ostream* out) {
  *out << c.name;
}

class ShadowMap : public TexturedTest, public ::testing::WithParamInterface<ShadowCase> {};

// A quad at depth 0.5 drawn into a depth texture, then read through a
// comparison sampler with references from 0 at the left to 1 at the right:
// LESS passes where the reference is nearer.
TEST_P(ShadowMap, ADepthTextureDrawnIntoIsComparedThroughASampler) {
  if (WineCompilerRefusesComparisonSampling()) {
    GTEST_SKIP() << "Wine's HLSL compiler refuses comparison sampling";
  }
  const ShadowCase& c = GetParam();
  D3D11_TEXTURE2D_DESC desc = viewerframe::DepthBufferDesc(16, 16);
  desc.Format = c.texture;
  desc.BindFlags = D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE;
  ComRef<ID3D11Texture2D> shadow;
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&desc, nullptr, shadow.Put())));
  D3D11_DEPTH_STENCIL_VIEW_DESC dsvDesc = {};
  dsvDesc.Format = c.depth;
  dsvDesc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
  ComRef<ID3D11DepthStencilView> shadowDepth;
  ASSERT_TRUE(Succeeded(device->CreateDepthStencilView(shadow.Get(), &dsvDesc, shadowDepth.Put())));
  D3D11_SHADER_RESOURCE_VIEW_DESC srvDesc = {};
  srvDesc.Format = c.read;
  srvDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  srvDesc.Texture2D = {0, 1};
  ComRef<ID3D11ShaderResourceView> shadowView;
  ASSERT_TRUE(
      Succeeded(device->CreateShaderResourceView(shadow.Get(), &srvDesc, shadowView.Put())));
  D3D11_SAMPLER_DESC samplerDesc = {};
  samplerDesc.Filter = D3D11_FILTER_COMPARISON_MIN_MAG_MIP_POINT;
  samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
  samplerDesc.ComparisonFunc = D3D11_COMPARISON_LESS;
  samplerDesc.MaxLOD = D3D11_FLOAT32_MAX;
  ComRef<ID3D11SamplerState> compare;
  ASSERT_TRUE(Succeeded(device->CreateSamplerState(&samplerDesc, compare.Put())));

  // The depth pass: no colour target, with the colour program's pixel
  // shader still bound (its colour goes nowhere).
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  context->OMSetRenderTargets(0, nullptr, shadowDepth.Get());
  D3D11_VIEWPORT small = viewerframe::Viewport(16, 16);
  context->RSSetViewports(1, &small);
  context->ClearDepthStencilView(shadowDepth.Get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices({{-1, -1, 0.5f, Red},
                                             {-1, 1, 0.5f, Red},
                                             {1, 1, 0.5f, Red},
                                             {-1, -1, 0.5f, Red},
                                             {1, 1, 0.5f, Red},
                                             {1, -1, 0.5f, Red}}));

  // The comparing pass.
  ID3D11RenderTargetView* views[] = {renderTargetView.Get()};
  context->OMSetRenderTargets(1, views, nullptr);
  D3D11_VIEWPORT whole = viewerframe::Viewport(Width, Height);
  context->RSSetViewports(1, &whole);
  context->VSSetShader(texturedVertexShader.Get(), nullptr, 0);
  context->IASetInputLayout(texturedLayout.Get());
  ASSERT_NO_FATAL_FAILURE(UsePixelProgram(L"shadow.ps", "ShadowPixelShader"));
  ID3D11ShaderResourceView* read[] = {shadowView.Get()};
  ID3D11SamplerState* samplers[] = {compare.Get()};
  context->PSSetShaderResources(0, 1, read);
  context->PSSetSamplers(0, 1, samplers);
  Clear(Yellow);
  ASSERT_NO_FATAL_FAILURE(DrawQuad({-1, -1, 1, 1}));
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2 - 2, Height}), White);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2 + 2, 0, Width, Height}), Black);
}

INSTANTIATE_TEST_SUITE_P(
    D3D11, ShadowMap,
    ::testing::Values(ShadowCase{"D24S8", DXGI_FORMAT_R24G8_TYPELESS, DXGI_FORMAT_D24_UNORM_S8_UINT,
                                 DXGI_FORMAT_R24_UNORM_X8_TYPELESS},
                      ShadowCase{"D32", DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_D32_FLOAT,
                                 DXGI_FORMAT_R32_FLOAT}),
    [](const ::testing::TestParamInfo<ShadowCase>& info) { return info.param.name; });

}  // namespace
