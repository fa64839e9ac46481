#pragma once

#include <atomic>

#include <windows.h>

#include "liveobjects.h"

// Reference counting shared by every COM class of the platform: the object
// starts with one reference (the one handed to the caller) and deletes itself
// when the last is released. Each class's QueryInterface is one QueryThis.
template <typename Interface>
class ComObject : public Interface {
public:
  ComObject() { LiveObjects::Created(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }

  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references;
    if (left == 0) {
      delete this;
    }
    return left;
  }

protected:
  virtual ~ComObject() { LiveObjects::Destroyed(); }

  // QueryInterface for an object that is IUnknown, Interface and the
  // interfaces Interface derives from that are named in Bases. COM
  // interfaces inherit singly, so one pointer serves for them all.
  template <typename... Bases>
  HRESULT QueryThis(REFIID riid, void** object) {
    if (object == nullptr) {
      return E_POINTER;
    }
    if (riid == __uuidof(IUnknown) || riid == __uuidof(Interface) ||
        (... || (riid == __uuidof(Bases)))) {
      AddRef();
      *object = static_cast<Interface*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

private:
  std::atomic<ULONG> references{1};
};
