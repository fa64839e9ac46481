#pragma once

#include <d3d11.h>
#include <vulkan/vulkan.h>

// How each DXGI format the platform supports maps to Vulkan, and what it
// can be used for.
struct FormatInfo {
  DXGI_FORMAT format;
  VkFormat vulkan;  // VK_FORMAT_UNDEFINED: not supported
  // Per texel, per vertex element, or per 4x4 block of a block-compressed
  // format.
  UINT bytes;
  bool depth;
  bool stencil;
  bool integer;      // UINT/SINT colour: cleared with integer values
  bool vertex;       // usable as a vertex element
  bool colorTarget;  // usable as a render target
  bool texture;      // usable as a texture's format (sampled through a view)
  UINT block;        // texels on a side of one block: 4 when block-compressed
  // The typeless format of the family whose members may view (and copy)
  // each other; DXGI_FORMAT_UNKNOWN when the format is alone.
  DXGI_FORMAT family;
  // A typeless texture format: its views give the type. Its image is made
  // mutable so that they may.
  bool typeless;
  // Only a view's format (the depth or stencil half of a depth texture).
  bool viewOnly;
};

// Null for formats outside the supported set.
const FormatInfo* LookupFormat(DXGI_FORMAT format);

// Whether two formats are one or of one family: views of a texture may use
// either, and copies go between them.
bool SameFamily(const FormatInfo& a, const FormatInfo& b);

// A typeless format's depth form, which a texture of it bound as a depth
// stencil is made in (R32_TYPELESS is D32_FLOAT), else null.
const FormatInfo* DepthFormOf(DXGI_FORMAT typeless);

// Bytes in one row of blocks (of texels when uncompressed) of a mip level
// width texels wide, and the rows of blocks in one height texels high.
UINT RowBytes(const FormatInfo& format, UINT width);
UINT BlockRows(const FormatInfo& format, UINT height);
