// One frame of the kind a program written after the viewer draws, checked
// pixel by pixel against the picture worked out here: a mip-mapped texture
// (one region of it updated with UpdateSubresource) minified through a
// linear sampler, a scene rendered into a texture and sampled, and sprites
// from a dynamic vertex buffer, mapped twice in the frame, blended over
// them. The largest difference of each part is printed ("measured: ...").

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "texturefixture.h"

namespace {

// Colours of whole 8-bit steps, so that the picture has exact values.
struct Texel8 {
  int r, g, b, a;
};

Color ToColor(Texel8 t) {
  return {t.r / 255.0f, t.g / 255.0f, t.b / 255.0f, t.a / 255.0f};
}

// Source-alpha blending of src over dst, in 8-bit steps (each channel,
// alpha too, by the same factors).
Texel8 Over(Texel8 src, Texel8 dst) {
  const double a = src.a / 255.0;
  auto mix = [&](int s, int d) { return int(s * a + d * (1 - a) + 0.5); };
  return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), mix(src.a, dst.a)};
}

// Rectangles in pixels of the 64 x 48 target: left, top included; right,
// bottom excluded.
struct Box {
  UINT left, top, right, bottom;
  bool Holds(UINT x, UINT y) const { return x >= left && x < right && y >= top && y < bottom; }
};

NdcRect Ndc(Box b, UINT width, UINT height) {
  return {2.0f * b.left / width - 1, 1 - 2.0f * b.bottom / height, 2.0f * b.right / width - 1,
          1 - 2.0f * b.top / height};
}

std::vector<ColorVertex> Sprite(Box b, Texel8 color, UINT width, UINT height) {
  const NdcRect r = Ndc(b, width, height);
  const Color c = ToColor(color);
  const float z = 0.5f;
  return {{r.left, r.bottom, z, c}, {r.left, r.top, z, c},  {r.right, r.top, z, c},
          {r.left, r.bottom, z, c}, {r.right, r.top, z, c}, {r.right, r.bottom, z, c}};
}

class TexturedFrame : public TexturedTest {};

TEST_F(TexturedFrame, ShowsThePictureEachStepMakes) {
  // The mip-mapped texture: 256 x 192, four times the target, so that the
  // linear sampler's level of detail is 2. Mips 0 and 1 are magenta; mip 2
  // (64 x 48, the target's size) has four quadrants.
  const Texel8 quadrants[4] = {
      {200, 40, 40, 255}, {40, 200, 40, 255}, {40, 40, 200, 255}, {200, 200, 40, 255}};
  auto quadrant = [&](UINT x, UINT y) {
    return quadrants[(y >= Height / 2) * 2 + (x >= Width / 2)];
  };
  std::vector<std::uint32_t> texels(256 * 192 + 128 * 96, Texel(255, 0, 255));
  for (UINT y = 0; y < Height; ++y) {
    for (UINT x = 0; x < Width; ++x) {
      const Texel8 q = quadrant(x, y);
      texels.push_back(Texel(q.r, q.g, q.b));
    }
  }
  ComRef<ID3D11Texture2D> background;
  ComRef<ID3D11ShaderResourceView> backgroundView;
  ASSERT_NO_FATAL_FAILURE(MakeTexture(256, 192, texels, background, &backgroundView, 3));

  // A region of mip 2 updated: 16 x 8 texels at (8, 8), from rows padded
  // beyond their texels.
  const Box updated{8, 8, 24, 16};
  auto update = [](UINT x, UINT y) { return Texel8{int(x * 10), int(y * 15), 100, 255}; };
  const UINT rowPitch = 16 * 4 + 12;
  std::vector<std::uint8_t> rows(rowPitch * 8, 0xcd);
  for (UINT y = 0; y < 8; ++y) {
    for (UINT x = 0; x < 16; ++x) {
      const Texel8 t = update(updated.left + x, updated.top + y);
      const std::uint32_t packed = Texel(t.r, t.g, t.b);
      std::memcpy(&rows[y * rowPitch + x * 4], &packed, 4);
    }
  }
  const D3D11_BOX box = {updated.left, updated.top, 0, updated.right, updated.bottom, 1};
  context->UpdateSubresource(background.Get(), D3D11CalcSubresource(2, 0, 3), &box, rows.data(),
                             rowPitch, 0);

  // The scene rendered into a 32 x 24 texture: cleared, with a green quad
  // over its left half.
  const UINT sceneWidth = 32, sceneHeight = 24;
  const Texel8 sceneClear{51, 51, 153, 255}, sceneGreen{0, 255, 0, 255};
  D3D11_TEXTURE2D_DESC sceneDesc = {};
  renderTarget->GetDesc(&sceneDesc);
  sceneDesc.Width = sceneWidth;
  sceneDesc.Height = sceneHeight;
  sceneDesc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
  ComRef<ID3D11Texture2D> scene;
  ComRef<ID3D11RenderTargetView> sceneTarget;
  ComRef<ID3D11ShaderResourceView> sceneView;
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&sceneDesc, nullptr, scene.Put())));
  ASSERT_TRUE(Succeeded(device->CreateRenderTargetView(scene.Get(), nullptr, sceneTarget.Put())));
  ASSERT_TRUE(Succeeded(device->CreateShaderResourceView(scene.Get(), nullptr, sceneView.Put())));

  pixelShader->AddRef();
  ComRef<ID3D11PixelShader> textured(pixelShader.Get());
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  ID3D11RenderTargetView* sceneTargets[] = {sceneTarget.Get()};
  context->OMSetRenderTargets(1, sceneTargets, nullptr);
  const D3D11_VIEWPORT sceneViewport = {0, 0, float(sceneWidth), float(sceneHeight), 0, 1};
  context->RSSetViewports(1, &sceneViewport);
  const Color clear = ToColor(sceneClear);
  const float clearRgba[4] = {clear.r, clear.g, clear.b, clear.a};
  context->ClearRenderTargetView(sceneTarget.Get(), clearRgba);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(
      Sprite({0, 0, sceneWidth / 2, sceneHeight}, sceneGreen, sceneWidth, sceneHeight)));

  // The frame: the background through a linear sampler, the scene through
  // a point sampler over the bottom-right quadrant.
  ID3D11RenderTargetView* frame[] = {renderTargetView.Get()};
  context->OMSetRenderTargets(1, frame, nullptr);
  const D3D11_VIEWPORT frameViewport = {0, 0, float(Width), float(Height), 0, 1};
  context->RSSetViewports(1, &frameViewport);
  Clear(Black);
  context->VSSetShader(texturedVertexShader.Get(), nullptr, 0);
  context->PSSetShader(textured.Get(), nullptr, 0);
  context->IASetInputLayout(texturedLayout.Get());
  ComRef<ID3D11SamplerState> linear, point;
  ASSERT_NO_FATAL_FAILURE(
      MakeSampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_CLAMP, linear));
  ASSERT_NO_FATAL_FAILURE(
      MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP, point));
  ID3D11ShaderResourceView* views[] = {backgroundView.Get()};
  ID3D11SamplerState* samplers[] = {linear.Get()};
  context->PSSetShaderResources(0, 1, views);
  context->PSSetSamplers(0, 1, samplers);
  ASSERT_NO_FATAL_FAILURE(DrawQuad({-1, -1, 1, 1}));
  const Box sceneBox{Width / 2, Height / 2, Width, Height};
  views[0] = sceneView.Get();
  samplers[0] = point.Get();
  context->PSSetShaderResources(0, 1, views);
  context->PSSetSamplers(0, 1, samplers);
  ASSERT_NO_FATAL_FAILURE(DrawQuad(Ndc(sceneBox, Width, Height)));

  // Sprites, half transparent, blended over it all from one dynamic
  // vertex buffer: two from the first map, one more from a second.
  const Box sprites[3] = {{4, 28, 28, 44}, {40, 4, 60, 20}, {36, 28, 52, 44}};
  const Texel8 spriteColors[3] = {{255, 255, 255, 128}, {255, 0, 0, 128}, {0, 0, 255, 64}};
  D3D11_BLEND_DESC blendDesc = {};
  blendDesc.RenderTarget[0] = {TRUE,
                               D3D11_BLEND_SRC_ALPHA,
                               D3D11_BLEND_INV_SRC_ALPHA,
                               D3D11_BLEND_OP_ADD,
                               D3D11_BLEND_SRC_ALPHA,
                               D3D11_BLEND_INV_SRC_ALPHA,
                               D3D11_BLEND_OP_ADD,
                               D3D11_COLOR_WRITE_ENABLE_ALL};
  ComRef<ID3D11BlendState> blend;
  ASSERT_TRUE(Succeeded(device->CreateBlendState(&blendDesc, blend.Put())));
  context->OMSetBlendState(blend.Get(), nullptr, D3D11_DEFAULT_SAMPLE_MASK);
  context->VSSetShader(vertexShader.Get(), nullptr, 0);
  context->PSSetShader(pixelShader.Get(), nullptr, 0);
  context->IASetInputLayout(layout.Get());
  ComRef<ID3D11Buffer> spriteBuffer;
  ASSERT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DYNAMIC, nullptr,
                                     12 * sizeof(ColorVertex), spriteBuffer)));
  ID3D11Buffer* buffers[] = {spriteBuffer.Get()};
  const UINT stride = sizeof(ColorVertex), offset = 0;
  context->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
  auto writeSprites = [&](const Box* boxes, const Texel8* colors, UINT count) {
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    ASSERT_TRUE(
        Succeeded(context->Map(spriteBuffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)));
    auto* at = static_cast<ColorVertex*>(mapped.pData);
    for (UINT i = 0; i < count; ++i) {
      const std::vector<ColorVertex> quad = Sprite(boxes[i], colors[i], Width, Height);
      std::copy(quad.begin(), quad.end(), at + 6 * i);
    }
    context->Unmap(spriteBuffer.Get(), 0);
  };
  ASSERT_NO_FATAL_FAILURE(writeSprites(sprites, spriteColors, 2));
  context->Draw(12, 0);
  ASSERT_NO_FATAL_FAILURE(writeSprites(sprites + 2, spriteColors + 2, 1));
  context->Draw(6, 0);

  // The picture, part by part.
  enum Part { Background, Updated, Scene, Sprites, Parts };
  const char* const names[Parts] = {"the background's mip 2 through the linear sampler",
                                    "the region UpdateSubresource wrote",
                                    "the scene rendered into a texture and sampled",
                                    "the sprites blended from the dynamic buffer"};
  int largest[Parts] = {}, pixels[Parts] = {}, differing[Parts] = {};
  const int tolerance = 2;
  const Image image = ReadBack();
  ASSERT_EQ(std::size_t(Width) * Height, image.pixels.size());
  for (UINT y = 0; y < Height; ++y) {
    for (UINT x = 0; x < Width; ++x) {
      Part part = Background;
      Texel8 expected = quadrant(x, y);
      if (updated.Holds(x, y)) {
        part = Updated;
        expected = update(x, y);
      }
      if (sceneBox.Holds(x, y)) {
        part = Scene;
        expected = x - sceneBox.left < sceneWidth / 2 ? sceneGreen : sceneClear;
      }
      for (UINT i = 0; i < 3; ++i) {
        if (sprites[i].Holds(x, y)) {
          part = Sprites;
          expected = Over(spriteColors[i], expected);
        }
      }
      const Rgba8 got = image.At(x, y);
      const int difference = std::max({std::abs(got.r - expected.r), std::abs(got.g - expected.g),
                                       std::abs(got.b - expected.b), std::abs(got.a - expected.a)});
      largest[part] = std::max(largest[part], difference);
      ++pixels[part];
      if (difference > tolerance) {
        if (differing[part]++ == 0) {
          ADD_FAILURE() << names[part] << ": pixel (" << x << ", " << y << ") is (" << int(got.r)
                        << ", " << int(got.g) << ", " << int(got.b) << ", " << int(got.a)
                        << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b
                        << ", " << expected.a << ") +- " << tolerance;
        }
      }
    }
  }
  for (int part = 0; part < Parts; ++part) {
    std::printf("measured: %s: largest difference %d of 255 over %d pixels, %d beyond %d\n",
                names[part], largest[part], pixels[part], differing[part], tolerance);
  }
  std::fflush(stdout);
}

}  // namespace
