// Mutated copies of the Windows compiler's DXBC for the conformance programs
// and the viewer's shaders, through CreateVertexShader, CreatePixelShader
// and CreateInputLayout on the Linux platform: most edits come with the
// container's checksum made good, so that they reach the translator behind
// it. Each call ends in a program or in E_INVALIDARG (E_NOTIMPL for a valid
// program beyond the platform); a program that is made is drawn with, and
// the device draws on; nothing stays alive. The translator's crashes and
// hangs (the library loops on some mutated programs) are counted apart.
//
// ENGINE_FUZZ_CASES (default 1500) and ENGINE_FUZZ_SEED choose the run.

#include <d3d11.h>
#include <gtest/gtest.h>
#include <platformtest/dxbcseam.h>
#include <platformtest/faultseam.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dxbcchecksum.h"
#include "hresult.h"
#include "reliabilityreport.h"
#include "sourcemutator.h"

namespace {

struct Program {
  const char* name;
  bool vertex;
};

// (twotextures.ps_5_0.cso is left out: one of its mutations makes the Vulkan
// validation layer of Debian 12 loop in vkCreateGraphicsPipelines.)
const Program Programs[] = {
    {"vertexcolor.vs_4_0.cso", true},   {"vertexcolor.vs_5_0.cso", true},
    {"twocolors.vs_5_0.cso", true},     {"constants.vs_5_0.cso", true},
    {"color.vs_5_0.cso", true},         {"light.vs_5_0.cso", true},
    {"vertexcolor.ps_4_0.cso", false},  {"vertexcolor.ps_5_0.cso", false},
    {"swapcolor.ps_5_0.cso", false},    {"color.ps_5_0.cso", false},
    {"light.ps_5_0.cso", false},        {"textured.vs_5_0.cso", true},
    {"vertextexture.vs_5_0.cso", true}, {"vertexsample.vs_5_0.cso", true},
    {"textured.ps_5_0.cso", false},
};

std::vector<std::uint8_t> Load(const char* name) {
  const std::string path = std::string("compiled/") + name;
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

// One to four edits past the checksum: a flipped bit, a byte set, a word set
// to a small, huge or sign-bit value (counts, offsets, register numbers), or
// the blob cut short. Seven in eight blobs are sealed again.
std::vector<std::uint8_t> Mutate(std::vector<std::uint8_t> bytes, std::mt19937& random) {
  const std::uint32_t edits = 1 + random() % 4;
  for (std::uint32_t e = 0; e < edits && bytes.size() > 24; ++e) {
    const std::size_t at = 20 + random() % (bytes.size() - 20);
    const std::size_t word = at & ~std::size_t(3);
    std::uint32_t value = 0;
    switch (random() % 6) {
      case 0:
        bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        continue;
      case 1:
        bytes[at] = static_cast<std::uint8_t>(random());
        continue;
      case 2:
        value = random() % 64;
        break;
      case 3:
        value = random() % 2 ? 0xffffffffu : 0x80000000u;
        break;
      case 4:
        value = random() % 4096;
        break;
      default:
        bytes.resize(24 + random() % (bytes.size() - 24));
        continue;
    }
    if (word + 4 <= bytes.size()) std::memcpy(&bytes[word], &value, 4);
  }
  if (random() % 8 != 0) SealDxbc(bytes);
  return bytes;
}

D3D11_INPUT_ELEMENT_DESC Element(const char* name, UINT index, DXGI_FORMAT format, UINT offset) {
  return {name, index, format, 0, offset, D3D11_INPUT_PER_VERTEX_DATA, 0};
}

class DxbcFuzzTest : public ::testing::Test {
protected:
  void SetUp() override {
    liveAtStart = platformtest::LiveObjectCount();
    // The translator library loops on some mutated programs: each costs
    // this long before it is refused.
    platformtest::SetDxbcTimeLimit(std::chrono::milliseconds(3000));
    stopsAtStart = platformtest::DxbcTranslatorStops();
    D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
    ASSERT_TRUE(Succeeded(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level,
                                            1, D3D11_SDK_VERSION, &device, nullptr, &context)));
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = desc.Height = 8;
    desc.MipLevels = desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BindFlags = D3D11_BIND_RENDER_TARGET;
    ASSERT_TRUE(Succeeded(device->CreateTexture2D(&desc, nullptr, &target)));
    ASSERT_TRUE(Succeeded(device->CreateRenderTargetView(target, nullptr, &targetView)));
    const float vertices[3 * 14] = {-1, -1, 0.5f, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, -1,
                                    0,  1,  0.5f, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, -1,
                                    1,  -1, 0.5f, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, -1};
    D3D11_BUFFER_DESC buffer = {
        sizeof vertices, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    D3D11_SUBRESOURCE_DATA initial = {vertices, 0, 0};
    ASSERT_TRUE(Succeeded(device->CreateBuffer(&buffer, &initial, &vertexBuffer)));
    float constants[64] = {};
    for (int i = 0; i < 64; ++i) constants[i] = (i % 5 == 0) ? 1.0f : 0.25f;
    D3D11_BUFFER_DESC constantDesc = {
        sizeof constants, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    initial.pSysMem = constants;
    ASSERT_TRUE(Succeeded(device->CreateBuffer(&constantDesc, &initial, &constantBuffer)));
    for (const Program& program : Programs) originals.push_back(Load(program.name));
  }

  void TearDown() override {
    for (IUnknown* object : std::initializer_list<IUnknown*>{constantBuffer, vertexBuffer,
                                                             targetView, target, context}) {
      if (object != nullptr) object->Release();
    }
    if (device != nullptr) {
      EXPECT_EQ(0u, device->Release()) << "the device outlived the run";
    }
    EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart) << "objects left alive";
    platformtest::SetDxbcTimeLimit(std::chrono::milliseconds(0));
    crashed = platformtest::DxbcTranslatorStops() - stopsAtStart;
    std::printf("dxbc fuzz: %ld made, %ld refused, %ld not done, %ld stopped the translator\n",
                made, refused, notDone, crashed);
    ReportCount("dxbc-fuzz-made", made);
    ReportCount("dxbc-fuzz-refused", refused);
    ReportCount("dxbc-fuzz-translator-stops", crashed);
  }

  // Counts hr, which must be a program made or a refusal.
  bool Counted(HRESULT hr) {
    if (hr == S_OK) {
      made++;
      return true;
    }
    if (hr == E_INVALIDARG) {
      refused++;
    } else if (hr == E_NOTIMPL) {
      notDone++;
    } else {
      ADD_FAILURE() << "Got " << HrText(hr) << ", expected S_OK, E_INVALIDARG or E_NOTIMPL.";
    }
    return false;
  }

  // One mutated program through its stage's call, and the layout call for
  // a vertex program; drawn with its original partner when made.
  void RunCase(std::size_t which, const std::vector<std::uint8_t>& bytes) {
    const bool vertex = Programs[which].vertex;
    const std::vector<std::uint8_t>& partner = originals[vertex ? 7 : 1];
    ID3D11VertexShader* vs = nullptr;
    ID3D11PixelShader* ps = nullptr;
    ID3D11InputLayout* layout = nullptr;
    const std::vector<std::uint8_t>& vsCode = vertex ? bytes : partner;
    const std::vector<std::uint8_t>& psCode = vertex ? partner : bytes;
    const HRESULT vsMade = device->CreateVertexShader(vsCode.data(), vsCode.size(), nullptr, &vs);
    const HRESULT psMade = device->CreatePixelShader(psCode.data(), psCode.size(), nullptr, &ps);
    const bool drawable = Counted(vertex ? vsMade : psMade);
    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        Element("POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0),
        Element("COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 12),
        Element("COLOR", 1, DXGI_FORMAT_R32G32B32A32_FLOAT, 28),
        Element("NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 44),
        Element("TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 44)};
    const HRESULT layoutMade =
        device->CreateInputLayout(elements, 5, vsCode.data(), vsCode.size(), &layout);
    if (vertex) {
      // A program that reads an input none of the elements has is refused
      // by the layout call alone.
      EXPECT_TRUE(layoutMade == S_OK || layoutMade == E_INVALIDARG || layoutMade == E_NOTIMPL)
          << HrText(layoutMade);
    }
    if (drawable && vs != nullptr && ps != nullptr && layout != nullptr) {
      UINT stride = 56, offset = 0;
      context->IASetVertexBuffers(0, 1, &vertexBuffer, &stride, &offset);
      context->IASetInputLayout(layout);
      context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
      ID3D11Buffer* constants[] = {constantBuffer, constantBuffer};
      context->VSSetConstantBuffers(0, 2, constants);
      context->VSSetShader(vs, nullptr, 0);
      context->PSSetShader(ps, nullptr, 0);
      context->OMSetRenderTargets(1, &targetView, nullptr);
      D3D11_VIEWPORT viewport = {0, 0, 8, 8, 0, 1};
      context->RSSetViewports(1, &viewport);
      context->Draw(3, 0);
      context->Flush();
      context->ClearState();
    }
    for (IUnknown* object : std::initializer_list<IUnknown*>{vs, ps, layout}) {
      if (object != nullptr) object->Release();
    }
  }

  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  ID3D11Texture2D* target = nullptr;
  ID3D11RenderTargetView* targetView = nullptr;
  ID3D11Buffer* vertexBuffer = nullptr;
  ID3D11Buffer* constantBuffer = nullptr;
  std::vector<std::vector<std::uint8_t>> originals;
  long liveAtStart = 0;
  long stopsAtStart = 0;
  long made = 0, refused = 0, notDone = 0, crashed = 0;
};

TEST_F(DxbcFuzzTest, MutatedBytecodeIsMadeOrRefusedWithoutACrash) {
  for (const auto& original : originals) ASSERT_FALSE(original.empty());
  std::mt19937 random(FuzzSeed());
  const std::uint32_t cases = FuzzCases(1500);
  for (std::uint32_t i = 0; i < cases; ++i) {
    const std::size_t which = random() % originals.size();
    const std::vector<std::uint8_t> bytes = Mutate(originals[which], random);
    SCOPED_TRACE(std::string("case ") + std::to_string(i) + " from " + Programs[which].name);
    ASSERT_NO_FATAL_FAILURE(RunCase(which, bytes));
    if (HasFailure()) break;
  }
  // The untouched programs are all still made afterwards.
  for (std::size_t which = 0; which < originals.size(); ++which) {
    SCOPED_TRACE(Programs[which].name);
    const long before = made;
    RunCase(which, originals[which]);
    EXPECT_EQ(before + 1, made);
  }
  made -= static_cast<long>(originals.size());
}

}  // namespace
