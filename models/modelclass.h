#pragma once

#include <d3d11.h>

// The basic model: a box of edge 2 centred on (5, 0, 0), each corner in
// another of the named colours.
class ModelClass {
public:
  ModelClass();
  ModelClass(const ModelClass&) = delete;
  ModelClass& operator=(const ModelClass&) = delete;
  ~ModelClass();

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
