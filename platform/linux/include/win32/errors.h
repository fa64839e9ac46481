#pragma once

// HRESULT: negative means failure. The codes carry their Windows values.

#include "basetypes.h"

typedef LONG HRESULT;

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

#define ENGINE_HRESULT(code) static_cast<HRESULT>(static_cast<ULONG>(code))

#define S_OK ENGINE_HRESULT(0x00000000u)
#define S_FALSE ENGINE_HRESULT(0x00000001u)
#define E_NOTIMPL ENGINE_HRESULT(0x80004001u)
#define E_NOINTERFACE ENGINE_HRESULT(0x80004002u)
#define E_POINTER ENGINE_HRESULT(0x80004003u)
#define E_FAIL ENGINE_HRESULT(0x80004005u)
#define E_OUTOFMEMORY ENGINE_HRESULT(0x8007000Eu)
#define E_INVALIDARG ENGINE_HRESULT(0x80070057u)
