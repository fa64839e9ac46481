/*
 * Maps DXGI formats to their Vulkan equivalents through one constant table, which LookupFormat
 * searches from the top. Rows are filled by position, so the five flags must keep the order of
 * FormatInfo: depth, stencil, integer, vertex, colorTarget. R32G32B32_FLOAT, for instance, takes
 * 12 bytes and sets only the vertex flag, as the three-component formats serve as vertex elements
 * but not as targets. The sRGB formats are the reverse, and depth formats set neither flag. The
 * byte size is that of Direct3D's layout, which is why D32_FLOAT_S8X24_UINT counts 8 bytes, unused
 * bits included.
 */
#include "formattable.h"

namespace {

// Depth formats name the Direct3D layout; the D24S8 image itself may be
// D32_SFLOAT_S8_UINT on devices without 24-bit depth (see D3D11Texture2D).
// clang-format off
const FormatInfo Formats[] = {
    {DXGI_FORMAT_R32G32B32A32_FLOAT, VK_FORMAT_R32G32B32A32_SFLOAT, 16, false, false, false, true, true},
    {DXGI_FORMAT_R32G32B32A32_UINT, VK_FORMAT_R32G32B32A32_UINT, 16, false, false, true, true, true},
    {DXGI_FORMAT_R32G32B32A32_SINT, VK_FORMAT_R32G32B32A32_SINT, 16, false, false, true, true, true},
    {DXGI_FORMAT_R32G32B32_FLOAT, VK_FORMAT_R32G32B32_SFLOAT, 12, false, false, false, true, false},
    {DXGI_FORMAT_R32G32B32_UINT, VK_FORMAT_R32G32B32_UINT, 12, false, false, true, true, false},
    {DXGI_FORMAT_R32G32B32_SINT, VK_FORMAT_R32G32B32_SINT, 12, false, false, true, true, false},
    {DXGI_FORMAT_R16G16B16A16_FLOAT, VK_FORMAT_R16G16B16A16_SFLOAT, 8, false, false, false, true, true},
    {DXGI_FORMAT_R16G16B16A16_UNORM, VK_FORMAT_R16G16B16A16_UNORM, 8, false, false, false, true, true},
    {DXGI_FORMAT_R32G32_FLOAT, VK_FORMAT_R32G32_SFLOAT, 8, false, false, false, true, true},
    {DXGI_FORMAT_R32G32_UINT, VK_FORMAT_R32G32_UINT, 8, false, false, true, true, true},
    {DXGI_FORMAT_D32_FLOAT_S8X24_UINT, VK_FORMAT_D32_SFLOAT_S8_UINT, 8, true, true, false, false, false},
    {DXGI_FORMAT_R10G10B10A2_UNORM, VK_FORMAT_A2B10G10R10_UNORM_PACK32, 4, false, false, false, true, true},
    {DXGI_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM, 4, false, false, false, true, true},
    {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, VK_FORMAT_R8G8B8A8_SRGB, 4, false, false, false, false, true},
    {DXGI_FORMAT_R8G8B8A8_UINT, VK_FORMAT_R8G8B8A8_UINT, 4, false, false, true, true, true},
    {DXGI_FORMAT_R8G8B8A8_SNORM, VK_FORMAT_R8G8B8A8_SNORM, 4, false, false, false, true, true},
    {DXGI_FORMAT_R8G8B8A8_SINT, VK_FORMAT_R8G8B8A8_SINT, 4, false, false, true, true, true},
    {DXGI_FORMAT_R16G16_FLOAT, VK_FORMAT_R16G16_SFLOAT, 4, false, false, false, true, true},
    {DXGI_FORMAT_D32_FLOAT, VK_FORMAT_D32_SFLOAT, 4, true, false, false, false, false},
    {DXGI_FORMAT_R32_FLOAT, VK_FORMAT_R32_SFLOAT, 4, false, false, false, true, true},
    {DXGI_FORMAT_R32_UINT, VK_FORMAT_R32_UINT, 4, false, false, true, true, true},
    {DXGI_FORMAT_R32_SINT, VK_FORMAT_R32_SINT, 4, false, false, true, true, true},
    {DXGI_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_D24_UNORM_S8_UINT, 4, true, true, false, false, false},
    {DXGI_FORMAT_R8G8_UNORM, VK_FORMAT_R8G8_UNORM, 2, false, false, false, true, true},
    {DXGI_FORMAT_R16_FLOAT, VK_FORMAT_R16_SFLOAT, 2, false, false, false, true, true},
    {DXGI_FORMAT_D16_UNORM, VK_FORMAT_D16_UNORM, 2, true, false, false, false, false},
    {DXGI_FORMAT_R16_UNORM, VK_FORMAT_R16_UNORM, 2, false, false, false, true, true},
    {DXGI_FORMAT_R16_UINT, VK_FORMAT_R16_UINT, 2, false, false, true, true, true},
    {DXGI_FORMAT_R8_UNORM, VK_FORMAT_R8_UNORM, 1, false, false, false, true, true},
    {DXGI_FORMAT_R8_UINT, VK_FORMAT_R8_UINT, 1, false, false, true, true, true},
    {DXGI_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_B8G8R8A8_UNORM, 4, false, false, false, true, true},
    {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, VK_FORMAT_B8G8R8A8_SRGB, 4, false, false, false, false, true},
};
// clang-format on

}  // namespace

// The result points into the static table, so it stays valid for the whole run, must not be freed,
// and can be kept by the caller.
const FormatInfo* LookupFormat(DXGI_FORMAT format) {
  for (const FormatInfo& info : Formats) {
    // Each format has a single row, so the first match is the only one; a second row for the same
    // format would never be reached.
    if (info.format == format) {
      return &info;
    }
  }
  // A format without a row, such as DXGI_FORMAT_UNKNOWN, ends here, so callers with an unchecked
  // format must test for null.
  return nullptr;
}
