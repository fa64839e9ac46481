#pragma once

// Text for the debugger. On Linux there is none to attach, so it goes to
// standard error.

#include "basetypes.h"

void WINAPI OutputDebugStringW(LPCWSTR text);
void WINAPI OutputDebugStringA(LPCSTR text);

#ifdef UNICODE
#define OutputDebugString OutputDebugStringW
#else
#define OutputDebugString OutputDebugStringA
#endif
