/*
 * Matches a resource's usage with its CPU access, bind flags and initial data, and returns the
 * first rule broken, or null. Unknown CPU bits are refused first, so the cases below deal only
 * with read and write.
 */
#include "resourceusage.h"

const char* BrokenUsageRule(D3D11_USAGE usage, UINT cpuAccess, UINT bindFlags,
                            bool hasInitialData) {
  if ((cpuAccess & ~(D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE)) != 0) {
    return "CPUAccessFlags has an unknown flag";
  }
  switch (usage) {
    case D3D11_USAGE_DEFAULT:
      return cpuAccess == 0 ? nullptr : "a D3D11_USAGE_DEFAULT resource has CPUAccessFlags";
    case D3D11_USAGE_IMMUTABLE:
      if (cpuAccess != 0) return "a D3D11_USAGE_IMMUTABLE resource has CPUAccessFlags";
      return hasInitialData ? nullptr : "a D3D11_USAGE_IMMUTABLE resource has no pInitialData";
    // Write must be the only flag: read and write together fail here but pass for staging, which
    // needs at least one.
    case D3D11_USAGE_DYNAMIC:
      return cpuAccess == D3D11_CPU_ACCESS_WRITE
                 ? nullptr
                 : "a D3D11_USAGE_DYNAMIC resource's CPUAccessFlags is not "
                   "D3D11_CPU_ACCESS_WRITE";
    case D3D11_USAGE_STAGING:
      if (bindFlags != 0) return "a D3D11_USAGE_STAGING resource has BindFlags";
      return cpuAccess != 0 ? nullptr : "a D3D11_USAGE_STAGING resource has no CPUAccessFlags";
    default:
      return "Usage is not a D3D11_USAGE";
  }
}
