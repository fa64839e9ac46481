// Input layouts: vertex inputs are matched to the elements by semantic name
// and index, not by position, and a layout that misses an input the vertex
// program needs cannot be created; the same for programs compiled now and
// for the Windows compiler's DXBC of the same source.

#include <cstring>
#include <ostream>
#include <vector>

#include <string>
#include <tuple>

#include "d3d11fixture.h"
#include "shadercompile.h"

namespace {

struct LayoutCase {
  const char* name;
  const wchar_t* file;
  const char* entry;
  std::vector<D3D11_INPUT_ELEMENT_DESC> elements;
  bool creates;
  // For the layouts that are created: the vertex in floats, where its
  // position goes, and which colours go where.
  UINT strideFloats;
  UINT positionAt;
  std::vector<std::pair<UINT, Color>> colors;
  Color expected;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << c.name;
}

D3D11_INPUT_ELEMENT_DESC Element(const char* name, UINT index, DXGI_FORMAT format, UINT offset) {
  return {name, index, format, 0, offset, D3D11_INPUT_PER_VERTEX_DATA, 0};
}

constexpr DXGI_FORMAT Float3 = DXGI_FORMAT_R32G32B32_FLOAT;
constexpr DXGI_FORMAT Float4 = DXGI_FORMAT_R32G32B32A32_FLOAT;
// Told apart by the channels twocolors.vs takes from each.
constexpr Color Color0{1, 0.5f, 0, 0};
constexpr Color Color1{0, 0, 0.25f, 1};

// Where the programs come from: the compile call now, or the compiled/
// folder's DXBC of the same files.
enum class Bytecode { Compiled, Dxbc };

class InputLayout : public D3D11Test,
                    public ::testing::WithParamInterface<std::tuple<LayoutCase, Bytecode>> {};

// "vertexcolor.vs" becomes "vertexcolor.vs_5_0.cso".
std::string CompiledName(const wchar_t* file) {
  std::string name;
  for (const wchar_t* c = file; *c != L'\0'; ++c) name += static_cast<char>(*c);
  return name + "_5_0.cso";
}

TEST_P(InputLayout, MatchesElementsBySemantic) {
  const LayoutCase& c = std::get<0>(GetParam());
  const void* code = nullptr;
  SIZE_T codeSize = 0;
  ComRef<ID3DBlob> vsBlob;
  std::vector<unsigned char> vsBytes;
  if (std::get<1>(GetParam()) == Bytecode::Compiled) {
    ASSERT_NO_FATAL_FAILURE(
        CreateProgram(c.file, c.entry, L"vertexcolor.ps", "ColorPixelShader", vsBlob));
    code = vsBlob->GetBufferPointer();
    codeSize = vsBlob->GetBufferSize();
  } else {
    ASSERT_NO_FATAL_FAILURE(
        CreateCompiledProgram(CompiledName(c.file).c_str(), "vertexcolor.ps_5_0.cso", vsBytes));
    code = vsBytes.data();
    codeSize = vsBytes.size();
  }
  HRESULT hr = device->CreateInputLayout(c.elements.data(), static_cast<UINT>(c.elements.size()),
                                         code, codeSize, layout.Put());
  if (!c.creates) {
    EXPECT_TRUE(FAILED(hr)) << "Got " << HrText(hr) << ", expected a failure.";
    EXPECT_FALSE(layout) << "A failed CreateInputLayout handed out a layout.";
    return;
  }
  ASSERT_TRUE(Succeeded(hr));
  context->IASetInputLayout(layout.Get());

  // A quad over the left half of the target.
  const float corners[6][2] = {{-1, -1}, {-1, 1}, {0, 1}, {-1, -1}, {0, 1}, {0, -1}};
  std::vector<float> vertices(6 * c.strideFloats, 0.0f);
  for (int v = 0; v < 6; ++v) {
    float* vertex = &vertices[v * c.strideFloats];
    vertex[c.positionAt] = corners[v][0];
    vertex[c.positionAt + 1] = corners[v][1];
    vertex[c.positionAt + 2] = 0.5f;
    for (const auto& color : c.colors) std::memcpy(vertex + color.first, &color.second, 16);
  }
  ComRef<ID3D11Buffer> buffer;
  ASSERT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, vertices.data(),
                                     static_cast<UINT>(vertices.size() * sizeof(float)), buffer)));
  ID3D11Buffer* buffers[] = {buffer.Get()};
  UINT stride = c.strideFloats * sizeof(float), offset = 0;
  context->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  Clear(ViewerBlue);
  ASSERT_NO_FATAL_FAILURE(DrawIndexedCount(6));
  Image image = ReadBack();
  EXPECT_COVERAGE(image, (NdcRect{-1, -1, 0, 1}), c.expected, ViewerBlue);
}

INSTANTIATE_TEST_SUITE_P(
    D3D11, InputLayout,
    ::testing::Combine(
        ::testing::Values(
            // The viewer's pattern: elements in the program's order, the second
            // appended after the first.
            LayoutCase{"InProgramOrder",
                       L"vertexcolor.vs",
                       "ColorVertexShader",
                       {Element("POSITION", 0, Float3, 0),
                        Element("COLOR", 0, Float4, D3D11_APPEND_ALIGNED_ELEMENT)},
                       true,
                       7,
                       0,
                       {{3, Red}},
                       Red},
            // The colour first in the vertex and in the element list.
            LayoutCase{"ElementsReordered",
                       L"vertexcolor.vs",
                       "ColorVertexShader",
                       {Element("COLOR", 0, Float4, 0), Element("POSITION", 0, Float3, 16)},
                       true,
                       7,
                       4,
                       {{0, Green}},
                       Green},
            // COLOR1 listed and stored before COLOR0: the index tells them apart.
            // The program takes red and green from COLOR0, blue and alpha from
            // COLOR1.
            LayoutCase{"SemanticIndexDecides",
                       L"twocolors.vs",
                       "TwoColorVertexShader",
                       {Element("COLOR", 1, Float4, 0), Element("POSITION", 0, Float3, 16),
                        Element("COLOR", 0, Float4, 28)},
                       true,
                       11,
                       4,
                       {{0, Color1}, {7, Color0}},
                       {1, 0.5f, 0.25f, 1}},
            // Semantic names are compared without regard to case.
            LayoutCase{"NamesIgnoreCase",
                       L"vertexcolor.vs",
                       "ColorVertexShader",
                       {Element("Position", 0, Float3, 0),
                        Element("color", 0, Float4, D3D11_APPEND_ALIGNED_ELEMENT)},
                       true,
                       7,
                       0,
                       {{3, Green}},
                       Green},
            // An element the program does not read is allowed.
            LayoutCase{"ExtraElementIgnored",
                       L"vertexcolor.vs",
                       "ColorVertexShader",
                       {Element("POSITION", 0, Float3, 0), Element("NORMAL", 0, Float3, 12),
                        Element("COLOR", 0, Float4, 24)},
                       true,
                       10,
                       0,
                       {{6, Yellow}},
                       Yellow},
            LayoutCase{"MissingSemanticFails",
                       L"vertexcolor.vs",
                       "ColorVertexShader",
                       {Element("POSITION", 0, Float3, 0)},
                       false,
                       0,
                       0,
                       {},
                       {}},
            LayoutCase{"OtherNameFails",
                       L"vertexcolor.vs",
                       "ColorVertexShader",
                       {Element("POSITION", 0, Float3, 0), Element("NORMAL", 0, Float4, 12)},
                       false,
                       0,
                       0,
                       {},
                       {}},
            LayoutCase{"OtherIndexFails",
                       L"twocolors.vs",
                       "TwoColorVertexShader",
                       {Element("POSITION", 0, Float3, 0), Element("COLOR", 0, Float4, 12),
                        Element("COLOR", 2, Float4, 28)},
                       false,
                       0,
                       0,
                       {},
                       {}}),
        ::testing::Values(Bytecode::Compiled, Bytecode::Dxbc)),
    [](const ::testing::TestParamInfo<std::tuple<LayoutCase, Bytecode>>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == Bytecode::Dxbc ? "_Dxbc" : "_Compiled");
    });

}  // namespace
