#pragma once

#include <cstdint>
#include <vector>

#include "d3d11fixture.h"

// A position and texture coordinates: the textured programs' vertex format.
struct TexturedVertex {
  float x, y, z;
  float u, v;
};

// Texels of DXGI_FORMAT_R8G8B8A8_UNORM, red in the low byte.
constexpr std::uint32_t Texel(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                              std::uint8_t a = 255) {
  return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 | std::uint32_t(a) << 24;
}

// Draws textured quads over the target, without a depth buffer, with the
// textured programs (textured.vs and a pixel program of textured.ps).
class TexturedTest : public D3D11Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Binds the pixel program entry of textured.ps (TexturedPixelShader at
  // set-up).
  void UsePixelProgram(const wchar_t* file, const char* entry);
  // An R8G8B8A8_UNORM texture bound as a shader resource, of the mips and
  // slices given one after another (each mip half the size of the one
  // before), with a view of the whole texture when view is given.
  void MakeTexture(UINT width, UINT height, const std::vector<std::uint32_t>& texels,
                   ComRef<ID3D11Texture2D>& texture, ComRef<ID3D11ShaderResourceView>* view,
                   UINT mips = 1, UINT slices = 1, UINT miscFlags = 0);
  void MakeSampler(D3D11_FILTER filter, D3D11_TEXTURE_ADDRESS_MODE address,
                   ComRef<ID3D11SamplerState>& sampler, Color border = {0, 0, 0, 0});
  // A quad over rect with texture coordinates from (u0, v0) at its top left
  // to (u1, v1) at its bottom right.
  void DrawQuad(NdcRect rect, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);

  ComRef<ID3D11InputLayout> texturedLayout;
  ComRef<ID3D11VertexShader> texturedVertexShader;
  ComRef<ID3D11Buffer> quadBuffer;
};
