#pragma once

#include <d3d11.h>

// The floor: a 100 x 100 square in the plane y = -3, centred on the
// vertical axis, its front (lit) side up.
class PlaneModelClass {
public:
  PlaneModelClass();
  PlaneModelClass(const PlaneModelClass&) = delete;
  PlaneModelClass& operator=(const PlaneModelClass&) = delete;
  ~PlaneModelClass();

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
