#pragma once

#include <windows.h>

// The names of the results that Win32, DXGI, Direct3D 11 and the compiler
// hand back, by value (the SDK's macros are not all there on every build).
const WCHAR* ErrorName(HRESULT result);
