/*
 * Keeps one object's private data as a list searched by GUID, where an entry is an interface if
 * its object pointer is set and plain bytes otherwise. Get, Set, SetInterface and DebugName take
 * the lock before they touch the list. Set and SetInterface do their work inside Guarded, which
 * turns a failed allocation into E_OUTOFMEMORY.
 */
#include "privatedatastore.h"

#include <cstring>

#include <d3dcommon.h>

#include "platformcall.h"

PrivateDataStore::~PrivateDataStore() {
  for (Entry& entry : entries) {
    if (entry.object != nullptr) entry.object->Release();
  }
}

PrivateDataStore::Entry* PrivateDataStore::Find(REFGUID guid) {
  for (Entry& entry : entries) {
    if (entry.guid == guid) return &entry;
  }
  return nullptr;
}

bool PrivateDataStore::Remove(REFGUID guid) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].guid == guid) {
      IUnknown* object = entries[i].object;
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      if (object != nullptr) object->Release();
      return true;
    }
  }
  return false;
}

HRESULT PrivateDataStore::Get(REFGUID guid, UINT* size, void* data) {
  if (size == nullptr) return E_INVALIDARG;
  std::lock_guard<std::mutex> held(lock);
  Entry* entry = Find(guid);
  if (entry == nullptr) {
    *size = 0;
    return DXGI_ERROR_NOT_FOUND;
  }
  // An interface entry counts as one pointer in size, whatever its bytes hold.
  const UINT stored =
      entry->object != nullptr ? UINT(sizeof(IUnknown*)) : UINT(entry->bytes.size());
  if (data == nullptr) {
    *size = stored;
    return S_OK;
  }
  // A buffer of 4 bytes for 10 stored ones gets no partial copy: size becomes 10 and the caller
  // can ask again.
  if (*size < stored) {
    *size = stored;
    return DXGI_ERROR_MORE_DATA;
  }
  *size = stored;
  if (entry->object != nullptr) {
    // The caller gets a reference of its own.
    entry->object->AddRef();
    std::memcpy(data, &entry->object, sizeof(IUnknown*));
  } else if (stored > 0) {
    std::memcpy(data, entry->bytes.data(), stored);
  }
  return S_OK;
}

HRESULT PrivateDataStore::Set(REFGUID guid, UINT size, const void* data) {
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
    std::lock_guard<std::mutex> held(lock);
    if (data == nullptr) {
      // Removing a GUID that was never set is not a failure, but S_FALSE tells the two cases
      // apart.
      return Remove(guid) ? S_OK : S_FALSE;
    }
    // Room first, so that a failed allocation leaves the old data.
    std::vector<unsigned char> bytes(static_cast<const unsigned char*>(data),
                                     static_cast<const unsigned char*>(data) + size);
    if (Entry* entry = Find(guid)) {
      IUnknown* object = entry->object;
      // The swap cannot throw, so from here on the replacement always completes; the old bytes go
      // when the local vector does.
      entry->bytes.swap(bytes);
      entry->object = nullptr;
      if (object != nullptr) object->Release();
      return S_OK;
    }
    entries.reserve(entries.size() + 1);
    entries.push_back(Entry{guid, std::move(bytes), nullptr});
    return S_OK;
  });
}

HRESULT PrivateDataStore::SetInterface(REFGUID guid, const IUnknown* constObject) {
  // Handed over before the lock is taken here, since Set takes the same non-recursive mutex
  // itself.
  if (constObject == nullptr) return Set(guid, 0, nullptr);
  // Held as COM holds it: a reference is a change of count, not of data.
  IUnknown* object = const_cast<IUnknown*>(constObject);
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
    std::lock_guard<std::mutex> held(lock);
    Entry* entry = Find(guid);
    if (entry == nullptr) {
      // The list grows before AddRef, so an allocation that throws leaves no reference behind.
      entries.reserve(entries.size() + 1);
      entries.push_back(Entry{guid, {}, nullptr});
      entry = &entries.back();
    }
    // The new reference comes before the old one is dropped: setting the same object again would
    // otherwise let its count touch zero in between.
    object->AddRef();
    IUnknown* previous = entry->object;
    entry->object = object;
    entry->bytes.clear();
    if (previous != nullptr) previous->Release();
    return S_OK;
  });
}

void PrivateDataStore::DebugName(char* buffer, UINT bufferSize) {
  if (bufferSize == 0) return;
  buffer[0] = '\0';
  std::lock_guard<std::mutex> held(lock);
  Entry* entry = Find(WKPDID_D3DDebugObjectName);
  if (entry == nullptr || entry->object != nullptr) return;
  // The name need not end in a NUL; it ends where its bytes do.
  std::size_t length = 0;
  while (length < entry->bytes.size() && entry->bytes[length] != 0) ++length;
  // One byte stays for the terminator: "BackBuffer" in a buffer of 8 becomes "BackBuf".
  if (length > bufferSize - 1) length = bufferSize - 1;
  std::memcpy(buffer, entry->bytes.data(), length);
  buffer[length] = '\0';
}
