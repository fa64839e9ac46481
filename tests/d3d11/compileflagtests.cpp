// D3DCompile's matrix packing flags, seen in what a pixel program reads
// from a constant buffer: the first row of a float4x4 is the buffer's first
// four floats with row-major packing, and every fourth float with the
// default column-major packing. A pragma in the source outranks the flag.
// (Wine's compiler honours the pragma, not the flag.)

#include <d3dcompiler.h>

#include <cstring>
#include <ostream>
#include <string>

#include "compilerquirks.h"
#include "d3d11fixture.h"
#include "shadercompile.h"

namespace {

struct PackingCase {
  const char* name;
  const char* prologue;  // before the matrix's declaration
  UINT flags;
  bool rowMajor;  // how the matrix is read
};

// Gives GoogleTest a readable name for a failing row.
void PrintTo(const PackingCase& c, std::ostream* out) {
  *out << c.name;
}

// The text is compiled from memory. The matrix sits in b0, the slot the test fills, and the input
// struct takes the position and colour passed on by the vertex program.
const char* const FirstRowSource = R"(
cbuffer Matrix : register(b0)
{
    float4x4 m;
};

struct PixelInputType
{
    float4 position : SV_POSITION;
    float4 color : COLOR;
};

float4 FirstRowPixelShader(PixelInputType input) : SV_TARGET
{
    // The colour keeps the vertex program's output read; its alpha is 1.
    if (input.color.a > 2.0f)
    {
        return input.color;
    }
    return m[0];
}
)";

class MatrixPacking : public D3D11Test, public ::testing::WithParamInterface<PackingCase> {};

TEST_P(MatrixPacking, DecidesWhichFloatsARowIs) {
  const PackingCase& c = GetParam();
  if ((c.flags & D3DCOMPILE_PACK_MATRIX_ROW_MAJOR) && c.rowMajor &&
      WineCompilerIgnoresPackMatrixFlags()) {
    GTEST_SKIP() << "Wine's compiler ignores D3DCOMPILE_PACK_MATRIX_ROW_MAJOR";
  }
  const std::string source = std::string(c.prologue) + FirstRowSource;
  ComRef<ID3DBlob> psCode, messages;
  const HRESULT hr =
      D3DCompile(source.data(), source.size(), "firstrow.ps", nullptr, nullptr,
                 "FirstRowPixelShader", "ps_4_0", c.flags, 0, psCode.Put(), messages.Put());
  // The message blob may be null when the compiler has nothing to say, so it is tested before its
  // text is read.
  ASSERT_TRUE(Succeeded(hr)) << (messages ? static_cast<const char*>(messages->GetBufferPointer())
                                          : "");
  ComRef<ID3DBlob> vsCode(CompileProgram(L"vertexcolor.vs", "ColorVertexShader", "vs_5_0"));
  ASSERT_TRUE(vsCode);
  ASSERT_TRUE(Succeeded(device->CreateVertexShader(
      vsCode->GetBufferPointer(), vsCode->GetBufferSize(), nullptr, vertexShader.Put())));
  ASSERT_TRUE(Succeeded(device->CreatePixelShader(
      psCode->GetBufferPointer(), psCode->GetBufferSize(), nullptr, pixelShader.Put())));
  context->VSSetShader(vertexShader.Get(), nullptr, 0);
  context->PSSetShader(pixelShader.Get(), nullptr, 0);
  D3D11_INPUT_ELEMENT_DESC elements[] = {
      {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
  };
  ASSERT_TRUE(Succeeded(device->CreateInputLayout(elements, 2, vsCode->GetBufferPointer(),
                                                  vsCode->GetBufferSize(), layout.Put())));
  context->IASetInputLayout(layout.Get());

  // Sixteen distinct values, each a whole number of 255ths.
  float values[16];
  // Gives 15, 30 and so on to 240 over 255. An 8-bit channel holds these exactly, and none reaches
  // 1, where clamping could hide a difference.
  for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(15 * (i + 1)) / 255.0f;
  ComRef<ID3D11Buffer> constants;
  ASSERT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_CONSTANT_BUFFER, D3D11_USAGE_DEFAULT, values,
                                     sizeof values, constants)));
  ID3D11Buffer* bound = constants.Get();
  context->PSSetConstantBuffers(0, 1, &bound);

  Clear(ViewerBlue);
  // One clockwise triangle reaching to 3 on both axes covers the whole target; its long edge just
  // touches the corner (1, 1).
  ASSERT_NO_FATAL_FAILURE(
      DrawColorVertices({{-1, -1, 0.5f, Black}, {-1, 3, 0.5f, Black}, {3, -1, 0.5f, Black}}));
  const Image image = ReadBack();
  // In 255ths, rows give 15, 30, 45, 60 and columns 15, 75, 135, 195. The first channel is the
  // same either way; the other three decide.
  const Color expected = c.rowMajor ? Color{values[0], values[1], values[2], values[3]}
                                    : Color{values[0], values[4], values[8], values[12]};
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width, Height}), expected);
}

INSTANTIATE_TEST_SUITE_P(
    D3D11, MatrixPacking,
    ::testing::Values(PackingCase{"ColumnMajorByDefault", "", 0, false},
                      PackingCase{"ColumnMajorFlag", "", D3DCOMPILE_PACK_MATRIX_COLUMN_MAJOR,
                                  false},
                      PackingCase{"RowMajorFlag", "", D3DCOMPILE_PACK_MATRIX_ROW_MAJOR, true},
                      PackingCase{"RowMajorPragma", "#pragma pack_matrix(row_major)\n", 0, true},
                      PackingCase{"PragmaOutranksTheFlag", "#pragma pack_matrix(column_major)\n",
                                  D3DCOMPILE_PACK_MATRIX_ROW_MAJOR, false}),
    [](const ::testing::TestParamInfo<PackingCase>& info) { return info.param.name; });

}  // namespace
