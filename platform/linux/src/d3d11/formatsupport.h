#pragma once

#include <d3d11.h>

class GpuDevice;

// What a format can be used for, as CheckFormatSupport answers it: the
// D3D11_FORMAT_SUPPORT bits of what the platform does with the format and
// the Vulkan device can do. 0 for a format the platform does not know.
UINT FormatSupport(const GpuDevice& gpu, DXGI_FORMAT format);
