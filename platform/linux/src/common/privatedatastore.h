#pragma once

#include <mutex>
#include <vector>

#include <windows.h>

// The private data of one object, by GUID: bytes the program set, or an
// interface the store holds a reference to, as Direct3D's and DXGI's
// SetPrivateData, SetPrivateDataInterface and GetPrivateData keep them.
// Guarded by a lock of its own, as the calls may come from any thread.
class PrivateDataStore {
public:
  PrivateDataStore() = default;
  ~PrivateDataStore();
  PrivateDataStore(const PrivateDataStore&) = delete;
  PrivateDataStore& operator=(const PrivateDataStore&) = delete;

  HRESULT Get(REFGUID guid, UINT* size, void* data);
  // Null data removes what guid names.
  HRESULT Set(REFGUID guid, UINT size, const void* data);
  HRESULT SetInterface(REFGUID guid, const IUnknown* object);

  // The WKPDID_D3DDebugObjectName bytes as text, into buffer (empty when
  // there are none).
  void DebugName(char* buffer, UINT bufferSize);

private:
  struct Entry {
    GUID guid;
    std::vector<unsigned char> bytes;
    IUnknown* object = nullptr;  // held
  };

  // What guid names, or null; the lock is held.
  Entry* Find(REFGUID guid);
  // Drops guid's entry; the lock is held.
  bool Remove(REFGUID guid);

  std::mutex lock;
  std::vector<Entry> entries;
};
