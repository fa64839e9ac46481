#pragma once

#include <d3d11.h>
#include <vulkan/vulkan.h>

class D3D11Buffer;
class D3D11ShaderResourceView;
class D3D11Texture2D;
class DeviceServices;

// What UpdateSubresource, CopySubresourceRegion and GenerateMips do to
// contents, in two
// steps: Check* answers the rule a call breaks (null when it is whole) and
// resolves what it names; Record* records it into the open recording,
// outside any rendering. New contents go up through the device's upload
// ring. Each copy is ordered after what the recording did before it and
// before whatever follows, the host's reads included. Nothing is allocated
// per call.
class ResourceContents {
public:
  explicit ResourceContents(DeviceServices& device) : device(device) {}
  ResourceContents(const ResourceContents&) = delete;
  ResourceContents& operator=(const ResourceContents&) = delete;

  // A region of one subresource: bytes of a buffer (x and width only), or
  // texels of a mip level of an array slice of a texture.
  struct Region {
    D3D11Buffer* buffer = nullptr;
    D3D11Texture2D* texture = nullptr;
    UINT subresource = 0;
    UINT x = 0;
    UINT y = 0;
    UINT width = 0;  // 0: an empty box, nothing to do
    UINT height = 1;
  };

  const char* CheckUpdate(ID3D11Resource* destination, UINT subresource, const D3D11_BOX* box,
                          const void* data, Region* region) const;
  // rowPitch: bytes from one row (of blocks, when compressed) of data to the
  // next. False when upload memory ran out.
  bool RecordUpdate(VkCommandBuffer commands, const Region& region, const void* data,
                    UINT rowPitch);

  // source is the region copied from; destination gets its subresource and
  // offsets (x, y), and the source's size.
  const char* CheckCopy(ID3D11Resource* destinationResource, UINT destinationSubresource, UINT x,
                        UINT y, UINT z, ID3D11Resource* sourceResource, UINT sourceSubresource,
                        const D3D11_BOX* box, Region* destination, Region* source) const;
  // False when upload memory ran out.
  bool RecordCopy(VkCommandBuffer commands, const Region& destination, const Region& source);

  // The view's mips after its most detailed one, each filtered from the one
  // before, for the view's array slices. Null view: nothing to do.
  const char* CheckGenerateMips(ID3D11ShaderResourceView* view,
                                D3D11ShaderResourceView** resolved) const;
  void RecordGenerateMips(VkCommandBuffer commands, D3D11ShaderResourceView& view);

private:
  DeviceServices& device;
};
