#pragma once

#include <windows.h>
#include <d3d11.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "colorshaderclass.h"
#include "comref.h"
#include "pixelcheck.h"
#include "lightshaderclass.h"
#include "sourcedirectory.h"

// What tells the two shader classes apart in the tests.
struct ShaderKind {
  const char* name;
  const char* vsFile;
  const char* psFile;
  const char* vsEntry;
  const char* psEntry;
  UINT flags;
  const char* sourceFile;  // what the traces name
  bool traceFirst;         // trace box before the compile box
  int objects;             // platform objects of a ready shader
};
extern const ShaderKind LightShader;
extern const ShaderKind ColorShader;
extern const ShaderKind* const BothShaders[2];

// A device and a window for the shader classes, run in a fresh working
// directory that holds copies of the four HLSL sources, with message boxes
// and traces captured. On Linux the window is headless and the test ends
// with as many live platform objects as it began with.
class ShaderTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  bool Initialize(const ShaderKind& kind);
  void Shutdown(const ShaderKind& kind);

  // Files of the working directory, read and written as bytes.
  static void WriteFile(const std::string& name, const std::string& bytes);
  static std::string ReadFile(const std::string& name);
  static bool FileExists(const std::string& name);
  static void RemoveFile(const std::string& name);

  // The captured boxes in order: "trace" for the error trace's own box,
  // otherwise "caption: text". Checks that every other box is an MB_OK box
  // owned by the window.
  std::vector<std::wstring> Boxes() const;

  ComRef<ID3D11Device> device;
  ComRef<ID3D11DeviceContext> context;
  HWND window = nullptr;
  LightShaderClass lightShader;
  ColorShaderClass colorShader;
  // Platform objects alive once the device existed (Linux).
  long liveAtStart = 0;

private:
  SourceDirectory sources;
};

// Adds a small render target, cleared to ClearColor, with a viewport over
// it, and binds three vertices as a triangle list for the shaders to draw.
class ShaderDrawTest : public ShaderTest {
protected:
  static constexpr UINT Width = 64;
  static constexpr UINT Height = 48;

  void SetUp() override;
  void TearDown() override;

  void Clear();
  // Binds count vertices of stride bytes as slot 0 and the indices 0, 1, 2...
  // as a triangle list. The shaders draw from whatever the caller bound.
  void BindVertices(const void* vertices, UINT stride, UINT count);
  // The triangle (-0.5, -0.5), (0, 0.5), (0.5, -0.5) at depth 0.5, clockwise
  // on the screen, in the vertex format of kind: facing the viewer (normal
  // -z) for the light shader, white for the colour shader.
  void BindTriangle(const ShaderKind& kind);
  Image ReadBack(CallSite site = CallSite::Here());

  ComRef<ID3D11Texture2D> target;
  ComRef<ID3D11RenderTargetView> targetView;
  ComRef<ID3D11Buffer> vertexBuffer;
  ComRef<ID3D11Buffer> indexBuffer;
};

constexpr Color ClearColor{0, 0, 0.5f, 1};

std::wstring Wide(const std::string& text);

// What "shader-error.txt" holds for messages: the same bytes, with the line
// ends a text file has on the build's platform.
std::string AsTextFile(const std::string& messages);

// A failed compile's box and its trace, in the order the class gives them.
std::vector<std::wstring> InClassOrder(const ShaderKind& kind, const std::wstring& box);

// The compile call itself, as the classes make it; the result, and the
// message bytes if there were any.
HRESULT CompileDirectly(const ShaderKind& kind, bool vertex, std::string* messages);
