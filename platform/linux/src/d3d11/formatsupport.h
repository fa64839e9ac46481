#pragma once

#include <d3d11.h>

class GpuDevice;

// What a format can be used for, as CheckFormatSupport answers it: the
// D3D11_FORMAT_SUPPORT bits of what the platform does with the format and
// the Vulkan device can do. 0 for a format the platform does not know.
UINT FormatSupport(const GpuDevice& gpu, DXGI_FORMAT format);

// The quality levels of count samples a texture of format has, as
// CheckMultisampleQualityLevels answers them: 1 for a single sample; 1 for
// a sample count that the Vulkan device renders the format at (Vulkan has
// no quality levels beyond its standard pattern), else 0.
UINT MultisampleQualityLevels(const GpuDevice& gpu, DXGI_FORMAT format, UINT count);
