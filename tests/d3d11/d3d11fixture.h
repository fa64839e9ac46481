#pragma once

#include <d3d11.h>
#include <gtest/gtest.h>

#include <vector>

#include "comref.h"
#include "hresult.h"
#include "pixelcheck.h"
#include "viewerframestate.h"

// The vertex format of the vertex-colour test program: position then colour,
// 28 bytes, as the viewer's coloured models use.
struct ColorVertex {
  float x, y, z;
  Color color;
};
static_assert(sizeof(ColorVertex) == 28, "ColorVertex is seven packed floats");

// A device at feature level 11_0 with a small render target and a
// depth-stencil buffer bound, in the viewer's frame state (viewerframe):
// depth LESS with the stencil counting depth failures, back faces culled
// with clockwise front faces, one viewport over the whole target. The device is a debug device.
// TearDown checks that the device is gone once everything the test made is released.
class D3D11Test : public ::testing::Test {
protected:
  // Not square, so that a swapped width and height shows.
  static constexpr UINT Width = 64;
  static constexpr UINT Height = 48;

  void SetUp() override;
  void TearDown() override;

  // Clears the render target to color, the depth to 1 and the stencil to 0.
  void Clear(Color color);
  Image ReadBack(CallSite site = CallSite::Here());

  // A buffer of size bytes with the given bind flags; dynamic usage gives CPU
  // write access. data may be null for a dynamic buffer.
  HRESULT CreateBuffer(UINT bindFlags, D3D11_USAGE usage, const void* data, UINT size,
                       ComRef<ID3D11Buffer>& buffer);

  // Compiles and creates the vertex and pixel programs of a .vs/.ps pair.
  void CreateProgram(const wchar_t* vsFile, const char* vsEntry, const wchar_t* psFile,
                     const char* psEntry, ComRef<ID3DBlob>& vsCode);
  // Creates and binds the vertex and pixel programs of two compiled files
  // (LoadCompiled); vsCode receives the vertex program's bytes.
  void CreateCompiledProgram(const char* vsName, const char* psName,
                             std::vector<unsigned char>& vsCode);
  // The vertex-colour programs with the POSITION, COLOR layout, bound.
  void UseColorProgram();
  void SetRasterizer(D3D11_CULL_MODE cull, BOOL frontCounterClockwise = FALSE);

  // Binds vertices as slot 0 (ColorVertex stride) and indices (0, 1, 2, ...
  // when none are given), and draws them with DrawIndexed. The buffers are
  // released once bound: the context's bindings keep them.
  void DrawColorVertices(const std::vector<ColorVertex>& vertices,
                         D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST,
                         const std::vector<UINT>& indices = {});
  // Binds a 32-bit index buffer counting 0 to count - 1 and draws it.
  void DrawIndexedCount(UINT count);

  ComRef<ID3D11Device> device;
  ComRef<ID3D11DeviceContext> context;
  ComRef<ID3D11Texture2D> renderTarget;
  ComRef<ID3D11RenderTargetView> renderTargetView;
  ComRef<ID3D11Texture2D> depthBuffer;
  ComRef<ID3D11DepthStencilView> depthStencilView;
  ComRef<ID3D11DepthStencilState> depthStencilState;
  ComRef<ID3D11RasterizerState> rasterizerState;
  ComRef<ID3D11VertexShader> vertexShader;
  ComRef<ID3D11PixelShader> pixelShader;
  ComRef<ID3D11InputLayout> layout;

private:
  long validationMessages = 0;
};

// Test colours.
constexpr Color ViewerBlue = viewerframe::ClearColor;
constexpr Color Black{0, 0, 0, 1};
constexpr Color Red{1, 0, 0, 1};
constexpr Color Green{0, 1, 0, 1};
constexpr Color Yellow{1, 1, 0, 1};
constexpr Color White{1, 1, 1, 1};
