// Programs as the Windows build's compiler leaves them (DXBC, in the
// compiled/ folder): the conformance programs and the viewer's four shaders
// draw the same picture as the same source compiled now, and bytecode of the
// wrong stage or cut short is refused.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "d3d11fixture.h"
#include "shadercompile.h"

namespace {

// Every vertex carries all that any of the programs reads: position,
// colour, normal. Elements pick from it.
struct FullVertex {
  // The three arrays lie at byte offsets 0, 12 and 28 and the struct is 40 bytes. The element
  // lists spell these offsets out, so a change here must be carried over to them.
  float position[3];
  float color[4];
  float normal[3];
};

// Fixes what the layouts here share: input slot 0 and per-vertex data, for which the step rate
// must be 0.
D3D11_INPUT_ELEMENT_DESC Element(const char* name, UINT index, DXGI_FORMAT format, UINT offset) {
  return {name, index, format, 0, offset, D3D11_INPUT_PER_VERTEX_DATA, 0};
}

constexpr DXGI_FORMAT Float3 = DXGI_FORMAT_R32G32B32_FLOAT;
constexpr DXGI_FORMAT Float4 = DXGI_FORMAT_R32G32B32A32_FLOAT;
// Position takes three floats, 12 bytes, so the colour starts at 12. The normal is left out
// because these programs do not read it.
const std::vector<D3D11_INPUT_ELEMENT_DESC> ColorElements = {Element("POSITION", 0, Float3, 0),
                                                             Element("COLOR", 0, Float4, 12)};

// The file and profile of a stage serve twice: to compile the source now, and to work out the name
// of the stored bytecode.
struct ProgramCase {
  const char* name;
  const wchar_t* vsFile;
  const char* vsEntry;
  const char* vsProfile;
  const wchar_t* psFile;
  const char* psEntry;
  const char* psProfile;
  // Lists the inputs the vertex program reads; creating a layout fails if one of its inputs has no
  // element.
  std::vector<D3D11_INPUT_ELEMENT_DESC> elements;
};

void PrintTo(const ProgramCase& c, std::ostream* out) {
  *out << c.name;
}

// "../../../shaders/light.vs" with vs_5_0 is compiled/light.vs_5_0.cso.
std::string CompiledName(const wchar_t* file, const char* profile) {
  std::string name;
  // Narrows one character at a time, which is right for plain ASCII file names only.
  for (const wchar_t* c = file; *c != L'\0'; ++c) name += static_cast<char>(*c);
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
  // substr(3) drops the stage: "vs_5_0" becomes "5_0", and "vertexcolor.vs" gives
  // "vertexcolor.vs_5_0.cso".
  return name.substr(name.find_last_of('/') + 1) + "_" + std::string(profile).substr(3) + ".cso";
}

class CompiledBytecode : public D3D11Test, public ::testing::WithParamInterface<ProgramCase> {
protected:
  // Draws a triangle of three colours and three normals over most of the
  // target with the bound programs, with identity matrices at b0 and a
  // record of distinct values at b1 (the constants and light programs
  // read them).
  Image DrawScene(const std::vector<D3D11_INPUT_ELEMENT_DESC>& elements, const void* vsCode,
                  SIZE_T vsSize) {
    ComRef<ID3D11InputLayout> made;
    // The layout is checked against the input signature in the bytecode, so each call makes its
    // own from the program about to be drawn.
    HRESULT hr = device->CreateInputLayout(elements.data(), static_cast<UINT>(elements.size()),
                                           vsCode, vsSize, made.Put());
    // The ASSERT macros need a function returning void, so this one uses EXPECT and leaves by
    // hand. The empty image it returns then fails the caller's size check.
    EXPECT_TRUE(Succeeded(hr));
    if (FAILED(hr)) return Image();
    context->IASetInputLayout(made.Get());

    // Three 4x4 matrices in a row. Index i * 5 hits 0, 5, 10 and 15, the diagonal; an identity
    // reads the same in row-major and column-major order.
    float matrices[48] = {};
    for (int m = 0; m < 3; ++m)
      for (int i = 0; i < 4; ++i) matrices[m * 16 + i * 5] = 1;
    // 28 floats are 112 bytes, seven registers of 16, as a constant buffer's size must be a
    // multiple of 16. The values rise from 0.1 to 0.91, so a program that read the wrong one would
    // draw another colour.
    float record[28];
    for (int i = 0; i < 28; ++i) record[i] = 0.1f + 0.03f * static_cast<float>(i);
    record[24] = 8;  // the light program's specular power
    ComRef<ID3D11Buffer> matrixBuffer, recordBuffer, vertexBuffer;
    EXPECT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_CONSTANT_BUFFER, D3D11_USAGE_DEFAULT, matrices,
                                       sizeof matrices, matrixBuffer)));
    EXPECT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_CONSTANT_BUFFER, D3D11_USAGE_DEFAULT, record,
                                       sizeof record, recordBuffer)));
    ID3D11Buffer* constants[] = {matrixBuffer.Get(), recordBuffer.Get()};
    // Both buffers go to the vertex stage, in slots 0 and 1.
    context->VSSetConstantBuffers(0, 2, constants);

    // The corners run clockwise, so the default culling keeps the triangle. The normals are of
    // unequal length and direction, which makes lighting vary across it.
    const FullVertex vertices[] = {
        {{-0.9f, -0.9f, 0.5f}, {1, 0, 0, 1}, {0, 0, -1}},
        {{0.0f, 0.9f, 0.5f}, {0, 1, 0, 1}, {0.6f, 0.3f, -1}},
        {{0.9f, -0.9f, 0.5f}, {0, 0, 1, 1}, {-0.5f, 0.7f, -1}},
    };
    EXPECT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, vertices,
                                       sizeof vertices, vertexBuffer)));
    ID3D11Buffer* buffers[] = {vertexBuffer.Get()};
    // The stride is the full 40 bytes even when a layout reads only part of a vertex.
    UINT stride = sizeof(FullVertex), offset = 0;
    context->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    Clear(ViewerBlue);
    context->Draw(3, 0);
    return ReadBack();
  }
};

TEST_P(CompiledBytecode, DrawsAsItsSourceDoes) {
  const ProgramCase& c = GetParam();
  ComRef<ID3DBlob> vsBlob(CompileProgram(c.vsFile, c.vsEntry, c.vsProfile));
  ComRef<ID3DBlob> psBlob(CompileProgram(c.psFile, c.psEntry, c.psProfile));
  ASSERT_TRUE(vsBlob && psBlob);
  ASSERT_TRUE(Succeeded(device->CreateVertexShader(
      vsBlob->GetBufferPointer(), vsBlob->GetBufferSize(), nullptr, vertexShader.Put())));
  ASSERT_TRUE(Succeeded(device->CreatePixelShader(
      psBlob->GetBufferPointer(), psBlob->GetBufferSize(), nullptr, pixelShader.Put())));
  context->VSSetShader(vertexShader.Get(), nullptr, 0);
  context->PSSetShader(pixelShader.Get(), nullptr, 0);
  // Drawn and read back before the compiled pair is bound, as both scenes use the same target.
  const Image fromSource =
      DrawScene(c.elements, vsBlob->GetBufferPointer(), vsBlob->GetBufferSize());

  std::vector<unsigned char> vsCode;
  const std::string vsName = CompiledName(c.vsFile, c.vsProfile);
  const std::string psName = CompiledName(c.psFile, c.psProfile);
  ASSERT_NO_FATAL_FAILURE(CreateCompiledProgram(vsName.c_str(), psName.c_str(), vsCode));
  // The scene is set up afresh with the same data, so a difference between the pictures can come
  // only from the programs and the layouts made from them.
  const Image fromDxbc = DrawScene(c.elements, vsCode.data(), vsCode.size());

  // Guards the loops below, which index by Width and Height, against the empty image of a failed
  // draw.
  ASSERT_EQ(fromSource.pixels.size(), static_cast<size_t>(Width * Height));
  ASSERT_EQ(fromDxbc.pixels.size(), fromSource.pixels.size());
  // The triangle is there (a scene left clear would match itself)...
  const Rgba8 centre = fromSource.At(Width / 2, Height / 2);
  // The centre lies inside the triangle. The top left corner lies outside, since the top vertex is
  // at x = 0, and keeps the clear colour.
  const Rgba8 corner = fromSource.At(0, 0);
  EXPECT_NE(std::memcmp(&centre, &corner, 4), 0) << "The source's program drew nothing.";
  // ...and the two programs agree on every pixel, within a step of the
  // target's precision for the two translations' rounding.
  for (UINT y = 0; y < Height; ++y) {
    for (UINT x = 0; x < Width; ++x) {
      const Rgba8 a = fromSource.At(x, y), b = fromDxbc.At(x, y);
      const int channels[4][2] = {{a.r, b.r}, {a.g, b.g}, {a.b, b.b}, {a.a, b.a}};
      // Compared as ints, so that a difference may be negative: 127 against 128 passes, 127
      // against 129 does not.
      for (const auto& channel : channels) {
        if (std::abs(channel[0] - channel[1]) > 1) {
          // FAIL leaves the test at the first differing pixel, which spares the log thousands of
          // lines. The casts to int print the channels as numbers instead of characters.
          FAIL() << "Pixel (" << x << ", " << y << ") is " << int(b.r) << "," << int(b.g) << ","
                 << int(b.b) << "," << int(b.a) << " from the DXBC and " << int(a.r) << ","
                 << int(a.g) << "," << int(a.b) << "," << int(a.a) << " from the source.";
        }
      }
    }
  }
}

// The folders are for finding the source; CompiledName strips them, so the stored bytecode is
// looked up as color.vs_5_0.cso.
const wchar_t* const ViewerColorVs = L"../../../shaders/color.vs";
const wchar_t* const ViewerColorPs = L"../../../shaders/color.ps";
const wchar_t* const ViewerLightVs = L"../../../shaders/light.vs";
const wchar_t* const ViewerLightPs = L"../../../shaders/light.ps";

// In TwoColors the two colours overlap: COLOR 1 starts at byte 12 and COLOR 0 at 16, so the second
// reads the last three colour floats and the first of the normal. They differ by a shift of one
// float, enough to show a mix-up, and still fit in the 40 bytes. The normal of ViewerLight starts
// at 12 + 16 = 28.
INSTANTIATE_TEST_SUITE_P(
    D3D11, CompiledBytecode,
    ::testing::Values(
        ProgramCase{"VertexColorModel4", L"vertexcolor.vs", "ColorVertexShader", "vs_4_0",
                    L"vertexcolor.ps", "ColorPixelShader", "ps_4_0", ColorElements},
        ProgramCase{"VertexColorModel5", L"vertexcolor.vs", "ColorVertexShader", "vs_5_0",
                    L"vertexcolor.ps", "ColorPixelShader", "ps_5_0", ColorElements},
        ProgramCase{"TwoColors",
                    L"twocolors.vs",
                    "TwoColorVertexShader",
                    "vs_5_0",
                    L"swapcolor.ps",
                    "SwapColorPixelShader",
                    "ps_5_0",
                    {Element("POSITION", 0, Float3, 0), Element("COLOR", 1, Float4, 12),
                     Element("COLOR", 0, Float4, 16)}},
        ProgramCase{"Constants",
                    L"constants.vs",
                    "ConstantsVertexShader",
                    "vs_5_0",
                    L"vertexcolor.ps",
                    "ColorPixelShader",
                    "ps_5_0",
                    {Element("POSITION", 0, Float3, 0)}},
        ProgramCase{"ViewerColor", ViewerColorVs, "ColorVertexShader", "vs_5_0", ViewerColorPs,
                    "ColorPixelShader", "ps_5_0", ColorElements},
        ProgramCase{"ViewerLight",
                    ViewerLightVs,
                    "LightVertexShader",
                    "vs_5_0",
                    ViewerLightPs,
                    "LightPixelShader",
                    "ps_5_0",
                    {Element("POSITION", 0, Float3, 0), Element("NORMAL", 0, Float3, 28)}}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return info.param.name; });

// A program of one stage handed to the other stage's call, and bytecode
// cut short, are refused and hand out nothing.
TEST_F(D3D11Test, DxbcOfTheWrongStageOrCutShortIsRefused) {
  const std::vector<unsigned char> vs = LoadCompiled("vertexcolor.vs_5_0.cso");
  const std::vector<unsigned char> ps = LoadCompiled("vertexcolor.ps_5_0.cso");
  // Must hold before the sizes are used: for an empty vector vs.size() - 4 would wrap round to a
  // huge length.
  ASSERT_TRUE(!vs.empty() && !ps.empty());
  ID3D11VertexShader* vertex = nullptr;
  ID3D11PixelShader* pixel = nullptr;
  // The bytecode is whole and valid here, so the stage alone is the reason to refuse it.
  EXPECT_EQ(E_INVALIDARG, device->CreateVertexShader(ps.data(), ps.size(), nullptr, &vertex));
  EXPECT_EQ(nullptr, vertex);
  EXPECT_EQ(E_INVALIDARG, device->CreatePixelShader(vs.data(), vs.size(), nullptr, &pixel));
  EXPECT_EQ(nullptr, pixel);
  // The cuts range from half the program, through one that lacks just its last four bytes, to a
  // stub of 32 bytes.
  for (SIZE_T cut : {vs.size() / 2, vs.size() - 4, SIZE_T(32)}) {
    EXPECT_EQ(E_INVALIDARG, device->CreateVertexShader(vs.data(), cut, nullptr, &vertex))
        << "cut to " << cut << " bytes";
    EXPECT_EQ(nullptr, vertex);
  }
  // These elements match the vertex program's inputs, so a failure below is due to the cut
  // bytecode and not to the layout.
  const D3D11_INPUT_ELEMENT_DESC elements[] = {Element("POSITION", 0, Float3, 0),
                                               Element("COLOR", 0, Float4, 12)};
  ID3D11InputLayout* made = nullptr;
  // Wine answers E_FAIL here, the Linux platform E_INVALIDARG.
  const HRESULT hr = device->CreateInputLayout(elements, 2, vs.data(), vs.size() / 2, &made);
  // Any failure code will do, as the platforms differ, but the output must stay null on all of
  // them.
  EXPECT_TRUE(FAILED(hr)) << "Got " << HrText(hr) << ", expected a failure.";
  EXPECT_EQ(nullptr, made);
}

}  // namespace
