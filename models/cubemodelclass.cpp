/*
 * Feeds eight cube corners, with normals for lighting, and the shared box index list to the model
 * buffer helpers, which fill, bind and release the buffers held here. Initialize comes first, then
 * Render as often as needed, then Shutdown, because the destructor releases nothing.
 */
#include "cubemodelclass.h"

#include "boxindices.h"
#include "modelbuffers.h"
#include "vertexformats.h"

namespace {

// Normals equal positions: not of unit length.
const NormalVertex Vertices[8] = {
    {D3DXVECTOR3(-1.0f, -1.0f, -1.0f), D3DXVECTOR3(-1.0f, -1.0f, -1.0f)},
    {D3DXVECTOR3(-1.0f, 1.0f, -1.0f), D3DXVECTOR3(-1.0f, 1.0f, -1.0f)},
    {D3DXVECTOR3(1.0f, 1.0f, -1.0f), D3DXVECTOR3(1.0f, 1.0f, -1.0f)},
    {D3DXVECTOR3(1.0f, -1.0f, -1.0f), D3DXVECTOR3(1.0f, -1.0f, -1.0f)},
    {D3DXVECTOR3(-1.0f, -1.0f, 1.0f), D3DXVECTOR3(-1.0f, -1.0f, 1.0f)},
    {D3DXVECTOR3(-1.0f, 1.0f, 1.0f), D3DXVECTOR3(-1.0f, 1.0f, 1.0f)},
    {D3DXVECTOR3(1.0f, 1.0f, 1.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f)},
    {D3DXVECTOR3(1.0f, -1.0f, 1.0f), D3DXVECTOR3(1.0f, -1.0f, 1.0f)},
};

}  // namespace

// Null pointers let Shutdown run even when Initialize failed or was not called, as the helper
// skips them.
CubeModelClass::CubeModelClass() : vertexBuffer(nullptr), indexBuffer(nullptr) {}

CubeModelClass::~CubeModelClass() {}

bool CubeModelClass::Initialize(ID3D11Device* device) {
  return InitializeBuffers(device);
}

void CubeModelClass::Shutdown() {
  ShutdownBuffers();
}

void CubeModelClass::Render(ID3D11DeviceContext* deviceContext) {
  RenderBuffers(deviceContext);
}

int CubeModelClass::GetIndexCount() {
  return indexCount;
}

bool CubeModelClass::InitializeBuffers(ID3D11Device* device) {
  // BoxIndices names corners by their place in Vertices, so reordering that table breaks the
  // faces. The counts become 8 and 36.
  return InitializeModelBuffers(device, Vertices, BoxIndices, vertexBuffer, indexBuffer,
                                vertexCount, indexCount, __FILE__, __LINE__);
}

void CubeModelClass::ShutdownBuffers() {
  ShutdownModelBuffers(vertexBuffer, indexBuffer);
}

void CubeModelClass::RenderBuffers(ID3D11DeviceContext* deviceContext) {
  RenderModelBuffers<NormalVertex>(deviceContext, vertexBuffer, indexBuffer,
                                   D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
}
