/*
 * Gives each test its own device, drawing offscreen into a small colour target with a
 * depth-stencil buffer, and checks afterwards that the device is gone. SetUp creates the device
 * and context first, then the targets, states and viewport, and leaves these bound on the context.
 * A test then binds a program and layout, clears, draws through an index buffer and reads the
 * colours back. A failed ASSERT in a helper returns from that helper only, so callers wrap the
 * call in ASSERT_NO_FATAL_FAILURE to stop too.
 */
#include "d3d11fixture.h"

#include "shadercompile.h"

// On Linux a debug device runs under Vulkan validation, and anything the
// validation layer reports fails the test.
#ifndef _WIN32
#include <platformtest/validationseam.h>
// Later checks test this macro instead of the platform, so they are compiled only where the header
// above was included.
#define ENGINE_CHECK_VALIDATION 1
#endif

namespace {

// Offers 11_0 as the only feature level, so creation fails on lesser hardware instead of settling
// for a lower level.
HRESULT CreateDevice(UINT flags, ID3D11Device** device, D3D_FEATURE_LEVEL* created,
                     ID3D11DeviceContext** context) {
  D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
  return D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, flags, &level, 1,
                           D3D11_SDK_VERSION, device, created, context);
}

}  // namespace

// When an assertion fails here, gtest skips the test body but still runs TearDown, which must
// therefore cope with members that were never set.
void D3D11Test::SetUp() {
#ifdef ENGINE_CHECK_VALIDATION
  // Taken before the device exists, so that messages from its creation count against this test and
  // those of earlier tests do not.
  validationMessages = platformtest::ValidationMessageCount();
#endif
  // Starts at a level other than the expected one, so the check below passes only if creation
  // really wrote 11_0.
  D3D_FEATURE_LEVEL created = D3D_FEATURE_LEVEL_9_1;
  HRESULT hr = CreateDevice(D3D11_CREATE_DEVICE_DEBUG, device.Put(), &created, context.Put());
#ifdef _WIN32
  // Windows without the SDK's debug layer refuses the debug flag.
  if (hr == DXGI_ERROR_SDK_COMPONENT_MISSING) {
    hr = CreateDevice(0, device.Put(), &created, context.Put());
  }
#endif
  ASSERT_TRUE(Succeeded(hr));
  ASSERT_EQ(D3D_FEATURE_LEVEL_11_0, created);

  // A render target only, without CPU access: a test cannot map it or sample it in a shader.
  D3D11_TEXTURE2D_DESC targetDesc = {};
  targetDesc.Width = Width;
  targetDesc.Height = Height;
  targetDesc.MipLevels = 1;
  targetDesc.ArraySize = 1;
  targetDesc.Format = viewerframe::BackBufferFormat;
  targetDesc.SampleDesc.Count = 1;
  targetDesc.Usage = D3D11_USAGE_DEFAULT;
  targetDesc.BindFlags = D3D11_BIND_RENDER_TARGET;
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&targetDesc, nullptr, renderTarget.Put())));
  ASSERT_TRUE(Succeeded(
      device->CreateRenderTargetView(renderTarget.Get(), nullptr, renderTargetView.Put())));

  // Must have the size of the colour target, since Direct3D 11 requires views bound together to
  // match.
  D3D11_TEXTURE2D_DESC depthDesc = viewerframe::DepthBufferDesc(Width, Height);
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&depthDesc, nullptr, depthBuffer.Put())));

  // In the viewer's order: the state is bound before the view exists.
  D3D11_DEPTH_STENCIL_DESC depthStencilDesc = viewerframe::DepthStencilDesc();
  ASSERT_TRUE(
      Succeeded(device->CreateDepthStencilState(&depthStencilDesc, depthStencilState.Put())));
  context->OMSetDepthStencilState(depthStencilState.Get(), viewerframe::StencilReference);
  D3D11_DEPTH_STENCIL_VIEW_DESC viewDesc = viewerframe::DepthStencilViewDesc();
  ASSERT_TRUE(Succeeded(
      device->CreateDepthStencilView(depthBuffer.Get(), &viewDesc, depthStencilView.Put())));
  ID3D11RenderTargetView* views[] = {renderTargetView.Get()};
  context->OMSetRenderTargets(1, views, depthStencilView.Get());
  SetRasterizer(D3D11_CULL_BACK);

  D3D11_VIEWPORT viewport = viewerframe::Viewport(Width, Height);
  context->RSSetViewports(1, &viewport);
}

// The device must go last: the objects made from it and the context's bindings can hold references
// to it. A derived fixture with its own buffers releases them before calling this, as
// ConstantBuffers does.
void D3D11Test::TearDown() {
  layout.Reset();
  pixelShader.Reset();
  vertexShader.Reset();
  rasterizerState.Reset();
  depthStencilState.Reset();
  depthStencilView.Reset();
  depthBuffer.Reset();
  renderTargetView.Reset();
  renderTarget.Reset();
  context.Reset();
  // Null when SetUp could not create the device.
  if (device) {
    EXPECT_EQ(0u, device.Reset()) << "The device is still referenced after the test.";
  }
#ifdef ENGINE_CHECK_VALIDATION
  // Compared after the release, so messages raised while the device is destroyed count as well.
  EXPECT_EQ(validationMessages, platformtest::ValidationMessageCount())
      << "Vulkan validation reported messages (printed above).";
#endif
}

void D3D11Test::SetRasterizer(D3D11_CULL_MODE cull, BOOL frontCounterClockwise) {
  D3D11_RASTERIZER_DESC desc = viewerframe::RasterizerDesc();
  desc.CullMode = cull;
  desc.FrontCounterClockwise = frontCounterClockwise;
  ASSERT_TRUE(Succeeded(device->CreateRasterizerState(&desc, rasterizerState.Put())));
  context->RSSetState(rasterizerState.Get());
}

// Clears cover the whole views whatever viewport is set, so a test may change the viewport before
// or after.
void D3D11Test::Clear(Color color) {
  const float rgba[4] = {color.r, color.g, color.b, color.a};
  context->ClearRenderTargetView(renderTargetView.Get(), rgba);
  context->ClearDepthStencilView(depthStencilView.Get(), D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL,
                                 viewerframe::DepthClear, 0);
}

Image D3D11Test::ReadBack(CallSite site) {
  return ReadColors(device.Get(), context.Get(), renderTarget.Get(), site);
}

// Returns the result instead of asserting, leaving the check to the caller. For a constant buffer,
// size must be a multiple of 16, as 192 and 112 are.
HRESULT D3D11Test::CreateBuffer(UINT bindFlags, D3D11_USAGE usage, const void* data, UINT size,
                                ComRef<ID3D11Buffer>& buffer) {
  D3D11_BUFFER_DESC desc = {};
  desc.ByteWidth = size;
  desc.Usage = usage;
  desc.BindFlags = bindFlags;
  // Map with WRITE_DISCARD needs a dynamic buffer with CPU write access; default usage allows
  // none.
  desc.CPUAccessFlags = usage == D3D11_USAGE_DYNAMIC ? D3D11_CPU_ACCESS_WRITE : 0;
  D3D11_SUBRESOURCE_DATA initial = {};
  initial.pSysMem = data;
  // Without data the whole description is left out, as one with a null pSysMem is not valid; the
  // contents are then undefined until written.
  return device->CreateBuffer(&desc, data ? &initial : nullptr, buffer.Put());
}

// Hands back the vertex bytecode because CreateInputLayout checks the layout against its input
// signature; the pixel bytecode is not needed once its shader exists.
void D3D11Test::CreateProgram(const wchar_t* vsFile, const char* vsEntry, const wchar_t* psFile,
                              const char* psEntry, ComRef<ID3DBlob>& vsCode) {
  *vsCode.Put() = CompileProgram(vsFile, vsEntry, "vs_5_0");
  ComRef<ID3DBlob> psCode(CompileProgram(psFile, psEntry, "ps_5_0"));
  // Stops before either blob is dereferenced below.
  ASSERT_TRUE(vsCode && psCode);
  ASSERT_TRUE(Succeeded(device->CreateVertexShader(
      vsCode->GetBufferPointer(), vsCode->GetBufferSize(), nullptr, vertexShader.Put())));
  ASSERT_TRUE(Succeeded(device->CreatePixelShader(
      psCode->GetBufferPointer(), psCode->GetBufferSize(), nullptr, pixelShader.Put())));
  context->VSSetShader(vertexShader.Get(), nullptr, 0);
  context->PSSetShader(pixelShader.Get(), nullptr, 0);
}

void D3D11Test::CreateCompiledProgram(const char* vsName, const char* psName,
                                      std::vector<unsigned char>& vsCode) {
  vsCode = LoadCompiled(vsName);
  const std::vector<unsigned char> psCode = LoadCompiled(psName);
  // An empty vector from either load ends the call before a shader is created.
  ASSERT_TRUE(!vsCode.empty() && !psCode.empty());
  ASSERT_TRUE(Succeeded(
      device->CreateVertexShader(vsCode.data(), vsCode.size(), nullptr, vertexShader.Put())));
  ASSERT_TRUE(Succeeded(
      device->CreatePixelShader(psCode.data(), psCode.size(), nullptr, pixelShader.Put())));
  context->VSSetShader(vertexShader.Get(), nullptr, 0);
  context->PSSetShader(pixelShader.Get(), nullptr, 0);
}

void D3D11Test::UseColorProgram() {
  ComRef<ID3DBlob> vsCode;
  ASSERT_NO_FATAL_FAILURE(CreateProgram(L"vertexcolor.vs", "ColorVertexShader", L"vertexcolor.ps",
                                        "ColorPixelShader", vsCode));
  // COLOR is appended straight after the three position floats, at byte 12, and its 16 bytes end
  // at 28, the size of ColorVertex.
  D3D11_INPUT_ELEMENT_DESC elements[] = {
      {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT,
       D3D11_INPUT_PER_VERTEX_DATA, 0},
  };
  ASSERT_TRUE(Succeeded(device->CreateInputLayout(elements, 2, vsCode->GetBufferPointer(),
                                                  vsCode->GetBufferSize(), layout.Put())));
  context->IASetInputLayout(layout.Get());
}

void D3D11Test::DrawColorVertices(const std::vector<ColorVertex>& vertices,
                                  D3D11_PRIMITIVE_TOPOLOGY topology,
                                  const std::vector<UINT>& indices) {
  ComRef<ID3D11Buffer> vertexBuffer;
  ASSERT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, vertices.data(),
                                     static_cast<UINT>(vertices.size() * sizeof(ColorVertex)),
                                     vertexBuffer)));
  ID3D11Buffer* buffers[] = {vertexBuffer.Get()};
  UINT stride = sizeof(ColorVertex), offset = 0;
  context->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
  context->IASetPrimitiveTopology(topology);
  // Without indices the vertices are drawn in their given order: six of them become indices 0 to
  // 5, two triangles in a triangle list.
  if (indices.empty()) {
    DrawIndexedCount(static_cast<UINT>(vertices.size()));
    return;
  }
  ComRef<ID3D11Buffer> indexBuffer;
  ASSERT_TRUE(
      Succeeded(CreateBuffer(D3D11_BIND_INDEX_BUFFER, D3D11_USAGE_DEFAULT, indices.data(),
                             static_cast<UINT>(indices.size() * sizeof(UINT)), indexBuffer)));
  context->IASetIndexBuffer(indexBuffer.Get(), DXGI_FORMAT_R32_UINT, 0);
  context->DrawIndexed(static_cast<UINT>(indices.size()), 0, 0);
}

// Uses whatever vertex buffer, layout and topology are bound, so these must be set first, and
// replaces the bound index buffer. A count of 6 makes a 24-byte buffer.
void D3D11Test::DrawIndexedCount(UINT count) {
  std::vector<UINT> indices(count);
  for (UINT i = 0; i < count; ++i) indices[i] = i;
  ComRef<ID3D11Buffer> indexBuffer;
  ASSERT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_INDEX_BUFFER, D3D11_USAGE_DEFAULT, indices.data(),
                                     count * static_cast<UINT>(sizeof(UINT)), indexBuffer)));
  context->IASetIndexBuffer(indexBuffer.Get(), DXGI_FORMAT_R32_UINT, 0);
  context->DrawIndexed(count, 0, 0);
}
