#pragma once

// Module handles. The one program has one module: its executable.

#include "basetypes.h"

HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName);
