/*
 * Declares a shader class that is initialised with a device, draws a number of indices with three
 * matrices and is shut down by an explicit call.
 */
#pragma once

#include <windows.h>
#include <d3d11.h>
#include <d3dx10math.h>

// The unlit program pair, "color.vs" and "color.ps", with its input layout
// for position-and-colour vertices and the constant buffer of matrices.
class ColorShaderClass {
public:
  ColorShaderClass();
  // Copying is ruled out because the members are raw COM pointers: a copy would share them without
  // holding references of its own.
  ColorShaderClass(const ColorShaderClass&) = delete;
  ColorShaderClass& operator=(const ColorShaderClass&) = delete;
  ~ColorShaderClass();

  bool Initialize(ID3D11Device* device, HWND window);
  void Shutdown();
  bool Render(ID3D11DeviceContext* deviceContext, int indexCount, D3DXMATRIX worldMatrix,
              D3DXMATRIX viewMatrix, D3DXMATRIX projectionMatrix);

private:
  bool InitializeShader(ID3D11Device* device, HWND window, const WCHAR* vsFilename,
                        const WCHAR* psFilename);
  void ShutdownShader();
  void OutputShaderErrorMessage(ID3D10Blob* errorMessage, HWND window, const WCHAR* shaderFilename);
  // Of the two steps, this one can report a failure; RenderShader returns nothing.
  bool SetShaderParameters(ID3D11DeviceContext* deviceContext, D3DXMATRIX worldMatrix,
                           D3DXMATRIX viewMatrix, D3DXMATRIX projectionMatrix);
  void RenderShader(ID3D11DeviceContext* deviceContext, int indexCount);

  ID3D11VertexShader* vertexShader;
  ID3D11PixelShader* pixelShader;
  ID3D11InputLayout* layout;
  ID3D11Buffer* matrixBuffer;
};
