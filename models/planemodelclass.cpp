/*
 * Feeds a four-corner floor and its two triangles to the model buffer helpers, which fill, bind
 * and release the buffers held here. Initialize precedes Render, and Shutdown must be called
 * because the destructor releases nothing.
 */
#include "planemodelclass.h"

#include "modelbuffers.h"
#include "vertexformats.h"

namespace {

// Near left, far left, far right, near right: both triangles run clockwise
// seen from above, so the upper side is the front.
const NormalVertex Vertices[4] = {
    {D3DXVECTOR3(-50.0f, -3.0f, -50.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f)},
    {D3DXVECTOR3(-50.0f, -3.0f, 50.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f)},
    {D3DXVECTOR3(50.0f, -3.0f, 50.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f)},
    {D3DXVECTOR3(50.0f, -3.0f, -50.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f)},
};

// The triangles share the diagonal 0-2, from (-50, -50) to (50, 50) in x and z, so four vertices
// serve six indices.
const unsigned int Indices[6] = {0, 1, 2, 0, 2, 3};

}  // namespace

PlaneModelClass::PlaneModelClass() : vertexBuffer(nullptr), indexBuffer(nullptr) {}

PlaneModelClass::~PlaneModelClass() {}

bool PlaneModelClass::Initialize(ID3D11Device* device) {
  return InitializeBuffers(device);
}

void PlaneModelClass::Shutdown() {
  ShutdownBuffers();
}

void PlaneModelClass::Render(ID3D11DeviceContext* deviceContext) {
  RenderBuffers(deviceContext);
}

int PlaneModelClass::GetIndexCount() {
  return indexCount;
}

bool PlaneModelClass::InitializeBuffers(ID3D11Device* device) {
  return InitializeModelBuffers(device, Vertices, Indices, vertexBuffer, indexBuffer, vertexCount,
                                indexCount, __FILE__, __LINE__);
}

void PlaneModelClass::ShutdownBuffers() {
  ShutdownModelBuffers(vertexBuffer, indexBuffer);
}

void PlaneModelClass::RenderBuffers(ID3D11DeviceContext* deviceContext) {
  // The vertex type must match the one in Vertices, as it sets the stride: 24 bytes, position then
  // normal.
  RenderModelBuffers<NormalVertex>(deviceContext, vertexBuffer, indexBuffer,
                                   D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
}
