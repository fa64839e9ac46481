/*
 * Copies the caller's bytes into a vector owned by a reference-counted blob, and turns a failed
 * allocation into E_OUTOFMEMORY.
 */
#include "memoryblob.h"

#include <new>

HRESULT MemoryBlob::Create(const void* data, SIZE_T size, ID3D10Blob** blob) {
  // Null data is accepted with size 0 and gives an empty blob.
  if (blob == nullptr || (data == nullptr && size != 0)) {
    return E_INVALIDARG;
  }
  *blob = nullptr;
  try {
    const BYTE* first = static_cast<const BYTE*>(data);
    std::vector<BYTE> bytes(first, first + size);
    MemoryBlob* created = new MemoryBlob(std::move(bytes));
    *blob = created;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

MemoryBlob::MemoryBlob(std::vector<BYTE> bytes) : bytes(std::move(bytes)) {}

HRESULT STDMETHODCALLTYPE MemoryBlob::QueryInterface(REFIID riid, void** object) {
  return QueryThis(riid, object);
}

LPVOID STDMETHODCALLTYPE MemoryBlob::GetBufferPointer() {
  // Valid while the blob lives, as the vector is not resized after construction.
  return bytes.data();
}

SIZE_T STDMETHODCALLTYPE MemoryBlob::GetBufferSize() {
  return bytes.size();
}
