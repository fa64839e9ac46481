/*
 * Feeds a fixed table of coloured line vertices to the shared model buffer helpers, which create,
 * bind and release the two GPU buffers held here. Initialize has to succeed before Render. Render
 * binds the buffers without drawing, and Shutdown must be called explicitly, since the destructor
 * releases nothing.
 */
#include "axismodelclass.h"

#include "colors.h"
#include "modelbuffers.h"
#include "vertexformats.h"

namespace {

// The origin comes once per axis so that no segment blends two colours.
const ColorVertex Vertices[6] = {
    {D3DXVECTOR3(0.0f, 0.0f, 0.0f), Red},   {D3DXVECTOR3(10.0f, 0.0f, 0.0f), Red},
    {D3DXVECTOR3(0.0f, 0.0f, 0.0f), Green}, {D3DXVECTOR3(0.0f, 10.0f, 0.0f), Green},
    {D3DXVECTOR3(0.0f, 0.0f, 0.0f), Blue},  {D3DXVECTOR3(0.0f, 0.0f, 10.0f), Blue},
};

// A line list takes these in pairs: 0-1 is the x axis, 2-3 the y axis, 4-5 the z axis.
const unsigned int Indices[6] = {0, 1, 2, 3, 4, 5};

}  // namespace

AxisModelClass::AxisModelClass() : vertexBuffer(nullptr), indexBuffer(nullptr) {}

AxisModelClass::~AxisModelClass() {}

bool AxisModelClass::Initialize(ID3D11Device* device) {
  return InitializeBuffers(device);
}

void AxisModelClass::Shutdown() {
  ShutdownBuffers();
}

void AxisModelClass::Render(ID3D11DeviceContext* deviceContext) {
  RenderBuffers(deviceContext);
}

int AxisModelClass::GetIndexCount() {
  // Set by Initialize, so read it after that call.
  return indexCount;
}

bool AxisModelClass::InitializeBuffers(ID3D11Device* device) {
  return InitializeModelBuffers(device, Vertices, Indices, vertexBuffer, indexBuffer, vertexCount,
                                indexCount, __FILE__, __LINE__);
}

void AxisModelClass::ShutdownBuffers() {
  ShutdownModelBuffers(vertexBuffer, indexBuffer);
}

void AxisModelClass::RenderBuffers(ID3D11DeviceContext* deviceContext) {
  RenderModelBuffers<ColorVertex>(deviceContext, vertexBuffer, indexBuffer,
                                  D3D11_PRIMITIVE_TOPOLOGY_LINELIST);
}
