/*
 * Holds the table that ties each supported DXGI format to its Vulkan format, size and uses, and
 * the small functions that read it. Callers look a format up once and pass the entry on to the
 * size and family functions, which work from its fields alone. Each typeless entry names itself as
 * its family, and the typed formats and view formats related to it name it too, so one comparison
 * of families relates them all. The table is constant, so it can be read from several threads
 * without a lock.
 */
#include "formattable.h"

namespace {

// Short name for the family column, marking a format that shares its storage with no other entry.
// SameFamily must treat it as no family at all, not as one that all such formats belong to.
constexpr DXGI_FORMAT None = DXGI_FORMAT_UNKNOWN;

// Columns: DXGI, Vulkan, bytes, depth, stencil, integer, vertex, colour
// target, texture, block side, family, typeless, view only.
// Depth formats name the Direct3D layout; the D24S8 image itself may be
// D32_SFLOAT_S8_UINT on devices without 24-bit depth (see D3D11Texture2D).
// sRGB formats are textures only: a back buffer is copied to the window by
// sampling, which would decode them.
// clang-format off
const FormatInfo Formats[] = {
    {DXGI_FORMAT_R32G32B32A32_FLOAT, VK_FORMAT_R32G32B32A32_SFLOAT, 16, false, false, false, true, true, true, 1, None, false, false},
    {DXGI_FORMAT_R32G32B32A32_UINT, VK_FORMAT_R32G32B32A32_UINT, 16, false, false, true, true, true, true, 1, None, false, false},
    {DXGI_FORMAT_R32G32B32A32_SINT, VK_FORMAT_R32G32B32A32_SINT, 16, false, false, true, true, true, true, 1, None, false, false},
    {DXGI_FORMAT_R32G32B32_FLOAT, VK_FORMAT_R32G32B32_SFLOAT, 12, false, false, false, true, false, false, 1, None, false, false},
    {DXGI_FORMAT_R32G32B32_UINT, VK_FORMAT_R32G32B32_UINT, 12, false, false, true, true, false, false, 1, None, false, false},
    {DXGI_FORMAT_R32G32B32_SINT, VK_FORMAT_R32G32B32_SINT, 12, false, false, true, true, false, false, 1, None, false, false},
    {DXGI_FORMAT_R16G16B16A16_FLOAT, VK_FORMAT_R16G16B16A16_SFLOAT, 8, false, false, false, true, true, true, 1, None, false, false},
    {DXGI_FORMAT_R16G16B16A16_UNORM, VK_FORMAT_R16G16B16A16_UNORM, 8, false, false, false, true, true, true, 1, None, false, false},
    {DXGI_FORMAT_R32G32_FLOAT, VK_FORMAT_R32G32_SFLOAT, 8, false, false, false, true, true, true, 1, None, false, false},
    {DXGI_FORMAT_R32G32_UINT, VK_FORMAT_R32G32_UINT, 8, false, false, true, true, true, true, 1, None, false, false},
    {DXGI_FORMAT_R32G8X24_TYPELESS, VK_FORMAT_D32_SFLOAT_S8_UINT, 8, true, true, false, false, false, true, 1, DXGI_FORMAT_R32G8X24_TYPELESS, true, false},
    {DXGI_FORMAT_D32_FLOAT_S8X24_UINT, VK_FORMAT_D32_SFLOAT_S8_UINT, 8, true, true, false, false, false, false, 1, DXGI_FORMAT_R32G8X24_TYPELESS, false, false},
    {DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS, VK_FORMAT_D32_SFLOAT_S8_UINT, 8, true, true, false, false, false, true, 1, DXGI_FORMAT_R32G8X24_TYPELESS, false, true},
    {DXGI_FORMAT_R10G10B10A2_UNORM, VK_FORMAT_A2B10G10R10_UNORM_PACK32, 4, false, false, false, true, true, true, 1, None, false, false},
    {DXGI_FORMAT_R8G8B8A8_TYPELESS, VK_FORMAT_R8G8B8A8_UNORM, 4, false, false, false, false, true, true, 1, DXGI_FORMAT_R8G8B8A8_TYPELESS, true, false},
    {DXGI_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM, 4, false, false, false, true, true, true, 1, DXGI_FORMAT_R8G8B8A8_TYPELESS, false, false},
    {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, VK_FORMAT_R8G8B8A8_SRGB, 4, false, false, false, false, false, true, 1, DXGI_FORMAT_R8G8B8A8_TYPELESS, false, false},
    {DXGI_FORMAT_R8G8B8A8_UINT, VK_FORMAT_R8G8B8A8_UINT, 4, false, false, true, true, true, true, 1, DXGI_FORMAT_R8G8B8A8_TYPELESS, false, false},
    {DXGI_FORMAT_R8G8B8A8_SNORM, VK_FORMAT_R8G8B8A8_SNORM, 4, false, false, false, true, true, true, 1, DXGI_FORMAT_R8G8B8A8_TYPELESS, false, false},
    {DXGI_FORMAT_R8G8B8A8_SINT, VK_FORMAT_R8G8B8A8_SINT, 4, false, false, true, true, true, true, 1, DXGI_FORMAT_R8G8B8A8_TYPELESS, false, false},
    {DXGI_FORMAT_R16G16_FLOAT, VK_FORMAT_R16G16_SFLOAT, 4, false, false, false, true, true, true, 1, None, false, false},
    {DXGI_FORMAT_R32_TYPELESS, VK_FORMAT_R32_SFLOAT, 4, false, false, false, false, true, true, 1, DXGI_FORMAT_R32_TYPELESS, true, false},
    {DXGI_FORMAT_D32_FLOAT, VK_FORMAT_D32_SFLOAT, 4, true, false, false, false, false, false, 1, DXGI_FORMAT_R32_TYPELESS, false, false},
    {DXGI_FORMAT_R32_FLOAT, VK_FORMAT_R32_SFLOAT, 4, false, false, false, true, true, true, 1, DXGI_FORMAT_R32_TYPELESS, false, false},
    {DXGI_FORMAT_R32_UINT, VK_FORMAT_R32_UINT, 4, false, false, true, true, true, true, 1, DXGI_FORMAT_R32_TYPELESS, false, false},
    {DXGI_FORMAT_R32_SINT, VK_FORMAT_R32_SINT, 4, false, false, true, true, true, true, 1, DXGI_FORMAT_R32_TYPELESS, false, false},
    {DXGI_FORMAT_R24G8_TYPELESS, VK_FORMAT_D24_UNORM_S8_UINT, 4, true, true, false, false, false, true, 1, DXGI_FORMAT_R24G8_TYPELESS, true, false},
    {DXGI_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_D24_UNORM_S8_UINT, 4, true, true, false, false, false, false, 1, DXGI_FORMAT_R24G8_TYPELESS, false, false},
    {DXGI_FORMAT_R24_UNORM_X8_TYPELESS, VK_FORMAT_D24_UNORM_S8_UINT, 4, true, true, false, false, false, true, 1, DXGI_FORMAT_R24G8_TYPELESS, false, true},
    {DXGI_FORMAT_R8G8_UNORM, VK_FORMAT_R8G8_UNORM, 2, false, false, false, true, true, true, 1, None, false, false},
    {DXGI_FORMAT_R16_FLOAT, VK_FORMAT_R16_SFLOAT, 2, false, false, false, true, true, true, 1, None, false, false},
    {DXGI_FORMAT_R16_TYPELESS, VK_FORMAT_R16_UNORM, 2, false, false, false, false, true, true, 1, DXGI_FORMAT_R16_TYPELESS, true, false},
    {DXGI_FORMAT_D16_UNORM, VK_FORMAT_D16_UNORM, 2, true, false, false, false, false, false, 1, DXGI_FORMAT_R16_TYPELESS, false, false},
    {DXGI_FORMAT_R16_UNORM, VK_FORMAT_R16_UNORM, 2, false, false, false, true, true, true, 1, DXGI_FORMAT_R16_TYPELESS, false, false},
    {DXGI_FORMAT_R16_UINT, VK_FORMAT_R16_UINT, 2, false, false, true, true, true, true, 1, DXGI_FORMAT_R16_TYPELESS, false, false},
    {DXGI_FORMAT_R8_UNORM, VK_FORMAT_R8_UNORM, 1, false, false, false, true, true, true, 1, None, false, false},
    {DXGI_FORMAT_R8_UINT, VK_FORMAT_R8_UINT, 1, false, false, true, true, true, true, 1, None, false, false},
    {DXGI_FORMAT_BC1_TYPELESS, VK_FORMAT_BC1_RGBA_UNORM_BLOCK, 8, false, false, false, false, false, true, 4, DXGI_FORMAT_BC1_TYPELESS, true, false},
    {DXGI_FORMAT_BC1_UNORM, VK_FORMAT_BC1_RGBA_UNORM_BLOCK, 8, false, false, false, false, false, true, 4, DXGI_FORMAT_BC1_TYPELESS, false, false},
    {DXGI_FORMAT_BC1_UNORM_SRGB, VK_FORMAT_BC1_RGBA_SRGB_BLOCK, 8, false, false, false, false, false, true, 4, DXGI_FORMAT_BC1_TYPELESS, false, false},
    {DXGI_FORMAT_BC2_TYPELESS, VK_FORMAT_BC2_UNORM_BLOCK, 16, false, false, false, false, false, true, 4, DXGI_FORMAT_BC2_TYPELESS, true, false},
    {DXGI_FORMAT_BC2_UNORM, VK_FORMAT_BC2_UNORM_BLOCK, 16, false, false, false, false, false, true, 4, DXGI_FORMAT_BC2_TYPELESS, false, false},
    {DXGI_FORMAT_BC2_UNORM_SRGB, VK_FORMAT_BC2_SRGB_BLOCK, 16, false, false, false, false, false, true, 4, DXGI_FORMAT_BC2_TYPELESS, false, false},
    {DXGI_FORMAT_BC3_TYPELESS, VK_FORMAT_BC3_UNORM_BLOCK, 16, false, false, false, false, false, true, 4, DXGI_FORMAT_BC3_TYPELESS, true, false},
    {DXGI_FORMAT_BC3_UNORM, VK_FORMAT_BC3_UNORM_BLOCK, 16, false, false, false, false, false, true, 4, DXGI_FORMAT_BC3_TYPELESS, false, false},
    {DXGI_FORMAT_BC3_UNORM_SRGB, VK_FORMAT_BC3_SRGB_BLOCK, 16, false, false, false, false, false, true, 4, DXGI_FORMAT_BC3_TYPELESS, false, false},
    {DXGI_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_B8G8R8A8_UNORM, 4, false, false, false, true, true, true, 1, DXGI_FORMAT_B8G8R8A8_TYPELESS, false, false},
    {DXGI_FORMAT_B8G8R8A8_TYPELESS, VK_FORMAT_B8G8R8A8_UNORM, 4, false, false, false, false, true, true, 1, DXGI_FORMAT_B8G8R8A8_TYPELESS, true, false},
    {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, VK_FORMAT_B8G8R8A8_SRGB, 4, false, false, false, false, false, true, 1, DXGI_FORMAT_B8G8R8A8_TYPELESS, false, false},
};
// clang-format on

}  // namespace

// Scans the table from the top and returns the first entry that matches, so a format should have
// one row only. The pointer is into the table itself: it stays valid for as long as the program
// runs and must not be freed. DXGI_FORMAT_UNKNOWN has no row and gives null like any unsupported
// format, so callers check the result before they read a field.
const FormatInfo* LookupFormat(DXGI_FORMAT format) {
  for (const FormatInfo& info : Formats) {
    if (info.format == format) {
      return &info;
    }
  }
  return nullptr;
}

bool SameFamily(const FormatInfo& a, const FormatInfo& b) {
  // The first test lets a lone format match itself. The check for UNKNOWN keeps two lone formats
  // apart: R8G8_UNORM and R16_FLOAT both have 2 bytes and no family, and would otherwise compare
  // equal. R8G8B8A8_UNORM and R8G8B8A8_UNORM_SRGB match through R8G8B8A8_TYPELESS.
  return a.format == b.format || (a.family != DXGI_FORMAT_UNKNOWN && a.family == b.family);
}

// Only typeless formats that can serve as depth have a case here. A typed format gives null even
// when it is a depth format itself, so D32_FLOAT has no depth form. A new typeless depth family
// needs a case here as well as its rows in the table.
const FormatInfo* DepthFormOf(DXGI_FORMAT typeless) {
  switch (typeless) {
    // The 32-bit and 16-bit typeless rows are colour entries, since such textures may also be
    // plain data, so the depth form is a separate row with a different Vulkan format.
    case DXGI_FORMAT_R32_TYPELESS:
      return LookupFormat(DXGI_FORMAT_D32_FLOAT);
    case DXGI_FORMAT_R16_TYPELESS:
      return LookupFormat(DXGI_FORMAT_D16_UNORM);
    // These two rows already carry a combined depth-stencil Vulkan format and have both the depth
    // and stencil flags set, so the typeless entry is its own depth form.
    case DXGI_FORMAT_R24G8_TYPELESS:
    case DXGI_FORMAT_R32G8X24_TYPELESS:
      return LookupFormat(typeless);
    default:
      return nullptr;
  }
}

// Rounds the width up to whole blocks, then multiplies by the bytes of one block. The division
// must come first, as it drops the partial block. BC1 at 10 texels is 13 / 4 = 3 blocks of 8
// bytes, so 24; a mip 1 texel wide still takes a full block, 8 bytes. With a block side of 1 this
// is width times bytes: 10 texels of R8G8B8A8_UNORM are 40.
UINT RowBytes(const FormatInfo& format, UINT width) {
  return (width + format.block - 1) / format.block * format.bytes;
}

// Rounds up the same way, so that RowBytes times BlockRows is the tightly packed size of a mip
// level. A block-compressed mip 10 texels high has 3 rows and one 2 texels high has 1;
// uncompressed formats get the height back unchanged.
UINT BlockRows(const FormatInfo& format, UINT height) {
  return (height + format.block - 1) / format.block;
}
