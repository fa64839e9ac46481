/*
 * Brings up Direct3D 11 for one window, frames the drawing of each scene, and takes it all down
 * again. Initialize works in two stages: it first queries the adapter and its display modes
 * through temporary objects, then builds the device, swap chain, depth buffer, fixed states and
 * matrices into members. BeginScene, EndScene and the getters rely on those members, so they
 * belong between a successful Initialize and Shutdown. Resources already stored when Initialize
 * fails stay in the members until Shutdown releases them.
 */
#include "d3dclass.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#include <dxerr.h>

namespace {

// Traces a failed result against the line of the check that saw it.
bool TraceFailure(HRESULT result, int line) {
  if (FAILED(result)) {
    // The last argument asks for a message box besides the trace, so a failure can hold the caller
    // here until the box is dismissed.
    DXTraceW(__FILE__, line, result, L"result", TRUE);
    return true;
  }
  return false;
}

// The discovery's temporaries, freed in the order they go on success and on
// every failure, so that no failed start leaks them.
void ReleaseDiscovery(DXGI_MODE_DESC*& displayModeList, IDXGIOutput*& adapterOutput,
                      IDXGIAdapter*& adapter, IDXGIFactory*& factory) {
  // Null pointers are accepted, so the same call serves whichever step failed. The parameters are
  // references so that the caller's own pointers are cleared as well.
  delete[] displayModeList;
  displayModeList = nullptr;
  if (adapterOutput) {
    adapterOutput->Release();
    adapterOutput = nullptr;
  }
  if (adapter) {
    adapter->Release();
    adapter = nullptr;
  }
  if (factory) {
    factory->Release();
    factory = nullptr;
  }
}

}  // namespace

// The null pointers let Shutdown tell what was created. The vsync flag, card details and matrices
// get no value here; Initialize sets them.
D3DClass::D3DClass()
    : swapChain(nullptr),
      device(nullptr),
      deviceContext(nullptr),
      renderTargetView(nullptr),
      depthBuffer(nullptr),
      depthStencilState(nullptr),
      depthStencilView(nullptr),
      rasterizerState(nullptr) {}

// Releases nothing: the COM objects go only when Shutdown is called.
D3DClass::~D3DClass() {}

bool D3DClass::Initialize(int screenWidth, int screenHeight, bool vsync, HWND window,
                          bool fullscreen, float farPlane, float nearPlane) {
  HRESULT result;
  IDXGIFactory* factory = nullptr;
  IDXGIAdapter* adapter = nullptr;
  IDXGIOutput* adapterOutput = nullptr;
  DXGI_MODE_DESC* displayModeList = nullptr;
  unsigned int numModes = 0;
  unsigned int refreshNumerator = 0;
  // A rate of 0/1 stands unless a listed mode matches, and leaves the choice of rate to DXGI.
  unsigned int refreshDenominator = 1;
  DXGI_ADAPTER_DESC adapterDesc;
  size_t stringLength = 0;
  DXGI_SWAP_CHAIN_DESC swapChainDesc;
  D3D_FEATURE_LEVEL featureLevel;

  this->vsync = vsync;

  result = CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory));
  if (TraceFailure(result, __LINE__)) {
    ReleaseDiscovery(displayModeList, adapterOutput, adapter, factory);
    return false;
  }

  result = factory->EnumAdapters(0, &adapter);
  if (TraceFailure(result, __LINE__)) {
    ReleaseDiscovery(displayModeList, adapterOutput, adapter, factory);
    return false;
  }

  result = adapter->EnumOutputs(0, &adapterOutput);
  if (TraceFailure(result, __LINE__)) {
    ReleaseDiscovery(displayModeList, adapterOutput, adapter, factory);
    return false;
  }

  // Without an array the call only reports how many modes there are; the second call fills an
  // array of that size. Both must pass the same format and flags for the count to fit.
  result = adapterOutput->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_ENUM_MODES_INTERLACED,
                                             &numModes, nullptr);
  if (TraceFailure(result, __LINE__)) {
    ReleaseDiscovery(displayModeList, adapterOutput, adapter, factory);
    return false;
  }

  displayModeList = new (std::nothrow) DXGI_MODE_DESC[numModes];
  if (!displayModeList) {
    ReleaseDiscovery(displayModeList, adapterOutput, adapter, factory);
    return false;
  }

  result = adapterOutput->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_ENUM_MODES_INTERLACED,
                                             &numModes, displayModeList);
  if (TraceFailure(result, __LINE__)) {
    ReleaseDiscovery(displayModeList, adapterOutput, adapter, factory);
    return false;
  }

  // Every mode of exactly the asked size overwrites the rate, so the last
  // one in the list's order wins.
  for (unsigned int i = 0; i < numModes; i++) {
    // The size is compared as it was asked for, before the clamp to one pixel below. With 60/1 and
    // then 75/1 listed for the asked size, 75/1 is kept.
    if (displayModeList[i].Width == static_cast<unsigned int>(screenWidth) &&
        displayModeList[i].Height == static_cast<unsigned int>(screenHeight)) {
      refreshNumerator = displayModeList[i].RefreshRate.Numerator;
      refreshDenominator = displayModeList[i].RefreshRate.Denominator;
    }
  }

  result = adapter->GetDesc(&adapterDesc);
  if (TraceFailure(result, __LINE__)) {
    ReleaseDiscovery(displayModeList, adapterOutput, adapter, factory);
    return false;
  }

  // Bytes become whole megabytes, rounded down: 2147483648 gives 2048. Dividing before the cast
  // keeps large byte counts from overflowing an int.
  videoMemoryMb = static_cast<int>(adapterDesc.DedicatedVideoMemory / 1024 / 1024);

  // The adapter's wide description becomes a narrow string of at most 128 bytes with its
  // terminator. A name that cannot be converted makes the whole start fail.
  if (wcstombs_s(&stringLength, adapterName, 128, adapterDesc.Description, 128) != 0) {
    ReleaseDiscovery(displayModeList, adapterOutput, adapter, factory);
    return false;
  }

  // A minimised window reports a zero size; Direct3D needs at least a pixel.
  if (screenWidth < 1) {
    screenWidth = 1;
  }
  if (screenHeight < 1) {
    screenHeight = 1;
  }

  // Zeroing first gives a defined value to whatever field is not set below.
  ZeroMemory(&swapChainDesc, sizeof(swapChainDesc));
  swapChainDesc.BufferCount = 1;
  swapChainDesc.BufferDesc.Width = screenWidth;
  swapChainDesc.BufferDesc.Height = screenHeight;
  swapChainDesc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  // The rate found in the mode list is used only with vsync; otherwise DXGI gets 0/1. Waiting for
  // the display is a separate matter, decided at each Present.
  if (this->vsync) {
    swapChainDesc.BufferDesc.RefreshRate.Numerator = refreshNumerator;
    swapChainDesc.BufferDesc.RefreshRate.Denominator = refreshDenominator;
  } else {
    swapChainDesc.BufferDesc.RefreshRate.Numerator = 0;
    swapChainDesc.BufferDesc.RefreshRate.Denominator = 1;
  }
  swapChainDesc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  swapChainDesc.OutputWindow = window;
  swapChainDesc.SampleDesc.Count = 1;
  swapChainDesc.SampleDesc.Quality = 0;
  swapChainDesc.Windowed = fullscreen ? FALSE : TRUE;
  swapChainDesc.BufferDesc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
  swapChainDesc.BufferDesc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
  swapChainDesc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  // Lets a full-screen switch change the display mode to suit the back buffer's size.
  swapChainDesc.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;

  // With an adapter given, the driver type must be left unknown.
  featureLevel = D3D_FEATURE_LEVEL_11_0;
  // The list holds a single feature level, so an adapter without 11_0 fails here instead of
  // falling back to a lower one. On Windows the debug flag also needs the Direct3D debug layer to
  // be installed.
  result = D3D11CreateDevice(adapter, D3D_DRIVER_TYPE_UNKNOWN, nullptr, D3D11_CREATE_DEVICE_DEBUG,
                             &featureLevel, 1, D3D11_SDK_VERSION, &device, nullptr, &deviceContext);
  if (TraceFailure(result, __LINE__)) {
    ReleaseDiscovery(displayModeList, adapterOutput, adapter, factory);
    return false;
  }

  // The swap chain comes from the same factory that listed the adapter, which is why the factory
  // has to outlive the device's creation.
  result = factory->CreateSwapChain(device, &swapChainDesc, &swapChain);
  if (TraceFailure(result, __LINE__)) {
    ReleaseDiscovery(displayModeList, adapterOutput, adapter, factory);
    return false;
  }

  // No automatic Alt+Enter switch, and no other meddling with the window.
  factory->MakeWindowAssociation(window, DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER);

  // The temporaries are no longer needed. From here on a failure just returns, leaving the members
  // made so far for Shutdown.
  ReleaseDiscovery(displayModeList, adapterOutput, adapter, factory);

  ID3D11Texture2D* backBufferPtr = nullptr;
  D3D11_TEXTURE2D_DESC depthBufferDesc;
  D3D11_DEPTH_STENCIL_DESC depthStencilDesc;
  D3D11_DEPTH_STENCIL_VIEW_DESC depthStencilViewDesc;
  D3D11_RASTERIZER_DESC rasterDesc;
  D3D11_VIEWPORT viewport;

  result =
      swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBufferPtr));
  if (TraceFailure(result, __LINE__)) {
    return false;
  }

  // A null description gives the view the buffer's own format and its first mip level.
  result = device->CreateRenderTargetView(backBufferPtr, nullptr, &renderTargetView);
  if (TraceFailure(result, __LINE__)) {
    backBufferPtr->Release();
    return false;
  }

  // The view keeps the buffer alive.
  backBufferPtr->Release();
  backBufferPtr = nullptr;

  ZeroMemory(&depthBufferDesc, sizeof(depthBufferDesc));
  // The depth buffer must match the back buffer in size and sample count, because the two are
  // bound together; both use the clamped size and one sample.
  depthBufferDesc.Width = screenWidth;
  depthBufferDesc.Height = screenHeight;
  depthBufferDesc.MipLevels = 1;
  depthBufferDesc.ArraySize = 1;
  depthBufferDesc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
  depthBufferDesc.SampleDesc.Count = 1;
  depthBufferDesc.SampleDesc.Quality = 0;
  depthBufferDesc.Usage = D3D11_USAGE_DEFAULT;
  depthBufferDesc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
  depthBufferDesc.CPUAccessFlags = 0;
  depthBufferDesc.MiscFlags = 0;

  result = device->CreateTexture2D(&depthBufferDesc, nullptr, &depthBuffer);
  if (TraceFailure(result, __LINE__)) {
    return false;
  }

  ZeroMemory(&depthStencilDesc, sizeof(depthStencilDesc));
  depthStencilDesc.DepthEnable = TRUE;
  depthStencilDesc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
  // Only a strictly nearer pixel passes, so of two surfaces at equal depth the one drawn first
  // stays.
  depthStencilDesc.DepthFunc = D3D11_COMPARISON_LESS;
  depthStencilDesc.StencilEnable = TRUE;
  depthStencilDesc.StencilReadMask = 0xFF;
  depthStencilDesc.StencilWriteMask = 0xFF;
  depthStencilDesc.FrontFace.StencilFailOp = D3D11_STENCIL_OP_KEEP;
  // The stencil changes only where the depth test fails: front faces add one and back faces take
  // one away, wrapping within 8 bits. A pixel hidden behind one front and one back face's worth of
  // failures ends where it began.
  depthStencilDesc.FrontFace.StencilDepthFailOp = D3D11_STENCIL_OP_INCR;
  depthStencilDesc.FrontFace.StencilPassOp = D3D11_STENCIL_OP_KEEP;
  depthStencilDesc.FrontFace.StencilFunc = D3D11_COMPARISON_ALWAYS;
  depthStencilDesc.BackFace.StencilFailOp = D3D11_STENCIL_OP_KEEP;
  depthStencilDesc.BackFace.StencilDepthFailOp = D3D11_STENCIL_OP_DECR;
  depthStencilDesc.BackFace.StencilPassOp = D3D11_STENCIL_OP_KEEP;
  depthStencilDesc.BackFace.StencilFunc = D3D11_COMPARISON_ALWAYS;

  result = device->CreateDepthStencilState(&depthStencilDesc, &depthStencilState);
  if (TraceFailure(result, __LINE__)) {
    return false;
  }

  // The reference value 1 has no effect with these settings, since the comparison always passes
  // and no operation writes the reference.
  deviceContext->OMSetDepthStencilState(depthStencilState, 1);

  ZeroMemory(&depthStencilViewDesc, sizeof(depthStencilViewDesc));
  depthStencilViewDesc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
  depthStencilViewDesc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
  depthStencilViewDesc.Flags = 0;
  depthStencilViewDesc.Texture2D.MipSlice = 0;

  result = device->CreateDepthStencilView(depthBuffer, &depthStencilViewDesc, &depthStencilView);
  if (TraceFailure(result, __LINE__)) {
    return false;
  }

  // Bound once here and not again by BeginScene, so code that binds other targets must restore
  // these before the next scene is drawn.
  deviceContext->OMSetRenderTargets(1, &renderTargetView, depthStencilView);

  // This structure is not zeroed first, so each of its fields has to be set here.
  rasterDesc.AntialiasedLineEnable = FALSE;
  rasterDesc.CullMode = D3D11_CULL_BACK;
  rasterDesc.DepthBias = 0;
  rasterDesc.DepthBiasClamp = 0.0f;
  rasterDesc.DepthClipEnable = TRUE;
  rasterDesc.FillMode = D3D11_FILL_SOLID;
  // Triangles wound clockwise on screen are front faces; with back-face culling the others are not
  // drawn.
  rasterDesc.FrontCounterClockwise = FALSE;
  rasterDesc.MultisampleEnable = FALSE;
  rasterDesc.ScissorEnable = FALSE;
  rasterDesc.SlopeScaledDepthBias = 0.0f;

  result = device->CreateRasterizerState(&rasterDesc, &rasterizerState);
  if (TraceFailure(result, __LINE__)) {
    return false;
  }

  deviceContext->RSSetState(rasterizerState);

  viewport.Width = static_cast<float>(screenWidth);
  viewport.Height = static_cast<float>(screenHeight);
  // The depth range 0 to 1 agrees with the clear value of 1.0, which stands for the farthest
  // depth.
  viewport.MinDepth = 0.0f;
  viewport.MaxDepth = 1.0f;
  viewport.TopLeftX = 0.0f;
  viewport.TopLeftY = 0.0f;
  deviceContext->RSSetViewports(1, &viewport);

  float fieldOfView = static_cast<float>(D3DX_PI) / 4.0f;
  // The clamp above keeps the height from being zero here. An 800 by 600 window gives about 1.333,
  // and the 45 degree field of view is the vertical one.
  float screenAspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
  // The planes go in as near, then far, the reverse of their order in Initialize's own parameters.
  D3DXMatrixPerspectiveFovLH(&projectionMatrix, fieldOfView, screenAspect, nearPlane, farPlane);

  D3DXMatrixIdentity(&worldMatrix);

  // The view volume is as wide and high as the window in pixels, so one unit covers one pixel and
  // the origin is at the centre.
  D3DXMatrixOrthoLH(&orthoMatrix, static_cast<float>(screenWidth), static_cast<float>(screenHeight),
                    nearPlane, farPlane);

  return true;
}

void D3DClass::Shutdown() {
  // Direct3D refuses to release a swap chain that is still full screen.
  if (swapChain) {
    swapChain->SetFullscreenState(FALSE, nullptr);
  }

  // Each pointer is tested and then cleared, so this also works after a failed Initialize or when
  // called a second time.
  if (rasterizerState) {
    rasterizerState->Release();
    rasterizerState = nullptr;
  }
  if (depthStencilView) {
    depthStencilView->Release();
    depthStencilView = nullptr;
  }
  if (depthStencilState) {
    depthStencilState->Release();
    depthStencilState = nullptr;
  }
  if (depthBuffer) {
    depthBuffer->Release();
    depthBuffer = nullptr;
  }
  if (renderTargetView) {
    renderTargetView->Release();
    renderTargetView = nullptr;
  }
  if (deviceContext) {
    deviceContext->Release();
    deviceContext = nullptr;
  }
  if (device) {
    device->Release();
    device = nullptr;
  }
  // Goes after the views and the device reference; the swap chain keeps what it needs alive
  // through references of its own.
  if (swapChain) {
    swapChain->Release();
    swapChain = nullptr;
  }
}

void D3DClass::BeginScene(float red, float green, float blue, float alpha) {
  float color[4];
  color[0] = red;
  color[1] = green;
  color[2] = blue;
  color[3] = alpha;

  // Clearing acts on the view passed in and ignores the viewport, so the whole target takes the
  // colour.
  deviceContext->ClearRenderTargetView(renderTargetView, color);
  // Depth only: the stencil keeps what earlier frames counted.
  deviceContext->ClearDepthStencilView(depthStencilView, D3D11_CLEAR_DEPTH, 1.0f, 0);
}

void D3DClass::EndScene() {
  // An interval of 1 waits for the next vertical blank, which holds the loop to the display's
  // rate; 0 presents at once.
  if (vsync) {
    swapChain->Present(1, 0);
  } else {
    swapChain->Present(0, 0);
  }
}

// The pointer is lent without an added reference, so a caller that keeps it beyond Shutdown needs
// its own AddRef. The same goes for the context below.
ID3D11Device* D3DClass::GetDevice() {
  return device;
}

ID3D11DeviceContext* D3DClass::GetDeviceContext() {
  return deviceContext;
}

// Copies the matrix computed by Initialize; it does not follow later changes of the window's size.
void D3DClass::GetProjectionMatrix(D3DXMATRIX& projectionMatrix) {
  projectionMatrix = this->projectionMatrix;
}

void D3DClass::GetWorldMatrix(D3DXMATRIX& worldMatrix) {
  worldMatrix = this->worldMatrix;
}

void D3DClass::GetOrthoMatrix(D3DXMATRIX& orthoMatrix) {
  orthoMatrix = this->orthoMatrix;
}

// cardName must have room for 128 characters, the size passed to the copy whatever the name's
// length. The memory figure is in megabytes.
void D3DClass::GetVideoCardInfo(char* cardName, int& memory) {
  strcpy_s(cardName, 128, adapterName);
  memory = videoMemoryMb;
}
