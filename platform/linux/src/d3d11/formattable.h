#pragma once

#include <d3d11.h>
#include <vulkan/vulkan.h>

// How each DXGI format the platform supports maps to Vulkan, and what it
// can be used for.
struct FormatInfo {
  DXGI_FORMAT format;
  VkFormat vulkan;  // VK_FORMAT_UNDEFINED: not supported
  UINT bytes;       // per texel or per vertex element
  bool depth;
  bool stencil;
  bool integer;      // UINT/SINT colour: cleared with integer values
  bool vertex;       // usable as a vertex element
  bool colorTarget;  // usable as a render target / texture
};

// Null for formats outside the supported set.
const FormatInfo* LookupFormat(DXGI_FORMAT format);
