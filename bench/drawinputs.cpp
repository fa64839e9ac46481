/*
 * Copies the vertex, index and constant buffers bound to a device's immediate context into
 * ordinary memory. ReadDrawInputs fetches the bindings and passes each buffer to ReadBuffer, which
 * goes through a temporary staging copy. The bindings must still be those of the draw of interest
 * when it is called.
 */
#include "drawinputs.h"

#include <cstring>

namespace {

bool ReadBuffer(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Buffer* buffer,
                std::vector<std::uint8_t>* bytes) {
  if (buffer == nullptr) return false;
  D3D11_BUFFER_DESC desc = {};
  buffer->GetDesc(&desc);
  // The CPU can map a staging buffer for reading, and such a buffer may have no bind flags. The
  // size stays as it was, since CopyResource needs both to match.
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  desc.MiscFlags = 0;
  ID3D11Buffer* staging = nullptr;
  if (FAILED(device->CreateBuffer(&desc, nullptr, &staging))) return false;
  context->CopyResource(staging, buffer);
  D3D11_MAPPED_SUBRESOURCE mapped = {};
  // Without the do-not-wait flag, Map blocks until the GPU has finished the copy.
  const bool read = SUCCEEDED(context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped));
  if (read) {
    const auto* data = static_cast<const std::uint8_t*>(mapped.pData);
    bytes->assign(data, data + desc.ByteWidth);
    context->Unmap(staging, 0);
  }
  staging->Release();
  return read;
}

}  // namespace

bool ReadDrawInputs(ID3D11Device* device, UINT constantBuffers, DrawInputs* inputs) {
  if (device == nullptr) return false;
  ID3D11DeviceContext* context = nullptr;
  device->GetImmediateContext(&context);
  ID3D11Buffer* vertexBuffer = nullptr;
  UINT offset = 0;
  // The getters add a reference to each buffer they return, hence the releases at the end, on
  // failure too.
  context->IAGetVertexBuffers(0, 1, &vertexBuffer, &inputs->vertexStride, &offset);
  ID3D11Buffer* indexBuffer = nullptr;
  DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
  context->IAGetIndexBuffer(&indexBuffer, &indexFormat, &offset);
  std::vector<ID3D11Buffer*> constants(constantBuffers, nullptr);
  context->VSGetConstantBuffers(0, constantBuffers, constants.data());

  std::vector<std::uint8_t> indexBytes;
  // Stops at the first failure. Other index formats are refused because the bytes are copied as
  // 32-bit values below: 12 bytes become 3 indices.
  bool read = ReadBuffer(device, context, vertexBuffer, &inputs->vertices) &&
              indexFormat == DXGI_FORMAT_R32_UINT &&
              ReadBuffer(device, context, indexBuffer, &indexBytes);
  if (read) {
    inputs->indices.resize(indexBytes.size() / sizeof(std::uint32_t));
    std::memcpy(inputs->indices.data(), indexBytes.data(), inputs->indices.size() * 4);
  }
  inputs->vertexConstants.assign(constantBuffers, {});
  for (UINT i = 0; i < constantBuffers && read; ++i) {
    // An empty slot is null and fails the read, so all the requested slots must be bound.
    read = ReadBuffer(device, context, constants[i], &inputs->vertexConstants[i]);
  }

  for (ID3D11Buffer* buffer : constants) {
    if (buffer != nullptr) buffer->Release();
  }
  if (indexBuffer != nullptr) indexBuffer->Release();
  if (vertexBuffer != nullptr) vertexBuffer->Release();
  context->Release();
  return read;
}
