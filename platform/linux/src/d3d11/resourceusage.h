#pragma once

#include <d3d11.h>

// The usage and CPU-access rules buffers and textures share: false when
// cpuAccess has unknown bits or does not suit usage (immutable resources
// need their contents, staging ones bind to nothing).
bool ValidUsage(D3D11_USAGE usage, UINT cpuAccess, UINT bindFlags, bool hasInitialData);
