#pragma once

// The DirectX error trace, for both builds: the SDK that once had it is gone.
// A failed call is reported with the source file and line that checked it,
// the result's code and name, and a short text.

#include <windows.h>

// Writes one line to the debugger output and, when showMessageBox is TRUE,
// shows the same facts in a message box. Returns result.
HRESULT WINAPI DXTraceW(const char* file, DWORD line, HRESULT result, const WCHAR* text,
                        BOOL showMessageBox);

// The symbolic name of result ("E_OUTOFMEMORY", "DXGI_ERROR_NOT_FOUND"), or
// null for a code the library does not know.
const WCHAR* WINAPI DXGetErrorStringW(HRESULT result);
