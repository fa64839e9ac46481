#pragma once

#include <d3d11.h>

// The usage and CPU-access rules buffers and textures share: the rule
// broken when cpuAccess has unknown bits or does not suit usage (immutable
// resources need their contents, staging ones bind to nothing), else null.
const char* BrokenUsageRule(D3D11_USAGE usage, UINT cpuAccess, UINT bindFlags, bool hasInitialData);
