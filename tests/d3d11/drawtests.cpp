// Draws: non-indexed and instanced, where the vertex and instance IDs
// start, and per-instance data.

#include <ostream>
#include <vector>

#include "d3d11fixture.h"
#include "shadercompile.h"
#include "d3d11implementation.h"

namespace {

struct IdCase {
  const char* name;
  UINT start;  // StartVertexLocation, or BaseVertexLocation when indexed
  bool indexed;
};

void PrintTo(const IdCase& c, std::ostream* out) {
  *out << c.name;
}

class VertexIds : public D3D11Test, public ::testing::WithParamInterface<IdCase> {};

// SV_VertexID counts from 0 whatever the draw's first vertex: a draw of six
// from vertex 6 makes IDs 0 to 5, the left half.
TEST_P(VertexIds, StartAtZeroWhateverTheFirstVertex) {
  const IdCase& c = GetParam();
  ComRef<ID3DBlob> vsCode;
  ASSERT_NO_FATAL_FAILURE(CreateProgram(L"vertexid.vs", "VertexIdShader", L"vertexcolor.ps",
                                        "ColorPixelShader", vsCode));
  context->IASetInputLayout(nullptr);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  SetRasterizer(D3D11_CULL_NONE);
  Clear(ViewerBlue);
  if (c.indexed) {
    const UINT indices[] = {0, 1, 2, 3, 4, 5};
    ComRef<ID3D11Buffer> indexBuffer;
    ASSERT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_INDEX_BUFFER, D3D11_USAGE_DEFAULT, indices,
                                       sizeof(indices), indexBuffer)));
    context->IASetIndexBuffer(indexBuffer.Get(), DXGI_FORMAT_R32_UINT, 0);
    context->DrawIndexed(6, 0, static_cast<INT>(c.start));
  } else {
    context->Draw(6, c.start);
  }
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2, Height}), Green);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height}), ViewerBlue);
}

INSTANTIATE_TEST_SUITE_P(D3D11, VertexIds,
                         ::testing::Values(IdCase{"DrawFromZero", 0, false},
                                           IdCase{"DrawFromSix", 6, false},
                                           IdCase{"DrawIndexedFromZero", 0, true},
                                           IdCase{"DrawIndexedWithBaseSix", 6, true}),
                         [](const ::testing::TestParamInfo<IdCase>& info) {
                           return info.param.name;
                         });

// A deliberately wrong scene fails the same check: IDs 6 to 11 land on the
// right.
TEST_F(D3D11Test, VertexIdsSixToElevenLandOnTheRight) {
  ComRef<ID3DBlob> vsCode;
  ASSERT_NO_FATAL_FAILURE(CreateProgram(L"vertexid.vs", "VertexIdShader", L"vertexcolor.ps",
                                        "ColorPixelShader", vsCode));
  context->IASetInputLayout(nullptr);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  SetRasterizer(D3D11_CULL_NONE);
  Clear(ViewerBlue);
  context->Draw(12, 0);
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2, Height}), Green);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height}), Red);
}

struct InstanceCase {
  const char* name;
  UINT instances;
  UINT startInstance;
  bool indexed;
  bool byId;  // the band from SV_InstanceID, else from the instance's data
};

void PrintTo(const InstanceCase& c, std::ostream* out) {
  *out << c.name;
}

class Instances : public D3D11Test, public ::testing::WithParamInterface<InstanceCase> {};

// Instance n reads the n-th colour past StartInstanceLocation and lies in
// row band n: SV_InstanceID counts from 0, the per-instance data from the
// start instance.
TEST_P(Instances, ReadTheirOwnDataInTheirOwnBand) {
  const InstanceCase& c = GetParam();
  if (c.byId && WineCompilerLacksInstanceId()) {
    GTEST_SKIP() << "Wine's compiler has no SV_InstanceID";
  }
  ComRef<ID3DBlob> vsCode;
  ASSERT_NO_FATAL_FAILURE(CreateProgram(L"vertexid.vs",
                                        c.byId ? "InstanceIdShader" : "InstanceDataShader",
                                        L"vertexcolor.ps", "ColorPixelShader", vsCode));
  const D3D11_INPUT_ELEMENT_DESC elements[] = {
      {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 0, D3D11_INPUT_PER_INSTANCE_DATA, 1},
      {"TEXCOORD", 0, DXGI_FORMAT_R32_FLOAT, 1, 16, D3D11_INPUT_PER_INSTANCE_DATA, 1}};
  ASSERT_TRUE(
      Succeeded(device->CreateInputLayout(elements, c.byId ? 1 : 2, vsCode->GetBufferPointer(),
                                          vsCode->GetBufferSize(), layout.Put())));
  context->IASetInputLayout(layout.Get());
  // Each instance's colour and the top of its band; instance n of a draw
  // belongs in band n.
  struct InstanceData {
    Color color;
    float top;
  };
  const Color colors[] = {White, Red, Green, Yellow, Black, White};
  std::vector<InstanceData> data;
  for (UINT i = 0; i < 6; ++i) {
    const float band = static_cast<float>(i) - static_cast<float>(c.startInstance);
    data.push_back({colors[i], 1.0f - 0.5f * band});
  }
  ComRef<ID3D11Buffer> colorBuffer;
  ASSERT_TRUE(
      Succeeded(CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, data.data(),
                             static_cast<UINT>(data.size() * sizeof(InstanceData)), colorBuffer)));
  ID3D11Buffer* buffers[] = {colorBuffer.Get()};
  const UINT stride = sizeof(InstanceData), offset = 0;
  context->IASetVertexBuffers(1, 1, buffers, &stride, &offset);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  SetRasterizer(D3D11_CULL_NONE);
  Clear(ViewerBlue);
  if (c.indexed) {
    const UINT indices[] = {0, 1, 2, 3, 4, 5};
    ComRef<ID3D11Buffer> indexBuffer;
    ASSERT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_INDEX_BUFFER, D3D11_USAGE_DEFAULT, indices,
                                       sizeof(indices), indexBuffer)));
    context->IASetIndexBuffer(indexBuffer.Get(), DXGI_FORMAT_R32_UINT, 0);
    context->DrawIndexedInstanced(6, c.instances, 0, 0, c.startInstance);
  } else {
    context->DrawInstanced(6, c.instances, 0, c.startInstance);
  }
  Image image = ReadBack();
  const UINT band = Height / 4;
  for (UINT n = 0; n < 4; ++n) {
    SCOPED_TRACE(::testing::Message() << "band " << n);
    const Color expected = n < c.instances ? colors[c.startInstance + n] : ViewerBlue;
    EXPECT_RECT_COLOR(image, (PixelRect{0, n * band, Width / 2, (n + 1) * band}), expected);
  }
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height}), ViewerBlue);
}

INSTANTIATE_TEST_SUITE_P(
    D3D11, Instances,
    ::testing::Values(InstanceCase{"One", 1, 0, false, false},
                      InstanceCase{"Four", 4, 0, false, false},
                      InstanceCase{"ThreeFromTheSecond", 3, 1, false, false},
                      InstanceCase{"TwoIndexedFromTheThird", 2, 2, true, false},
                      InstanceCase{"FourById", 4, 0, false, true},
                      InstanceCase{"ThreeFromTheSecondById", 3, 1, false, true},
                      InstanceCase{"FourIndexedById", 4, 0, true, true},
                      InstanceCase{"TwoIndexedFromTheThirdById", 2, 2, true, true}),
    [](const ::testing::TestParamInfo<InstanceCase>& info) { return info.param.name; });

}  // namespace

namespace {

struct StepRateCase {
  const char* name;
  UINT colorRate;  // COLOR's InstanceDataStepRate
  UINT bandRate;   // TEXCOORD's (the band's top)
  UINT instances;
  UINT startInstance;
  // The colour of each of the four row bands, from the top; the colours of
  // the data are White, Red, Green, Yellow, Black, White.
  Color bands[4];
};

void PrintTo(const StepRateCase& c, std::ostream* out) {
  *out << c.name;
}

class StepRates : public D3D11Test, public ::testing::WithParamInterface<StepRateCase> {};

// Instance n reads element StartInstanceLocation + n / rate of each
// per-instance element (the first for every instance when the rate is 0).
// Element k of the band data puts the quad in band k - StartInstanceLocation;
// a later instance in a band already drawn fails the depth test.
TEST_P(StepRates, EachElementStepsEveryRateInstances) {
  const StepRateCase& c = GetParam();
  ComRef<ID3DBlob> vsCode;
  ASSERT_NO_FATAL_FAILURE(CreateProgram(L"vertexid.vs", "InstanceDataShader", L"vertexcolor.ps",
                                        "ColorPixelShader", vsCode));
  const D3D11_INPUT_ELEMENT_DESC elements[] = {
      {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 0, D3D11_INPUT_PER_INSTANCE_DATA,
       c.colorRate},
      {"TEXCOORD", 0, DXGI_FORMAT_R32_FLOAT, 2, 0, D3D11_INPUT_PER_INSTANCE_DATA, c.bandRate}};
  ASSERT_TRUE(Succeeded(device->CreateInputLayout(elements, 2, vsCode->GetBufferPointer(),
                                                  vsCode->GetBufferSize(), layout.Put())));
  context->IASetInputLayout(layout.Get());
  const Color colors[] = {White, Red, Green, Yellow, Black, White};
  float tops[6];
  for (UINT k = 0; k < 6; ++k) {
    tops[k] = 1.0f - 0.5f * (static_cast<float>(k) - static_cast<float>(c.startInstance));
  }
  ComRef<ID3D11Buffer> colorBuffer, bandBuffer;
  ASSERT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, colors,
                                     sizeof(colors), colorBuffer)));
  ASSERT_TRUE(Succeeded(
      CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, tops, sizeof(tops), bandBuffer)));
  ID3D11Buffer* buffers[] = {colorBuffer.Get(), bandBuffer.Get()};
  const UINT strides[] = {sizeof(Color), sizeof(float)}, offsets[] = {0, 0};
  context->IASetVertexBuffers(1, 2, buffers, strides, offsets);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  SetRasterizer(D3D11_CULL_NONE);
  Clear(ViewerBlue);
  context->DrawInstanced(6, c.instances, 0, c.startInstance);
  Image image = ReadBack();
  const UINT band = Height / 4;
  for (UINT n = 0; n < 4; ++n) {
    SCOPED_TRACE(::testing::Message() << "band " << n);
    EXPECT_RECT_COLOR(image, (PixelRect{0, n * band, Width / 2, (n + 1) * band}), c.bands[n]);
  }
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height}), ViewerBlue);
}

constexpr Color None = ViewerBlue;

INSTANTIATE_TEST_SUITE_P(
    D3D11, StepRates,
    ::testing::Values(
        StepRateCase{"EveryInstance", 1, 1, 4, 0, {White, Red, Green, Yellow}},
        StepRateCase{"ColourEverySecond", 2, 1, 4, 0, {White, White, Red, Red}},
        StepRateCase{"ColourEveryThird", 3, 1, 4, 0, {White, White, White, Red}},
        // Instances 1 and 3 land on 0 and 2, and lose the depth test.
        StepRateCase{"BandEverySecond", 1, 2, 4, 0, {White, Green, None, None}},
        StepRateCase{"ColourEverySecondFromTheSecond", 2, 1, 3, 1, {Red, Red, Green, None}},
        StepRateCase{"ColourNeverSteps", 0, 1, 4, 0, {White, White, White, White}},
        StepRateCase{"ColourNeverStepsFromTheThird", 0, 1, 2, 2, {Green, Green, None, None}}),
    [](const ::testing::TestParamInfo<StepRateCase>& info) { return info.param.name; });

}  // namespace
