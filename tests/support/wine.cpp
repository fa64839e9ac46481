#include "wine.h"

#ifdef _WIN32
#include <windows.h>

bool RunningUnderWine() {
  // Wine's ntdll exports its version; Windows' does not.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
#else
bool RunningUnderWine() {
  return false;
}
#endif
