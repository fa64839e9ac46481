/*
 * Wraps one vertex and pixel program pair behind a three-step life: Initialize builds the Direct3D
 * objects, Render draws with them, and Shutdown lets them go.
 */
#pragma once

#include <windows.h>
#include <d3d11.h>
#include <d3dx10math.h>

// The lit program pair, "light.vs" and "light.ps", with its input layout for
// position-and-normal vertices and the two constant buffers it reads: the
// matrices, and the light, eye point and material.
class LightShaderClass {
public:
  LightShaderClass();
  // The members are raw COM pointers, so a memberwise copy would share them without AddRef and
  // both copies could release them.
  LightShaderClass(const LightShaderClass&) = delete;
  LightShaderClass& operator=(const LightShaderClass&) = delete;
  ~LightShaderClass();

  // False when a source cannot be read or compiled, or when the vertex program wants an input the
  // layout lacks.
  bool Initialize(ID3D11Device* device, HWND window);
  void Shutdown();
  // The second colour comes before the first, and swapped vectors still compile.
  bool Render(ID3D11DeviceContext* deviceContext, int indexCount, D3DXMATRIX worldMatrix,
              D3DXMATRIX viewMatrix, D3DXMATRIX projectionMatrix, D3DXVECTOR3 lightPosition,
              D3DXVECTOR3 lightSecondColor, D3DXVECTOR3 lightFirstColor, D3DXVECTOR3 cameraPosition,
              D3DXVECTOR3 Ke, D3DXVECTOR3 Ka, D3DXVECTOR3 Kd, D3DXVECTOR3 Ks, float specularPower);

private:
  bool InitializeShader(ID3D11Device* device, HWND window, const WCHAR* vsFilename,
                        const WCHAR* psFilename);
  void ShutdownShader();
  void OutputShaderErrorMessage(ID3D10Blob* errorMessage, HWND window, const WCHAR* shaderFilename);
  bool SetShaderParameters(ID3D11DeviceContext* deviceContext, D3DXMATRIX worldMatrix,
                           D3DXMATRIX viewMatrix, D3DXMATRIX projectionMatrix,
                           D3DXVECTOR3 lightPosition, D3DXVECTOR3 lightSecondColor,
                           D3DXVECTOR3 lightFirstColor, D3DXVECTOR3 cameraPosition, D3DXVECTOR3 Ke,
                           D3DXVECTOR3 Ka, D3DXVECTOR3 Kd, D3DXVECTOR3 Ks, float specularPower);
  void RenderShader(ID3D11DeviceContext* deviceContext, int indexCount);

  ID3D11VertexShader* vertexShader;
  ID3D11PixelShader* pixelShader;
  ID3D11InputLayout* layout;
  ID3D11Buffer* matrixBuffer;
  // LightMaterialConstants takes 100 bytes, so the buffer needs 112: seven 16-byte registers.
  ID3D11Buffer* lightMaterialBuffer;
};
