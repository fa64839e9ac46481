// DXBC on the Linux platform: the translator runs in a program of its own,
// so bytecode that makes the translator library abort is refused like any
// malformed bytecode and the next program is translated as usual; a debug
// device says why it refused the bytecode. Varyings meet by semantic,
// whichever kind of bytecode either program is and whatever order each
// declares them in.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <d3d11.h>
#include <d3dcompiler.h>
#include <gtest/gtest.h>
#include <platformtest/dxbcseam.h>

#include "dxbcchecksum.h"
#include "hresult.h"
#include "pixelcheck.h"

namespace {

// The conformance suite's compiled programs, made by the Windows build.
std::vector<std::uint8_t> LoadCompiled(const char* name) {
  const std::string path = std::string("../../d3d11/programs/compiled/") + name;
  std::vector<std::uint8_t> bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    ADD_FAILURE() << path << " cannot be read.";
    return bytes;
  }
  int c = 0;
  while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<std::uint8_t>(c));
  std::fclose(file);
  return bytes;
}

// The vertex-colour program of shader model 4 with three bytes changed
// where its instructions are, checksum made good: a temporary register
// past those the program declares, on which libvkd3d-shader 1.2 fails an
// assertion and aborts (found by the DXBC fuzz test).
std::vector<std::uint8_t> AbortingBytecode() {
  std::vector<std::uint8_t> bytes = LoadCompiled("vertexcolor.vs_4_0.cso");
  if (bytes.size() != 708) {
    ADD_FAILURE() << "vertexcolor.vs_4_0.cso is not the 708 bytes the change was found in.";
    return bytes;
  }
  bytes[136] = 0xd1;
  bytes[476] = 0x21;
  bytes[478] = 0x00;
  SealDxbc(bytes);
  return bytes;
}

std::string CapturedStderr(const std::function<void()>& run) {
  std::fflush(stderr);
  FILE* file = std::tmpfile();
  if (file == nullptr) return "(no temporary file)";
  const int saved = dup(2);
  dup2(fileno(file), 2);
  run();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  std::rewind(file);
  char buffer[512];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

class DxbcTest : public ::testing::Test {
protected:
  void SetUp() override {
    D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
    ASSERT_TRUE(Succeeded(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr,
                                            D3D11_CREATE_DEVICE_DEBUG, &level, 1, D3D11_SDK_VERSION,
                                            &device, nullptr, nullptr)));
    vertexProgram = LoadCompiled("vertexcolor.vs_4_0.cso");
    ASSERT_FALSE(vertexProgram.empty());
  }
  void TearDown() override {
    platformtest::UseDxbcTranslator("");
    if (device != nullptr) {
      EXPECT_EQ(0u, device->Release());
    }
  }

  // The vertex program is made, and released.
  void ExpectVertexProgramMade() {
    ID3D11VertexShader* shader = nullptr;
    EXPECT_EQ(S_OK, device->CreateVertexShader(vertexProgram.data(), vertexProgram.size(), nullptr,
                                               &shader));
    ASSERT_NE(nullptr, shader);
    shader->Release();
  }

  ID3D11Device* device = nullptr;
  std::vector<std::uint8_t> vertexProgram;
};

TEST_F(DxbcTest, BytecodeThatAbortsTheTranslatorIsRefusedAndTheNextIsTranslated) {
  const std::vector<std::uint8_t> aborting = AbortingBytecode();
  ASSERT_FALSE(aborting.empty());
  const long stopsBefore = platformtest::DxbcTranslatorStops();
  ID3D11VertexShader* shader = nullptr;
  HRESULT hr = S_OK;
  const std::string said = CapturedStderr(
      [&] { hr = device->CreateVertexShader(aborting.data(), aborting.size(), nullptr, &shader); });
  EXPECT_EQ(E_INVALIDARG, hr);
  EXPECT_EQ(nullptr, shader);
  EXPECT_EQ(stopsBefore + 1, platformtest::DxbcTranslatorStops());
  EXPECT_EQ(0u, said.find("D3D11 ERROR: ID3D11Device::CreateVertexShader: the DXBC bytecode "
                          "could not be translated: the DXBC translator stopped with signal 6 "
                          "(SIGABRT)"))
      << said;
  // A fresh translator takes the next program.
  ExpectVertexProgramMade();
  ID3D11InputLayout* layout = nullptr;
  const D3D11_INPUT_ELEMENT_DESC position = {
      "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
  EXPECT_EQ(E_INVALIDARG,
            device->CreateInputLayout(&position, 1, aborting.data(), aborting.size(), &layout));
  EXPECT_EQ(nullptr, layout);
  EXPECT_EQ(stopsBefore + 2, platformtest::DxbcTranslatorStops());
}

TEST_F(DxbcTest, ADebugDeviceSaysWhyItRefusesTheBytecode) {
  std::vector<std::uint8_t> flipped = vertexProgram;
  flipped[200] ^= 0x10;  // the checksum no longer holds
  const std::vector<std::uint8_t> pixelProgram = LoadCompiled("vertexcolor.ps_4_0.cso");
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    size_t length;
    const char* line;
  };
  const Case cases[] = {
      {"cut short", vertexProgram, vertexProgram.size() / 2,
       "the DXBC bytecode could not be translated: reading the input signature: the bytecode is "
       "malformed"},
      {"a byte changed", flipped, flipped.size(),
       "the DXBC bytecode could not be translated: reading the input signature: the bytecode is "
       "malformed"},
      {"the other stage", pixelProgram, pixelProgram.size(),
       "the bytecode is not a program of this stage"},
      {"only the magic", vertexProgram, 4,
       "the DXBC bytecode could not be translated: reading the input signature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ID3D11VertexShader* shader = nullptr;
    HRESULT hr = S_OK;
    const std::string said = CapturedStderr(
        [&] { hr = device->CreateVertexShader(c.bytes.data(), c.length, nullptr, &shader); });
    EXPECT_EQ(E_INVALIDARG, hr);
    EXPECT_EQ(nullptr, shader);
    EXPECT_EQ(0u,
              said.find(std::string("D3D11 ERROR: ID3D11Device::CreateVertexShader: ") + c.line))
        << said;
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
  }
}

TEST_F(DxbcTest, ATranslatorThatCannotRunFailsTheCallAndIsTriedAgain) {
  platformtest::UseDxbcTranslator("/nonexistent/engine-dxbc");
  ID3D11VertexShader* shader = nullptr;
  HRESULT hr = S_OK;
  const std::string said = CapturedStderr([&] {
    hr = device->CreateVertexShader(vertexProgram.data(), vertexProgram.size(), nullptr, &shader);
  });
  EXPECT_EQ(E_FAIL, hr);
  EXPECT_EQ(nullptr, shader);
  EXPECT_NE(std::string::npos, said.find("the DXBC translator program could not be started"))
      << said;
  platformtest::UseDxbcTranslator("");
  ExpectVertexProgramMade();
}

// A program of programs/ compiled now, by the platform's compile call.
std::vector<std::uint8_t> CompiledNow(const wchar_t* file, const char* entry, const char* profile) {
  ID3DBlob* code = nullptr;
  ID3DBlob* messages = nullptr;
  const HRESULT hr =
      D3DCompileFromFile(file, nullptr, nullptr, entry, profile, 0, 0, &code, &messages);
  std::vector<std::uint8_t> bytes;
  if (SUCCEEDED(hr) && code != nullptr) {
    const auto* start = static_cast<const std::uint8_t*>(code->GetBufferPointer());
    bytes.assign(start, start + code->GetBufferSize());
  } else {
    ADD_FAILURE() << "Compiling " << entry << " failed with " << HrText(hr);
  }
  for (ID3DBlob* blob : {code, messages}) {
    if (blob != nullptr) blob->Release();
  }
  return bytes;
}

// The pixel program declares COLOR0 and TEXCOORD0 the other way round from
// the vertex program's outputs (which Direct3D itself matches by register:
// a pair it would not link as written). Each pair, of either kind of
// bytecode, meets by semantic and draws magenta.
TEST_F(DxbcTest, VaryingsMeetBySemanticWhateverTheOrderOrTheBytecode) {
  const std::vector<std::uint8_t> vs[2] = {
      CompiledNow(L"reordered.vs", "ReorderedVertexShader", "vs_5_0"),
      LoadCompiled("reordered.vs_5_0.cso")};
  const std::vector<std::uint8_t> ps[2] = {
      CompiledNow(L"reordered.ps", "ReorderedPixelShader", "ps_5_0"),
      LoadCompiled("reordered.ps_5_0.cso")};
  for (const auto& code : {vs[0], vs[1], ps[0], ps[1]}) ASSERT_FALSE(code.empty());
  ID3D11DeviceContext* context = nullptr;
  device->GetImmediateContext(&context);
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = desc.Height = 4;
  desc.MipLevels = desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.BindFlags = D3D11_BIND_RENDER_TARGET;
  ID3D11Texture2D* target = nullptr;
  ID3D11RenderTargetView* view = nullptr;
  ASSERT_EQ(S_OK, device->CreateTexture2D(&desc, nullptr, &target));
  ASSERT_EQ(S_OK, device->CreateRenderTargetView(target, nullptr, &view));
  const D3D11_VIEWPORT viewport = {0, 0, 4, 4, 0, 1};
  const char* const kinds[2] = {"compiled now", "DXBC"};
  for (int vsKind = 0; vsKind < 2; ++vsKind) {
    for (int psKind = 0; psKind < 2; ++psKind) {
      SCOPED_TRACE(std::string("vertex program ") + kinds[vsKind] + ", pixel program " +
                   kinds[psKind]);
      ID3D11VertexShader* vertex = nullptr;
      ID3D11PixelShader* pixel = nullptr;
      EXPECT_EQ(S_OK,
                device->CreateVertexShader(vs[vsKind].data(), vs[vsKind].size(), nullptr, &vertex));
      EXPECT_EQ(S_OK,
                device->CreatePixelShader(ps[psKind].data(), ps[psKind].size(), nullptr, &pixel));
      context->OMSetRenderTargets(1, &view, nullptr);
      context->RSSetViewports(1, &viewport);
      context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
      context->VSSetShader(vertex, nullptr, 0);
      context->PSSetShader(pixel, nullptr, 0);
      const float black[4] = {0, 0, 0, 1};
      context->ClearRenderTargetView(view, black);
      context->Draw(3, 0);
      EXPECT_RECT_COLOR(ReadColors(device, context, target), (PixelRect{0, 0, 4, 4}),
                        (Color{1, 0, 1, 1}));
      context->ClearState();
      for (IUnknown* object : std::initializer_list<IUnknown*>{vertex, pixel}) {
        if (object != nullptr) object->Release();
      }
    }
  }
  view->Release();
  target->Release();
  context->Release();
}

}  // namespace
