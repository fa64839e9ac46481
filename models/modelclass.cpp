/*
 * Feeds eight coloured box corners and the shared box index list to the model buffer helpers,
 * which fill, bind and release the buffers held here. Initialize precedes Render, and Shutdown
 * must be called because the destructor releases nothing.
 */
#include "modelclass.h"

#include "boxindices.h"
#include "colors.h"
#include "modelbuffers.h"
#include "vertexformats.h"

namespace {

// Rows keep the corner order BoxIndices expects: 0 to 3 on z = -1, 4 to 7 on z = 1. Swapping rows
// would twist faces.
const ColorVertex Vertices[8] = {
    {D3DXVECTOR3(4.0f, -1.0f, -1.0f), White}, {D3DXVECTOR3(4.0f, 1.0f, -1.0f), Black},
    {D3DXVECTOR3(6.0f, 1.0f, -1.0f), Red},    {D3DXVECTOR3(6.0f, -1.0f, -1.0f), Green},
    {D3DXVECTOR3(4.0f, -1.0f, 1.0f), Blue},   {D3DXVECTOR3(4.0f, 1.0f, 1.0f), Yellow},
    {D3DXVECTOR3(6.0f, 1.0f, 1.0f), Cyan},    {D3DXVECTOR3(6.0f, -1.0f, 1.0f), Magenta},
};

}  // namespace

ModelClass::ModelClass() : vertexBuffer(nullptr), indexBuffer(nullptr) {}

ModelClass::~ModelClass() {}

bool ModelClass::Initialize(ID3D11Device* device) {
  return InitializeBuffers(device);
}

void ModelClass::Shutdown() {
  ShutdownBuffers();
}

void ModelClass::Render(ID3D11DeviceContext* deviceContext) {
  RenderBuffers(deviceContext);
}

int ModelClass::GetIndexCount() {
  return indexCount;
}

bool ModelClass::InitializeBuffers(ID3D11Device* device) {
  return InitializeModelBuffers(device, Vertices, BoxIndices, vertexBuffer, indexBuffer,
                                vertexCount, indexCount, __FILE__, __LINE__);
}

void ModelClass::ShutdownBuffers() {
  ShutdownModelBuffers(vertexBuffer, indexBuffer);
}

void ModelClass::RenderBuffers(ID3D11DeviceContext* deviceContext) {
  // The vertex type sets the stride, here 28 bytes.
  RenderModelBuffers<ColorVertex>(deviceContext, vertexBuffer, indexBuffer,
                                  D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
}
