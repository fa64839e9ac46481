/*
 * Prepares a device for drawing textured quads and gives the tests helpers for textures, samplers
 * and pixel programs. SetUp builds on the base fixture's device and render target, then binds the
 * vertex program, its input layout and a first pixel program. DrawQuad relies on that state and
 * sets just the vertex buffer, so a test that binds other programs or another layout has to
 * restore them before it calls DrawQuad. The helpers report trouble with fatal assertions, which
 * leave only the helper itself, so callers wrap them in ASSERT_NO_FATAL_FAILURE.
 */
#include "texturefixture.h"

#include "shadercompile.h"

void TexturedTest::SetUp() {
  ASSERT_NO_FATAL_FAILURE(D3D11Test::SetUp());
  ID3D11RenderTargetView* views[] = {renderTargetView.Get()};
  // The null depth view leaves the quads without a depth test, so later ones cover earlier ones.
  context->OMSetRenderTargets(1, views, nullptr);
  ComRef<ID3DBlob> vsCode(CompileProgram(L"textured.vs", "TexturedVertexShader", "vs_5_0"));
  ASSERT_TRUE(vsCode);
  ASSERT_TRUE(Succeeded(device->CreateVertexShader(
      vsCode->GetBufferPointer(), vsCode->GetBufferSize(), nullptr, texturedVertexShader.Put())));
  // The offsets follow TexturedVertex: three floats of position take bytes 0 to 11, so the texture
  // coordinates begin at 12. The layout is checked against the input signature in the vertex
  // program's bytecode, which is why vsCode is still needed here.
  D3D11_INPUT_ELEMENT_DESC elements[] = {
      {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
  };
  ASSERT_TRUE(Succeeded(device->CreateInputLayout(elements, 2, vsCode->GetBufferPointer(),
                                                  vsCode->GetBufferSize(), texturedLayout.Put())));
  context->VSSetShader(texturedVertexShader.Get(), nullptr, 0);
  context->IASetInputLayout(texturedLayout.Get());
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  ASSERT_NO_FATAL_FAILURE(UsePixelProgram(L"textured.ps", "TexturedPixelShader"));
}

void TexturedTest::TearDown() {
  quadBuffer.Reset();
  texturedLayout.Reset();
  texturedVertexShader.Reset();
  D3D11Test::TearDown();
}

void TexturedTest::UsePixelProgram(const wchar_t* file, const char* entry) {
  ComRef<ID3DBlob> psCode(CompileProgram(file, entry, "ps_5_0"));
  ASSERT_TRUE(psCode);
  ASSERT_TRUE(Succeeded(device->CreatePixelShader(
      psCode->GetBufferPointer(), psCode->GetBufferSize(), nullptr, pixelShader.Put())));
  context->PSSetShader(pixelShader.Get(), nullptr, 0);
}

void TexturedTest::MakeTexture(UINT width, UINT height, const std::vector<std::uint32_t>& texels,
                               ComRef<ID3D11Texture2D>& texture,
                               ComRef<ID3D11ShaderResourceView>* view, UINT mips, UINT slices,
                               UINT miscFlags) {
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = width;
  desc.Height = height;
  desc.MipLevels = mips;
  desc.ArraySize = slices;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  desc.MiscFlags = miscFlags;
  std::vector<D3D11_SUBRESOURCE_DATA> data;
  size_t at = 0;
  for (UINT slice = 0; slice < slices; ++slice) {
    // Mips of one slice come before the next slice, which is the order of subresources. For 256 x
    // 192 with 3 mips, at takes the values 0, 49152 and 61440, and 64512 texels are needed per
    // slice.
    for (UINT mip = 0; mip < mips; ++mip) {
      const UINT w = width >> mip ? width >> mip : 1;
      const UINT h = height >> mip ? height >> mip : 1;
      // Checked before the address is taken, so that no pointer goes past the end of texels.
      // Texels left over are ignored.
      ASSERT_LE(at + w * h, texels.size()) << "too few texels for the texture";
      data.push_back({&texels[at], w * 4, w * h * 4});
      at += w * h;
    }
  }
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&desc, data.data(), texture.Put())));
  if (view != nullptr) {
    ASSERT_TRUE(Succeeded(device->CreateShaderResourceView(texture.Get(), nullptr, view->Put())));
  }
}

void TexturedTest::MakeSampler(D3D11_FILTER filter, D3D11_TEXTURE_ADDRESS_MODE address,
                               ComRef<ID3D11SamplerState>& sampler, Color border) {
  D3D11_SAMPLER_DESC desc = {};
  desc.Filter = filter;
  desc.AddressU = desc.AddressV = desc.AddressW = address;
  desc.MaxAnisotropy = 1;
  desc.ComparisonFunc = D3D11_COMPARISON_NEVER;
  desc.BorderColor[0] = border.r;
  desc.BorderColor[1] = border.g;
  desc.BorderColor[2] = border.b;
  desc.BorderColor[3] = border.a;
  // MinLOD stays 0, so the whole mip chain can be reached; a MaxLOD left at 0 would hold sampling
  // to the first mip.
  desc.MaxLOD = D3D11_FLOAT32_MAX;
  ASSERT_TRUE(Succeeded(device->CreateSamplerState(&desc, sampler.Put())));
}

void TexturedTest::DrawQuad(NdcRect rect, float u0, float v0, float u1, float v1) {
  const float z = 0.5f;
  // Both triangles run clockwise on the screen, which is front-facing under the default rasterizer
  // state. The top edge gets v0, since v grows downwards in a texture while y grows upwards in the
  // target.
  const TexturedVertex vertices[] = {
      {rect.left, rect.bottom, z, u0, v1}, {rect.left, rect.top, z, u0, v0},
      {rect.right, rect.top, z, u1, v0},   {rect.left, rect.bottom, z, u0, v1},
      {rect.right, rect.top, z, u1, v0},   {rect.right, rect.bottom, z, u1, v1},
  };
  ASSERT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, vertices,
                                     sizeof(vertices), quadBuffer)));
  ID3D11Buffer* buffers[] = {quadBuffer.Get()};
  UINT stride = sizeof(TexturedVertex), offset = 0;
  context->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
  context->Draw(6, 0);
}
