/*
 * Sizes a staging buffer from the source's description, has the GPU copy into it, then maps it and
 * returns the bytes as a vector.
 */
#include "bufferreadback.h"

#include <gtest/gtest.h>

#include <cstring>

#include "comref.h"
#include "hresult.h"

std::vector<unsigned char> ReadBufferBytes(ID3D11Device* device, ID3D11DeviceContext* context,
                                           ID3D11Buffer* buffer, CallSite site) {
  D3D11_BUFFER_DESC desc;
  buffer->GetDesc(&desc);
  // Bind flags stay zero, since a staging resource may not have any; CopyResource needs the equal
  // ByteWidth.
  D3D11_BUFFER_DESC stagingDesc = {};
  stagingDesc.ByteWidth = desc.ByteWidth;
  stagingDesc.Usage = D3D11_USAGE_STAGING;
  stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  ComRef<ID3D11Buffer> staging;
  HRESULT result = device->CreateBuffer(&stagingDesc, nullptr, staging.Put());
  if (FAILED(result)) {
    ADD_FAILURE_AT(site.file, site.line) << "Creating the staging buffer: " << HrText(result);
    return {};
  }
  context->CopyResource(staging.Get(), buffer);
  D3D11_MAPPED_SUBRESOURCE mapped;
  // With no map flags this waits until the queued copy is done.
  result = context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped);
  if (FAILED(result)) {
    ADD_FAILURE_AT(site.file, site.line) << "Mapping the staging buffer: " << HrText(result);
    return {};
  }
  std::vector<unsigned char> bytes(desc.ByteWidth);
  std::memcpy(bytes.data(), mapped.pData, bytes.size());
  // Only after the memcpy, because unmapping invalidates pData.
  context->Unmap(staging.Get(), 0);
  return bytes;
}
