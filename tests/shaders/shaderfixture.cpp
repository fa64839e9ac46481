/*
 * Gives each shader test a window, a device and a working directory of shader sources, and gives
 * drawing tests an offscreen target as well. The two ShaderKind records hold what differs between
 * the shaders, and Initialize, Shutdown and BindTriangle choose by comparing a kind's address with
 * LightShader. The object baseline is taken once the device exists, so whatever is made later must
 * be gone when TearDown counts again. ShaderDrawTest therefore builds on top of the base SetUp and
 * releases its own objects before the base TearDown.
 */
#include "shaderfixture.h"

#include <d3dx11async.h>

#include <fstream>
#include <iterator>

#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>
#ifndef _WIN32
#include <platformtest/faultseam.h>
#include <platformtest/headlessseam.h>
#endif

#include "capturedboxes.h"
#include "hresult.h"
#include "testwindow.h"

// The last two values are traceFirst and objects. The 5 objects are two shaders, the input layout
// and two buffers.
const ShaderKind LightShader = {"light",
                                "light.vs",
                                "light.ps",
                                "LightVertexShader",
                                "LightPixelShader",
                                D3D10_SHADER_DEBUG | D3D10_SHADER_ENABLE_STRICTNESS,
                                "lightshaderclass.cpp",
                                true,
                                5};
// One constant buffer instead of two makes 4 objects, and false puts the class's own box before
// the trace.
const ShaderKind ColorShader = {"color",
                                "color.vs",
                                "color.ps",
                                "ColorVertexShader",
                                "ColorPixelShader",
                                D3D10_SHADER_ENABLE_STRICTNESS,
                                "colorshaderclass.cpp",
                                false,
                                4};
// Pointers to the records themselves, since copies would fail the address comparisons.
const ShaderKind* const BothShaders[2] = {&LightShader, &ColorShader};

namespace {

const wchar_t* const ClassName = L"ShaderTest";

}  // namespace

// Turns each char into one wchar_t without decoding, so the text has to be ASCII.
std::wstring Wide(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

// Gives the bytes that a text-mode stream leaves on disk: on Windows "a\n" becomes "a\r\n".
// ReadFile reads in binary mode and so sees the added '\r'.
std::string AsTextFile(const std::string& messages) {
#ifdef _WIN32
  std::string text;
  for (char c : messages) {
    if (c == '\n') {
      text += '\r';
    }
    text += c;
  }
  return text;
#else
  return messages;
#endif
}

std::vector<std::wstring> InClassOrder(const ShaderKind& kind, const std::wstring& box) {
  if (kind.traceFirst) {
    return {L"trace", box};
  }
  return {box, L"trace"};
}

// Compiles a kind's file without its shader class, to get the compiler's own result and messages.
// The file name is relative, so the sources directory must have been entered. messages must not be
// null and ends up empty if the compiler returns no message blob.
HRESULT CompileDirectly(const ShaderKind& kind, bool vertex, std::string* messages) {
  ID3D10Blob* code = nullptr;
  ID3D10Blob* errors = nullptr;
  const std::wstring file = Wide(vertex ? kind.vsFile : kind.psFile);
  HRESULT result = D3DX11CompileFromFileW(
      file.c_str(), nullptr, nullptr, vertex ? kind.vsEntry : kind.psEntry,
      vertex ? "vs_5_0" : "ps_5_0", kind.flags, 0, nullptr, &code, &errors, nullptr);
  messages->clear();
  if (errors != nullptr) {
    // The length comes from the blob, so a terminating zero counted in it stays in the string.
    messages->assign(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
    errors->Release();
  }
  // Checked apart from the result, as a successful compile can return warnings along with its
  // code.
  if (code != nullptr) {
    code->Release();
  }
  return result;
}

void ShaderTest::SetUp() {
#ifndef _WIN32
  platformtest::UseHeadlessWindows(1280, 1024);
  platformtest::ClearFaults();
#endif
  platformtest::CaptureMessageBoxes();
  platformtest::CaptureTraces();

  window = MakeTestWindow(ClassName, 320, 240);
  ASSERT_NE(window, nullptr);

  // Shader model 5.0, which vs_5_0 and ps_5_0 ask for, needs feature level 11.0.
  D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
  ASSERT_TRUE(
      Succeeded(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1,
                                  D3D11_SDK_VERSION, device.Put(), nullptr, context.Put())));
#ifndef _WIN32
  // The device and context are part of this count, so TearDown must compare before it releases
  // them.
  liveAtStart = platformtest::LiveObjectCount();
#endif

  ASSERT_NO_FATAL_FAILURE(sources.Enter("engine-shadertests"));
}

// Also runs when SetUp stopped at a failed assertion, hence the checks for an empty context and
// device.
void ShaderTest::TearDown() {
  lightShader.Shutdown();
  colorShader.Shutdown();
  // What a draw left bound would otherwise keep its objects alive.
  if (context) {
    context->ClearState();
  }
#ifndef _WIN32
  platformtest::ClearFaults();
  EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart) << "objects left by the shaders";
#endif
  // The context holds a reference to the device, so it has to go before the device's count is
  // checked.
  context.Reset();
  if (device) {
    EXPECT_EQ(device.Reset(), 0u) << "the device is still referenced";
  }

  sources.Leave();

  DestroyTestWindow(window, ClassName);
  platformtest::StopCapturingTraces();
  platformtest::RestoreWindowSeams();
#ifndef _WIN32
  platformtest::UseDisplayWindows();
#endif
}

bool ShaderTest::Initialize(const ShaderKind& kind) {
  if (&kind == &LightShader) {
    return lightShader.Initialize(device.Get(), window);
  }
  return colorShader.Initialize(device.Get(), window);
}

void ShaderTest::Shutdown(const ShaderKind& kind) {
  if (&kind == &LightShader) {
    lightShader.Shutdown();
  } else {
    colorShader.Shutdown();
  }
}

void ShaderTest::WriteFile(const std::string& name, const std::string& bytes) {
  // Binary mode keeps '\n' as it is on Windows, and trunc replaces a file of the same name.
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good()) << name;
}

// A file that cannot be opened fails the test without ending it and reads as an empty string.
std::string ShaderTest::ReadFile(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool ShaderTest::FileExists(const std::string& name) {
  return std::filesystem::exists(name);
}

void ShaderTest::RemoveFile(const std::string& name) {
  ASSERT_TRUE(std::filesystem::remove(name)) << name;
}

std::vector<std::wstring> ShaderTest::Boxes() const {
  return CapturedBoxesOf(window);
}

void ShaderDrawTest::SetUp() {
  ShaderTest::SetUp();
  // A failed ASSERT in the base SetUp only returns from that function; going on would use a device
  // that may not exist.
  if (HasFatalFailure()) {
    return;
  }
  D3D11_TEXTURE2D_DESC targetDesc = {};
  targetDesc.Width = Width;
  targetDesc.Height = Height;
  targetDesc.MipLevels = 1;
  targetDesc.ArraySize = 1;
  targetDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  targetDesc.SampleDesc.Count = 1;
  targetDesc.Usage = D3D11_USAGE_DEFAULT;
  targetDesc.BindFlags = D3D11_BIND_RENDER_TARGET;
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&targetDesc, nullptr, target.Put())));
  ASSERT_TRUE(Succeeded(device->CreateRenderTargetView(target.Get(), nullptr, targetView.Put())));
  ID3D11RenderTargetView* views[] = {targetView.Get()};
  context->OMSetRenderTargets(1, views, nullptr);
  D3D11_VIEWPORT viewport = {};
  viewport.Width = static_cast<float>(Width);
  viewport.Height = static_cast<float>(Height);
  viewport.MaxDepth = 1.0f;
  context->RSSetViewports(1, &viewport);
  Clear();
}

void ShaderDrawTest::TearDown() {
  if (context) {
    // Unbinds first, since the context's own references would keep the buffers and target alive
    // past the Resets.
    context->ClearState();
  }
  indexBuffer.Reset();
  vertexBuffer.Reset();
  targetView.Reset();
  target.Reset();
  ShaderTest::TearDown();
}

void ShaderDrawTest::Clear() {
  const float rgba[4] = {ClearColor.r, ClearColor.g, ClearColor.b, ClearColor.a};
  context->ClearRenderTargetView(targetView.Get(), rgba);
}

void ShaderDrawTest::BindVertices(const void* vertices, UINT stride, UINT count) {
  D3D11_BUFFER_DESC desc = {};
  desc.ByteWidth = stride * count;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
  D3D11_SUBRESOURCE_DATA data = {};
  data.pSysMem = vertices;
  ASSERT_TRUE(Succeeded(device->CreateBuffer(&desc, &data, vertexBuffer.Put())));

  // Names each vertex once and in order, so three vertices get the indices 0, 1, 2.
  std::vector<UINT> indices(count);
  for (UINT i = 0; i < count; i++) {
    indices[i] = i;
  }
  // The description is reused with its usage unchanged; three indices take 12 bytes.
  desc.ByteWidth = static_cast<UINT>(indices.size() * sizeof(UINT));
  desc.BindFlags = D3D11_BIND_INDEX_BUFFER;
  data.pSysMem = indices.data();
  ASSERT_TRUE(Succeeded(device->CreateBuffer(&desc, &data, indexBuffer.Put())));

  ID3D11Buffer* buffers[] = {vertexBuffer.Get()};
  UINT offset = 0;
  context->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
  context->IASetIndexBuffer(indexBuffer.Get(), DXGI_FORMAT_R32_UINT, 0);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
}

void ShaderDrawTest::BindTriangle(const ShaderKind& kind) {
  if (&kind == &LightShader) {
    // Position, then a normal towards negative z. The corners run clockwise, which the default
    // rasterizer state takes as front-facing, and under identity matrices they are already clip
    // coordinates.
    const float triangle[3][6] = {{-0.5f, -0.5f, 0.5f, 0, 0, -1},
                                  {0.0f, 0.5f, 0.5f, 0, 0, -1},
                                  {0.5f, -0.5f, 0.5f, 0, 0, -1}};
    BindVertices(triangle, sizeof(triangle[0]), 3);
  } else {
    // The same corners with a white RGBA colour in place of the normal, so a vertex takes 28 bytes
    // instead of 24.
    const float triangle[3][7] = {{-0.5f, -0.5f, 0.5f, 1, 1, 1, 1},
                                  {0.0f, 0.5f, 0.5f, 1, 1, 1, 1},
                                  {0.5f, -0.5f, 0.5f, 1, 1, 1, 1}};
    BindVertices(triangle, sizeof(triangle[0]), 3);
  }
}

Image ShaderDrawTest::ReadBack(CallSite site) {
  return ReadColors(device.Get(), context.Get(), target.Get(), site);
}
