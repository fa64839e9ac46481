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

// Default usage and no CPU access: a model's buffers are never written after
// they are made.
inline D3D11_BUFFER_DESC ModelBufferDesc(UINT byteWidth, UINT bindFlags) {
  D3D11_BUFFER_DESC desc;
  desc.ByteWidth = byteWidth;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = bindFlags;
  desc.CPUAccessFlags = 0;
  desc.MiscFlags = 0;
  desc.StructureByteStride = 0;
  return desc;
}

inline D3D11_SUBRESOURCE_DATA ModelBufferData(const void* array) {
  D3D11_SUBRESOURCE_DATA data;
  data.pSysMem = array;
  data.SysMemPitch = 0;
  data.SysMemSlicePitch = 0;
  return data;
}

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

  vertexBufferDesc = ModelBufferDesc(sizeof(Vertex) * vertexCount, D3D11_BIND_VERTEX_BUFFER);
  vertexData = ModelBufferData(vertices.get());

  result = device->CreateBuffer(&vertexBufferDesc, &vertexData, &vertexBuffer);
  if (FAILED(result)) {
    DXTraceW(sourceFile, sourceLine, result, L"result", TRUE);
    return false;
  }

  indexBufferDesc = ModelBufferDesc(sizeof(unsigned int) * indexCount, D3D11_BIND_INDEX_BUFFER);
  indexData = ModelBufferData(indices.get());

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
