// Constant buffers of the vertex stage: three matrices at b0, transposed from
// row-major as the viewer writes them, and a record of packed three-float
// vectors at b1; and dynamic buffers rewritten with WRITE_DISCARD between
// draws.

#include <d3dx10math.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "d3d11fixture.h"

namespace {

constexpr UINT MatrixBufferSize = 192;
constexpr UINT RecordBufferSize = 112;

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

D3DXMATRIX Translation(float x, float y, float z) {
  D3DXMATRIX m = Identity();
  m._41 = x;
  m._42 = y;
  m._43 = z;
  return m;
}

D3DXMATRIX Scaling(float x, float y, float z) {
  D3DXMATRIX m = Identity();
  m._11 = x;
  m._22 = y;
  m._33 = z;
  return m;
}

D3DXMATRIX ViewerProjection(float aspect) {
  D3DXMATRIX m;
  D3DXMatrixPerspectiveFovLH(&m, D3DX_PI / 4, aspect, 0.1f, 1000.0f);
  return m;
}

// The model the constant-buffer draws use: a square of side 0.5 around the
// origin at z = 0.5, two clockwise triangles.
const float SquarePositions[] = {
    -0.25f, -0.25f, 0.5f, -0.25f, 0.25f, 0.5f, 0.25f, 0.25f,  0.5f,
    -0.25f, -0.25f, 0.5f, 0.25f,  0.25f, 0.5f, 0.25f, -0.25f, 0.5f,
};

class ConstantBuffers : public D3D11Test {
protected:
  void TearDown() override {
    squareBuffer.Reset();
    recordBuffer.Reset();
    matrixBuffer.Reset();
    D3D11Test::TearDown();
  }

  // The constants program with a POSITION-only layout, its two dynamic
  // constant buffers bound to vertex slots 0 and 1, and the square bound.
  void UseConstantsProgram() {
    ComRef<ID3DBlob> vsCode;
    ASSERT_NO_FATAL_FAILURE(CreateProgram(L"constants.vs", "ConstantsVertexShader",
                                          L"vertexcolor.ps", "ColorPixelShader", vsCode));
    D3D11_INPUT_ELEMENT_DESC element = {
        "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
    ASSERT_TRUE(Succeeded(device->CreateInputLayout(&element, 1, vsCode->GetBufferPointer(),
                                                    vsCode->GetBufferSize(), layout.Put())));
    context->IASetInputLayout(layout.Get());

    ASSERT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_CONSTANT_BUFFER, D3D11_USAGE_DYNAMIC, nullptr,
                                       MatrixBufferSize, matrixBuffer)));
    ASSERT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_CONSTANT_BUFFER, D3D11_USAGE_DYNAMIC, nullptr,
                                       RecordBufferSize, recordBuffer)));
    ID3D11Buffer* matrices = matrixBuffer.Get();
    ID3D11Buffer* record = recordBuffer.Get();
    context->VSSetConstantBuffers(0, 1, &matrices);
    context->VSSetConstantBuffers(1, 1, &record);

    ASSERT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT,
                                       SquarePositions, sizeof SquarePositions, squareBuffer)));
    ID3D11Buffer* vertices = squareBuffer.Get();
    UINT stride = 12, offset = 0;
    context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  }

  // Writes the three matrices transposed, at 0, 64 and 128, as the viewer's
  // light shader does.
  void WriteMatrices(D3DXMATRIX world, D3DXMATRIX view, D3DXMATRIX projection) {
    D3DXMatrixTranspose(&world, &world);
    D3DXMatrixTranspose(&view, &view);
    D3DXMatrixTranspose(&projection, &projection);
    D3D11_MAPPED_SUBRESOURCE mapped;
    ASSERT_TRUE(
        Succeeded(context->Map(matrixBuffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)));
    auto* bytes = static_cast<std::uint8_t*>(mapped.pData);
    std::memcpy(bytes, &world, 64);
    std::memcpy(bytes + 64, &view, 64);
    std::memcpy(bytes + 128, &projection, 64);
    context->Unmap(matrixBuffer.Get(), 0);
  }

  // The record: floats at the given byte offsets, zero elsewhere.
  void WriteRecord(const std::vector<std::pair<UINT, float>>& values) {
    std::uint8_t record[RecordBufferSize] = {};
    for (const auto& v : values) std::memcpy(record + v.first, &v.second, 4);
    D3D11_MAPPED_SUBRESOURCE mapped;
    ASSERT_TRUE(
        Succeeded(context->Map(recordBuffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)));
    std::memcpy(mapped.pData, record, sizeof record);
    context->Unmap(recordBuffer.Get(), 0);
  }

  void DrawSquare() { ASSERT_NO_FATAL_FAILURE(DrawIndexedCount(6)); }

  ComRef<ID3D11Buffer> matrixBuffer;
  ComRef<ID3D11Buffer> recordBuffer;
  ComRef<ID3D11Buffer> squareBuffer;
};

// Byte offsets in the record that the constants program reads into the
// red, green, blue and alpha of its colour.
constexpr UINT RedOffset = 16, GreenOffset = 44, BlueOffset = 80, AlphaOffset = 96;
const std::vector<std::pair<UINT, float>> OpaqueRed = {{RedOffset, 1}, {AlphaOffset, 1}};

struct MatrixCase {
  const char* name;
  D3DXMATRIX world, view, projection;
  NdcRect expected;  // where the square lands
};

void PrintTo(const MatrixCase& c, std::ostream* out) {
  *out << c.name;
}

class Matrices : public ConstantBuffers, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(Matrices, PlaceTheSquare) {
  const MatrixCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(UseConstantsProgram());
  ASSERT_NO_FATAL_FAILURE(WriteMatrices(c.world, c.view, c.projection));
  ASSERT_NO_FATAL_FAILURE(WriteRecord(OpaqueRed));
  Clear(ViewerBlue);
  ASSERT_NO_FATAL_FAILURE(DrawSquare());
  Image image = ReadBack();
  EXPECT_COVERAGE(image, c.expected, Red, ViewerBlue);
}

// The viewer's projection for a 64 x 48 target: yScale = 1 / tan(pi / 8) and
// xScale = yScale / (64 / 48); a point at view distance d lands at x * xScale
// / d, y * yScale / d.
constexpr float YScale = 2.41421356f, XScale = YScale * 0.75f;
// Nothing in view: every pixel keeps the clear colour.
constexpr NdcRect Nothing{0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    D3D11, Matrices,
    ::testing::Values(
        MatrixCase{"Identity", Identity(), Identity(), Identity(), {-0.25f, -0.25f, 0.25f, 0.25f}},
        MatrixCase{"WorldTranslates",
                   Translation(0.5f, 0, 0),
                   Identity(),
                   Identity(),
                   {0.25f, -0.25f, 0.75f, 0.25f}},
        MatrixCase{"ViewScales",
                   Identity(),
                   Scaling(0.5f, 1, 1),
                   Identity(),
                   {-0.125f, -0.25f, 0.125f, 0.25f}},
        MatrixCase{"ProjectionTranslates",
                   Identity(),
                   Identity(),
                   Translation(0, 0.5f, 0),
                   {-0.25f, 0.25f, 0.25f, 0.75f}},
        // World, then view, then projection: any other order or slot puts
        // the square elsewhere.
        MatrixCase{"AppliedInOrder",
                   Translation(0.5f, 0, 0),
                   Scaling(0.5f, 1, 1),
                   Translation(-0.5f, 0.5f, 0),
                   {-0.375f, 0.25f, -0.125f, 0.75f}},
        // The viewer's projection (near 0.1, far 1000): a square of side 2 at
        // distance 5, then squares just inside and outside the two planes.
        MatrixCase{"ViewerPerspective",
                   Scaling(4, 4, 1),
                   Translation(0, 0, 4.5f),
                   ViewerProjection(64.0f / 48.0f),
                   {-XScale / 5, -YScale / 5, XScale / 5, YScale / 5}},
        MatrixCase{"InsideTheNearPlane",
                   Scaling(0.2f, 0.2f, 1),
                   Translation(0, 0, -0.3f),
                   ViewerProjection(64.0f / 48.0f),
                   {-XScale / 4, -YScale / 4, XScale / 4, YScale / 4}},
        MatrixCase{"BeforeTheNearPlane", Scaling(0.2f, 0.2f, 1), Translation(0, 0, -0.45f),
                   ViewerProjection(64.0f / 48.0f), Nothing},
        MatrixCase{"InsideTheFarPlane",
                   Scaling(1200, 1200, 1),
                   Translation(0, 0, 899.5f),
                   ViewerProjection(64.0f / 48.0f),
                   {-XScale / 3, -YScale / 3, XScale / 3, YScale / 3}},
        MatrixCase{"BeyondTheFarPlane", Scaling(1200, 1200, 1), Translation(0, 0, 1099.5f),
                   ViewerProjection(64.0f / 48.0f), Nothing}),
    [](const ::testing::TestParamInfo<MatrixCase>& info) { return info.param.name; });

struct RecordCase {
  const char* name;
  UINT offset;  // byte offset of the one non-zero float
  int channel;  // the colour channel that reads it: 0 red ... 3 alpha, -1 none
};

void PrintTo(const RecordCase& c, std::ostream* out) {
  *out << c.name;
}

class Record : public ConstantBuffers, public ::testing::WithParamInterface<RecordCase> {};

// Vectors of three floats follow each other at 12-byte strides, also where
// one crosses a 16-byte register; a reader that packed them at 16 bytes would
// find the value in the wrong field.
TEST_P(Record, IsReadAtTwelveByteStrides) {
  const RecordCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(UseConstantsProgram());
  ASSERT_NO_FATAL_FAILURE(WriteMatrices(Identity(), Identity(), Identity()));
  ASSERT_NO_FATAL_FAILURE(WriteRecord({{c.offset, 0.8f}}));
  Clear(White);
  ASSERT_NO_FATAL_FAILURE(DrawSquare());
  Image image = ReadBack();
  float channels[4] = {0, 0, 0, 0};
  if (c.channel >= 0) channels[c.channel] = 0.8f;
  Color expected{channels[0], channels[1], channels[2], channels[3]};
  EXPECT_COVERAGE(image, (NdcRect{-0.25f, -0.25f, 0.25f, 0.25f}), expected, White);
}

INSTANTIATE_TEST_SUITE_P(
    D3D11, Record,
    ::testing::Values(
        // The fields the program reads.
        RecordCase{"LightSecondColorY", RedOffset, 0},
        RecordCase{"CameraPositionZ", GreenOffset, 1}, RecordCase{"DiffuseZ", BlueOffset, 2},
        RecordCase{"SpecularPower", AlphaOffset, 3},
        // Their neighbours, which it does not read.
        RecordCase{"LightSecondColorX", 12, -1}, RecordCase{"LightSecondColorZ", 20, -1},
        RecordCase{"CameraPositionY", 40, -1}, RecordCase{"EmissiveX", 48, -1},
        RecordCase{"DiffuseY", 76, -1}, RecordCase{"SpecularX", 84, -1},
        RecordCase{"SpecularZ", 92, -1}, RecordCase{"Tail", 100, -1}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

// Eight draws into eight columns of 8 pixels, rewriting a dynamic buffer
// with WRITE_DISCARD before each: every draw keeps the data it was given,
// whatever is written after it.
constexpr int Strips = 8;

Color StripColor(int i) {
  return Color{(i + 1) / 8.0f, 1 - i / 8.0f, 0, 1};
}

TEST_F(ConstantBuffers, DiscardBetweenDrawsKeepsEachDrawsConstants) {
  ASSERT_NO_FATAL_FAILURE(UseConstantsProgram());
  Clear(ViewerBlue);
  for (int i = 0; i < Strips; ++i) {
    // The square scaled to a column of the full height, moved to column i.
    ASSERT_NO_FATAL_FAILURE(
        WriteMatrices(Scaling(0.5f, 4, 1), Translation(-0.875f + 0.25f * i, 0, 0), Identity()));
    Color color = StripColor(i);
    ASSERT_NO_FATAL_FAILURE(
        WriteRecord({{RedOffset, color.r}, {GreenOffset, color.g}, {AlphaOffset, color.a}}));
    ASSERT_NO_FATAL_FAILURE(DrawSquare());
  }
  Image image = ReadBack();
  for (int i = 0; i < Strips; ++i) {
    SCOPED_TRACE(i);
    EXPECT_RECT_COLOR(image, (PixelRect{8u * i, 0, 8u * i + 8, Height}), StripColor(i));
  }
}

TEST_F(D3D11Test, DiscardBetweenDrawsKeepsEachDrawsVertices) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  ComRef<ID3D11Buffer> vertices;
  ASSERT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DYNAMIC, nullptr,
                                     6 * sizeof(ColorVertex), vertices)));
  ID3D11Buffer* buffer = vertices.Get();
  UINT stride = sizeof(ColorVertex), offset = 0;
  context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  Clear(ViewerBlue);
  for (int i = 0; i < Strips; ++i) {
    float left = -1 + 0.25f * i, right = left + 0.25f;
    Color c = StripColor(i);
    const ColorVertex quad[6] = {{left, -1, 0.5f, c}, {left, 1, 0.5f, c},  {right, 1, 0.5f, c},
                                 {left, -1, 0.5f, c}, {right, 1, 0.5f, c}, {right, -1, 0.5f, c}};
    D3D11_MAPPED_SUBRESOURCE mapped;
    ASSERT_TRUE(Succeeded(context->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)));
    std::memcpy(mapped.pData, quad, sizeof quad);
    context->Unmap(buffer, 0);
    ASSERT_NO_FATAL_FAILURE(DrawIndexedCount(6));
  }
  Image image = ReadBack();
  for (int i = 0; i < Strips; ++i) {
    SCOPED_TRACE(i);
    EXPECT_RECT_COLOR(image, (PixelRect{8u * i, 0, 8u * i + 8, Height}), StripColor(i));
  }
}

}  // namespace
