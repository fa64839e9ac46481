#pragma once

#include <d3d11.h>

// The world's axes: three segments of length 10 from the origin along +x,
// +y and +z, in red, green and blue, drawn as a line list.
class AxisModelClass {
public:
  AxisModelClass();
  AxisModelClass(const AxisModelClass&) = delete;
  AxisModelClass& operator=(const AxisModelClass&) = delete;
  ~AxisModelClass();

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
