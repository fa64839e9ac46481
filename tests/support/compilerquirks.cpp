#include "compilerquirks.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Under Wine the compiler is Wine's: no override replaces d3dcompiler_47.
bool WineCompiler() {
#ifdef _WIN32
  // Wine's ntdll exports its version; Windows' does not.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
  return false;
#endif
}

}  // namespace

bool WineCompilerIgnoresPackMatrixFlags() {
  return WineCompiler();
}

bool WineCompilerIgnoresWarningsAsErrors() {
  return WineCompiler();
}
