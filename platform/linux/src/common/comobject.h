#pragma once

#include <atomic>

#include <windows.h>

#include "liveobjects.h"

// QueryInterface for self, an object that is IUnknown, Interface and the
// interfaces Interface derives from that are named in Bases. COM interfaces
// inherit singly, so one pointer serves for them all.
template <typename Interface, typename... Bases>
HRESULT QueryThis(Interface* self, REFIID riid, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (riid == __uuidof(IUnknown) || riid == __uuidof(Interface) ||
      (... || (riid == __uuidof(Bases)))) {
    self->AddRef();
    *object = self;
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// Reference counting shared by every COM class of the platform: the object
// starts with one reference (the one handed to the caller). Beside the
// program's count it keeps a private one, for holders the program does not
// see (a context's bindings): Release answers the program's count, and the
// object is deleted when neither kind is left. All of the program's
// references together hold one private reference. Each class's
// QueryInterface is one QueryThis.
template <typename Interface>
class ComObject : public Interface {
public:
  ComObject() { LiveObjects::Created(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  ULONG STDMETHODCALLTYPE AddRef() override {
    const ULONG count = TakeReference();
    if (count == 1) {
      AddRefPrivate();
    }
    return count;
  }

  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = DropReference();
    if (left == 0) {
      ReleasePrivate();
    }
    return left;
  }

  void AddRefPrivate() { ++privateReferences; }
  void ReleasePrivate() {
    if (--privateReferences == 0) {
      delete this;
    }
  }

protected:
  virtual ~ComObject() { LiveObjects::Destroyed(); }

  // The program's count alone, for classes that act when it reaches or
  // leaves zero.
  ULONG TakeReference() { return ++references; }
  ULONG DropReference() { return --references; }

  // This object's QueryInterface (the QueryThis above).
  template <typename... Bases>
  HRESULT QueryThis(REFIID riid, void** object) {
    return ::QueryThis<Interface, Bases...>(this, riid, object);
  }

private:
  std::atomic<ULONG> references{1};
  std::atomic<ULONG> privateReferences{1};
};
