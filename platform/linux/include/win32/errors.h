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

// DXGI's codes, which Direct3D's calls return too.
#define DXGI_ERROR_INVALID_CALL ENGINE_HRESULT(0x887A0001u)
#define DXGI_ERROR_UNSUPPORTED ENGINE_HRESULT(0x887A0004u)
#define DXGI_ERROR_WAS_STILL_DRAWING ENGINE_HRESULT(0x887A000Au)
