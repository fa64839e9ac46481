#pragma once

// COM's identity and lifetime rules: GUIDs, __uuidof and IUnknown. The
// interfaces declared on Linux derive from IUnknown as on Windows, so system
// code calls AddRef, Release and QueryInterface unchanged.

#include <cstring>

#include "basetypes.h"
#include "errors.h"

#define STDMETHODCALLTYPE

typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID;

typedef GUID IID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator==(REFGUID a, REFGUID b) {
  return IsEqualGUID(a, b);
}
inline bool operator!=(REFGUID a, REFGUID b) {
  return !IsEqualGUID(a, b);
}
#define IsEqualIID(a, b) IsEqualGUID(a, b)

namespace win32 {
// Specialised once per interface by ENGINE_DECLARE_UUID.
template <typename Interface>
struct InterfaceId;
}  // namespace win32

// Gives an interface its IID, in the numbers the SDK documents.
#define ENGINE_DECLARE_UUID(Interface, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
  struct Interface;                                                                \
  namespace win32 {                                                                \
  template <>                                                                      \
  struct InterfaceId<Interface> {                                                  \
    static constexpr GUID value = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};  \
  };                                                                               \
  }

// The SDK's spelling: __uuidof(IDXGIFactory) names the interface's IID.
#define __uuidof(Interface) (::win32::InterfaceId<Interface>::value)

ENGINE_DECLARE_UUID(IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                    0x46)

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
  // Objects die through Release, never through delete on an interface.
  ~IUnknown() = default;
};
