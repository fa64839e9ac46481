#pragma once

#include <d3d11.h>

// A closed cube of edge 2 centred on the origin, each corner's normal
// pointing from the centre through it.
class CubeModelClass {
public:
  CubeModelClass();
  CubeModelClass(const CubeModelClass&) = delete;
  CubeModelClass& operator=(const CubeModelClass&) = delete;
  ~CubeModelClass();

  bool Initialize(ID3D11Device* device);
  void Shutdown();
  void Render(ID3D11DeviceContext* deviceContext);
  int GetIndexCount();

private:
  bool InitializeBuffers(ID3D11Device* device);
  void ShutdownBuffers();
  void RenderBuffers(ID3D11DeviceContext* deviceContext);

  ID3D11Buffer* vertexBuffer;
  ID3D11Buffer* indexBuffer;
  int vertexCount;
  int indexCount;
};
