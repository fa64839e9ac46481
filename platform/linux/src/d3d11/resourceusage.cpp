#include "resourceusage.h"

bool ValidUsage(D3D11_USAGE usage, UINT cpuAccess, UINT bindFlags, bool hasInitialData) {
  if ((cpuAccess & ~(D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE)) != 0) {
    return false;
  }
  switch (usage) {
    case D3D11_USAGE_DEFAULT: return cpuAccess == 0;
    case D3D11_USAGE_IMMUTABLE: return cpuAccess == 0 && hasInitialData;
    case D3D11_USAGE_DYNAMIC: return cpuAccess == D3D11_CPU_ACCESS_WRITE;
    case D3D11_USAGE_STAGING: return bindFlags == 0 && cpuAccess != 0;
    default: return false;
  }
}
