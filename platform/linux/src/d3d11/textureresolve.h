#pragma once

#include <d3d11.h>
#include <vulkan/vulkan.h>

class D3D11Texture2D;
class GpuCommands;

// ResolveSubresource: one layer of a multisampled texture averaged into a
// subresource of a single-sampled one of the same size, through a typed
// format that both textures' formats admit.
class TextureResolve {
public:
  // The rule the call breaks (or the part of it that is not done here),
  // else null, with *resolve filled.
  static const char* Check(ID3D11Resource* destination, UINT destinationSubresource,
                           ID3D11Resource* source, UINT sourceSubresource, DXGI_FORMAT format,
                           TextureResolve* resolve);
  // Records the resolve on commands; stream keeps both images while it may
  // run.
  void Record(GpuCommands& stream, VkCommandBuffer commands) const;

private:
  D3D11Texture2D* from = nullptr;
  D3D11Texture2D* to = nullptr;
  UINT fromLayer = 0;
  UINT toMip = 0;
  UINT toLayer = 0;
};
