#pragma once

#include <vector>

#include <d3dcommon.h>

#include "comobject.h"

// ID3D10Blob over its own copy of a byte buffer: compiled programs and
// compiler messages.
class MemoryBlob : public ComObject<ID3D10Blob> {
public:
  // Hands out one reference to a blob holding a copy of size bytes at data.
  static HRESULT Create(const void* data, SIZE_T size, ID3D10Blob** blob);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  LPVOID STDMETHODCALLTYPE GetBufferPointer() override;
  SIZE_T STDMETHODCALLTYPE GetBufferSize() override;

private:
  explicit MemoryBlob(std::vector<BYTE> bytes);

  std::vector<BYTE> bytes;
};
