// Programs that read textures and samplers, as the Windows build's compiler
// leaves them (DXBC, in compiled/): each draws the same textured quads as
// the same source compiled now, with its textures and samplers read from
// their own slots of their own stage, and so does each DXBC program paired
// with the other stage's program compiled from source.

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "shadercompile.h"
#include "texturefixture.h"

namespace {

constexpr std::uint32_t RedTexel = Texel(255, 0, 0);
constexpr std::uint32_t GreenTexel = Texel(0, 255, 0);
constexpr std::uint32_t BlueTexel = Texel(0, 0, 255);
constexpr std::uint32_t WhiteTexel = Texel(255, 255, 255);
constexpr Color Blue{0, 0, 1, 1};
constexpr NdcRect Whole{-1, -1, 1, 1};
constexpr NdcRect LeftHalf{-1, -1, 0, 1};
constexpr NdcRect RightHalf{0, -1, 1, 1};

std::vector<unsigned char> Compiled(const wchar_t* file, const char* entry, const char* profile) {
  ComRef<ID3DBlob> blob(CompileProgram(file, entry, profile));
  if (!blob) return {};
  const auto* bytes = static_cast<const unsigned char*>(blob->GetBufferPointer());
  return std::vector<unsigned char>(bytes, bytes + blob->GetBufferSize());
}

// Where a pair of programs comes from: its sources, and its files in
// compiled/.
struct ProgramPair {
  const wchar_t* vsFile;
  const char* vsEntry;
  const wchar_t* psFile;
  const char* psEntry;
  const char* vsCompiled;
  const char* psCompiled;
};

class DxbcTextures : public TexturedTest {
protected:
  // Binds the two programs with a POSITION, TEXCOORD layout made from the
  // vertex program's bytecode.
  void Use(const std::vector<unsigned char>& vs, const std::vector<unsigned char>& ps) {
    ASSERT_TRUE(!vs.empty() && !ps.empty());
    ComRef<ID3D11VertexShader> vertex;
    ASSERT_TRUE(Succeeded(device->CreateVertexShader(vs.data(), vs.size(), nullptr, vertex.Put())));
    ASSERT_TRUE(
        Succeeded(device->CreatePixelShader(ps.data(), ps.size(), nullptr, pixelShader.Put())));
    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    ComRef<ID3D11InputLayout> made;
    ASSERT_TRUE(
        Succeeded(device->CreateInputLayout(elements, 2, vs.data(), vs.size(), made.Put())));
    context->VSSetShader(vertex.Get(), nullptr, 0);
    context->PSSetShader(pixelShader.Get(), nullptr, 0);
    context->IASetInputLayout(made.Get());
  }

  // Draws with the pair compiled from source, then with its DXBC, then
  // with each DXBC program beside the other's source (their varyings meet
  // by semantic), over the state the test bound; expects the same picture
  // each time, within a step of the target's precision, and gives the
  // DXBC pair's.
  Image DrawEachWay(const ProgramPair& pair, const std::function<void()>& draw) {
    const std::vector<unsigned char> vs[2] = {Compiled(pair.vsFile, pair.vsEntry, "vs_5_0"),
                                              LoadCompiled(pair.vsCompiled)};
    const std::vector<unsigned char> ps[2] = {Compiled(pair.psFile, pair.psEntry, "ps_5_0"),
                                              LoadCompiled(pair.psCompiled)};
    const char* const kinds[2] = {"source", "DXBC"};
    const int ways[4][2] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    Image pictures[4];
    for (int way = 0; way < 4; ++way) {
      const int vsKind = ways[way][0], psKind = ways[way][1];
      SCOPED_TRACE(std::string("vertex program from the ") + kinds[vsKind] +
                   ", pixel program from the " + kinds[psKind]);
      Use(vs[vsKind], ps[psKind]);
      if (HasFatalFailure()) return Image();
      Clear(Black);
      draw();
      pictures[way] = ReadBack();
      if (way > 0) ExpectSamePicture(pictures[0], pictures[way]);
    }
    return pictures[1];
  }

  static void ExpectSamePicture(const Image& source, const Image& other) {
    if (source.pixels.size() != other.pixels.size()) {
      ADD_FAILURE() << "The pictures differ in size.";
      return;
    }
    for (UINT y = 0; y < Height; ++y) {
      for (UINT x = 0; x < Width; ++x) {
        const Rgba8 a = source.At(x, y), b = other.At(x, y);
        if (std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1 ||
            std::abs(a.a - b.a) > 1) {
          ADD_FAILURE() << "Pixel (" << x << ", " << y << ") is " << int(b.r) << "," << int(b.g)
                        << "," << int(b.b) << "," << int(b.a)
                        << " where both programs from the source draw " << int(a.r) << ","
                        << int(a.g) << "," << int(a.b) << "," << int(a.a) << ".";
          return;
        }
      }
    }
  }
};

// A pixel program samples t0 through s0: each texel of a 2 x 2 texture on
// its own quarter.
TEST_F(DxbcTextures, APixelProgramSamplesItsFirstSlotsAsItsSourceDoes) {
  ComRef<ID3D11Texture2D> texture;
  ComRef<ID3D11ShaderResourceView> view;
  ASSERT_NO_FATAL_FAILURE(
      MakeTexture(2, 2, {RedTexel, GreenTexel, BlueTexel, WhiteTexel}, texture, &view));
  ComRef<ID3D11SamplerState> sampler;
  ASSERT_NO_FATAL_FAILURE(
      MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP, sampler));
  ID3D11ShaderResourceView* views[] = {view.Get()};
  ID3D11SamplerState* samplers[] = {sampler.Get()};
  context->PSSetShaderResources(0, 1, views);
  context->PSSetSamplers(0, 1, samplers);
  const ProgramPair pair{L"textured.vs",        "TexturedVertexShader", L"textured.ps",
                         "TexturedPixelShader", "textured.vs_5_0.cso",  "textured.ps_5_0.cso"};
  const Image image = DrawEachWay(pair, [&] { DrawQuad(Whole); });
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2, Height / 2}), Red);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height / 2}), Green);
  EXPECT_RECT_COLOR(image, (PixelRect{0, Height / 2, Width / 2, Height}), Blue);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, Height / 2, Width, Height}), White);
}

// t0 through s0 plus t1 through s1, added. s0 clamps and s1 wraps, and t1's
// stripes read with u from 1 to 1.25 are green wrapped and blue clamped: a
// program that read s0 (or t0) for s1 (or t1) draws another colour.
TEST_F(DxbcTextures, APixelProgramReadsEachTextureThroughItsOwnSampler) {
  ComRef<ID3D11Texture2D> red, stripes, decoy;
  ComRef<ID3D11ShaderResourceView> redView, stripesView, decoyView;
  ASSERT_NO_FATAL_FAILURE(MakeTexture(1, 1, {Texel(255, 0, 0, 0)}, red, &redView));
  ASSERT_NO_FATAL_FAILURE(MakeTexture(2, 1, {GreenTexel, BlueTexel}, stripes, &stripesView));
  ASSERT_NO_FATAL_FAILURE(MakeTexture(1, 1, {WhiteTexel}, decoy, &decoyView));
  ComRef<ID3D11SamplerState> clamp, wrap;
  ASSERT_NO_FATAL_FAILURE(
      MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP, clamp));
  ASSERT_NO_FATAL_FAILURE(
      MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_WRAP, wrap));
  ID3D11ShaderResourceView* views[] = {redView.Get(), stripesView.Get()};
  ID3D11SamplerState* samplers[] = {clamp.Get(), wrap.Get()};
  context->PSSetShaderResources(0, 2, views);
  context->PSSetSamplers(0, 2, samplers);
  // The vertex stage's slots hold other things, which the pixel stage does
  // not see.
  ID3D11ShaderResourceView* decoys[] = {decoyView.Get(), decoyView.Get()};
  ID3D11SamplerState* swapped[] = {wrap.Get(), clamp.Get()};
  context->VSSetShaderResources(0, 2, decoys);
  context->VSSetSamplers(0, 2, swapped);
  const ProgramPair pair{L"textured.vs",        "TexturedVertexShader",
                         L"textured.ps",        "TwoTexturesPixelShader",
                         "textured.vs_5_0.cso", "twotextures.ps_5_0.cso"};
  const Image image = DrawEachWay(pair, [&] { DrawQuad(Whole, 1, 0, 1.25f, 1); });
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width, Height}), Yellow);
}

// The vertex stage's own slots: t0 read by Load, then t1 gathered through
// s1, whose wrapping picks the four corner texels at (0, 0) where s0's
// clamping would pick the first four times. The pixel stage's slots hold
// other textures and samplers.
TEST_F(DxbcTextures, AVertexProgramReadsItsStagesSlots) {
  ComRef<ID3D11Texture2D> stripes, corners, decoy;
  ComRef<ID3D11ShaderResourceView> stripesView, cornersView, decoyView;
  ASSERT_NO_FATAL_FAILURE(MakeTexture(2, 1, {RedTexel, BlueTexel}, stripes, &stripesView));
  // Red 255 at (0, 0) and (1, 1), 0 at the other two.
  ASSERT_NO_FATAL_FAILURE(MakeTexture(
      2, 2, {WhiteTexel, GreenTexel, BlueTexel, Texel(255, 0, 0, 0)}, corners, &cornersView));
  ASSERT_NO_FATAL_FAILURE(MakeTexture(1, 1, {GreenTexel}, decoy, &decoyView));
  ComRef<ID3D11SamplerState> clamp, wrap;
  ASSERT_NO_FATAL_FAILURE(
      MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP, clamp));
  ASSERT_NO_FATAL_FAILURE(
      MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_WRAP, wrap));
  ID3D11ShaderResourceView* views[] = {stripesView.Get(), cornersView.Get()};
  ID3D11SamplerState* samplers[] = {clamp.Get(), wrap.Get()};
  context->VSSetShaderResources(0, 2, views);
  context->VSSetSamplers(0, 2, samplers);
  ID3D11ShaderResourceView* decoys[] = {decoyView.Get(), decoyView.Get()};
  ID3D11SamplerState* swapped[] = {wrap.Get(), clamp.Get()};
  context->PSSetShaderResources(0, 2, decoys);
  context->PSSetSamplers(0, 2, swapped);
  {
    SCOPED_TRACE("Load of t0");
    const ProgramPair pair{L"vertextexture.vs",        "VertexTextureShader",
                           L"vertexcolor.ps",          "ColorPixelShader",
                           "vertextexture.vs_5_0.cso", "vertexcolor.ps_5_0.cso"};
    const Image image = DrawEachWay(pair, [&] {
      DrawQuad(LeftHalf, 0.25f, 0, 0.25f, 1);
      DrawQuad(RightHalf, 0.75f, 0, 0.75f, 1);
    });
    EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2, Height}), Red);
    EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height}), Blue);
  }
  {
    SCOPED_TRACE("Gather of t1 through s1");
    const ProgramPair pair{L"vertexsample.vs", "VertexSampleShader",      L"vertexcolor.ps",
                           "ColorPixelShader", "vertexsample.vs_5_0.cso", "vertexcolor.ps_5_0.cso"};
    const Image image = DrawEachWay(pair, [&] { DrawQuad(Whole, 0, 0, 0, 0); });
    // The reds of (-1, 0), (0, 0), (0, -1) and (-1, -1), wrapped: (1, 0),
    // (0, 0), (0, 1), (1, 1).
    EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width, Height}), (Color{0, 1, 0, 1}));
  }
}

}  // namespace
