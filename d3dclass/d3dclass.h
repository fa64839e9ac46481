#pragma once

#include <windows.h>
#include <d3d11.h>
#include <dxgi.h>
#include <d3dx10math.h>

// The device, its immediate context and the window's swap chain, with the
// back buffer's render target, the depth buffer, the fixed pipeline states,
// the viewport and the matrices every frame uses.
class D3DClass {
public:
  D3DClass();
  D3DClass(const D3DClass&) = delete;
  D3DClass& operator=(const D3DClass&) = delete;
  ~D3DClass();

  bool Initialize(int screenWidth, int screenHeight, bool vsync, HWND window, bool fullscreen,
                  float farPlane, float nearPlane);
  void Shutdown();

  void BeginScene(float red, float green, float blue, float alpha);
  void EndScene();

  ID3D11Device* GetDevice();
  ID3D11DeviceContext* GetDeviceContext();

  void GetProjectionMatrix(D3DXMATRIX& projectionMatrix);
  void GetWorldMatrix(D3DXMATRIX& worldMatrix);
  void GetOrthoMatrix(D3DXMATRIX& orthoMatrix);

  void GetVideoCardInfo(char* cardName, int& memory);

private:
  bool vsync;
  int videoMemoryMb;
  char adapterName[128];
  IDXGISwapChain* swapChain;
  ID3D11Device* device;
  ID3D11DeviceContext* deviceContext;
  ID3D11RenderTargetView* renderTargetView;
  ID3D11Texture2D* depthBuffer;
  ID3D11DepthStencilState* depthStencilState;
  ID3D11DepthStencilView* depthStencilView;
  ID3D11RasterizerState* rasterizerState;
  D3DXMATRIX projectionMatrix;
  D3DXMATRIX worldMatrix;
  D3DXMATRIX orthoMatrix;
};
