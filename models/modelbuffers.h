#pragma once

#include <d3d11.h>

#include <algorithm>
#include <memory>
#include <new>

#include <dxerr.h>

// What every model does with its geometry, written once: the four model
// classes differ only in their vertex format, their tables and their
// topology, which they pass in. A model keeps its own buffer fields and
// counts; these functions fill, bind and release them.

// Builds the vertex and then the index buffer of a model from its fixed
// tables, through temporary arrays that go before this returns. The counts
// are set first, whatever fails later. A failed creation is traced against
// the model's own source file and the line that asked for its buffers.
template <typename Vertex, int VertexCount, int IndexCount>
bool InitializeModelBuffers(ID3D11Device* device, const Vertex (&vertexTable)[VertexCount],
                            const unsigned int (&indexTable)[IndexCount],
                            ID3D11Buffer*& vertexBuffer, ID3D11Buffer*& indexBuffer,
                            int& vertexCount, int& indexCount, const char* sourceFile,
                            int sourceLine) {
  D3D11_BUFFER_DESC vertexBufferDesc, indexBufferDesc;
  D3D11_SUBRESOURCE_DATA vertexData, indexData;
  HRESULT result;

  vertexCount = VertexCount;
  indexCount = IndexCount;

  std::unique_ptr<Vertex[]> vertices(new (std::nothrow) Vertex[vertexCount]);
  if (!vertices) {
    return false;
  }
  std::unique_ptr<unsigned int[]> indices(new (std::nothrow) unsigned int[indexCount]);
  if (!indices) {
    return false;
  }
  std::copy(vertexTable, vertexTable + VertexCount, vertices.get());
  std::copy(indexTable, indexTable + IndexCount, indices.get());

  vertexBufferDesc.Usage = D3D11_USAGE_DEFAULT;
  vertexBufferDesc.ByteWidth = sizeof(Vertex) * vertexCount;
  vertexBufferDesc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
  vertexBufferDesc.CPUAccessFlags = 0;
  vertexBufferDesc.MiscFlags = 0;
  vertexBufferDesc.StructureByteStride = 0;
  vertexData.pSysMem = vertices.get();
  vertexData.SysMemPitch = 0;
  vertexData.SysMemSlicePitch = 0;

  result = device->CreateBuffer(&vertexBufferDesc, &vertexData, &vertexBuffer);
  if (FAILED(result)) {
    DXTraceW(sourceFile, sourceLine, result, L"result", TRUE);
    return false;
  }

  indexBufferDesc.Usage = D3D11_USAGE_DEFAULT;
  indexBufferDesc.ByteWidth = sizeof(unsigned int) * indexCount;
  indexBufferDesc.BindFlags = D3D11_BIND_INDEX_BUFFER;
  indexBufferDesc.CPUAccessFlags = 0;
  indexBufferDesc.MiscFlags = 0;
  indexBufferDesc.StructureByteStride = 0;
  indexData.pSysMem = indices.get();
  indexData.SysMemPitch = 0;
  indexData.SysMemSlicePitch = 0;

  result = device->CreateBuffer(&indexBufferDesc, &indexData, &indexBuffer);
  if (FAILED(result)) {
    DXTraceW(sourceFile, sourceLine, result, L"result", TRUE);
    return false;
  }

  return true;
}

// Binds a model's buffers to input slot 0 with its topology; drawing is the
// shader's job.
template <typename Vertex>
void RenderModelBuffers(ID3D11DeviceContext* deviceContext, ID3D11Buffer* vertexBuffer,
                        ID3D11Buffer* indexBuffer, D3D11_PRIMITIVE_TOPOLOGY topology) {
  unsigned int stride = sizeof(Vertex);
  unsigned int offset = 0;

  deviceContext->IASetVertexBuffers(0, 1, &vertexBuffer, &stride, &offset);
  deviceContext->IASetIndexBuffer(indexBuffer, DXGI_FORMAT_R32_UINT, 0);
  deviceContext->IASetPrimitiveTopology(topology);
}

// Releases the index buffer and then the vertex buffer, whichever exist.
inline void ShutdownModelBuffers(ID3D11Buffer*& vertexBuffer, ID3D11Buffer*& indexBuffer) {
  if (indexBuffer) {
    indexBuffer->Release();
    indexBuffer = nullptr;
  }
  if (vertexBuffer) {
    vertexBuffer->Release();
    vertexBuffer = nullptr;
  }
}
