/*
 * Validates a multisample resolve and then records it as a Vulkan image resolve. Check tests the
 * call's arguments in order and returns at the first broken rule. The TextureResolve is filled
 * only when Check returns null, so Record may run only after that. It holds plain pointers and
 * takes no reference here, so both textures must stay alive from Check until Record.
 */
#include "textureresolve.h"

#include "vulkan/gpucommands.h"
#include "vulkan/gpuimage.h"
#include "d3d11texture2d.h"
#include "formattable.h"
#include "resourcecast.h"

namespace {

// A texture's format admits format when it is format, or when it is
// typeless and format is a typed member of its family.
bool Admits(const FormatInfo& texture, const FormatInfo& format) {
  // A typed texture needs the exact format: R8G8B8A8_UNORM does not admit R8G8B8A8_UNORM_SRGB,
  // while R8G8B8A8_TYPELESS admits either.
  return texture.typeless ? SameFamily(texture, format) : texture.format == format.format;
}

}  // namespace

const char* TextureResolve::Check(ID3D11Resource* destination, UINT destinationSubresource,
                                  ID3D11Resource* source, UINT sourceSubresource,
                                  DXGI_FORMAT format, TextureResolve* resolve) {
  D3D11Texture2D* to = destination != nullptr ? AsTexture2D(destination) : nullptr;
  D3D11Texture2D* from = source != nullptr ? AsTexture2D(source) : nullptr;
  if (to == nullptr || from == nullptr) {
    return destination == nullptr || source == nullptr
               ? "a resource is null"
               : "the resources are not both 2-D textures (others are not done here)";
  }
  const D3D11_TEXTURE2D_DESC& fromDesc = from->Desc();
  const D3D11_TEXTURE2D_DESC& toDesc = to->Desc();
  if (fromDesc.SampleDesc.Count == 1 || toDesc.SampleDesc.Count != 1) {
    return "the source is not multisampled or the destination is";
  }
  if (toDesc.Usage != D3D11_USAGE_DEFAULT) {
    return "the destination is not D3D11_USAGE_DEFAULT";
  }
  // Both indices must be in range before MipOf and LayerOf split them into a mip level and a
  // layer.
  if (sourceSubresource >= from->Subresources() || destinationSubresource >= to->Subresources()) {
    return "a subresource is outside its texture";
  }
  const UINT mip = to->MipOf(destinationSubresource);
  // A multisampled texture has a single mip level, so the source's size is its top-level size
  // whichever layer is named. A 256x256 source thus fits mip 1 of a 512x512 destination.
  if (to->MipWidth(mip) != fromDesc.Width || to->MipHeight(mip) != fromDesc.Height) {
    return "the subresources differ in size";
  }
  const FormatInfo* resolved = LookupFormat(format);
  if (resolved == nullptr || resolved->typeless || resolved->viewOnly) {
    return "Format is not a typed format";
  }
  if (!Admits(from->NamedFormat(), *resolved) || !Admits(to->NamedFormat(), *resolved)) {
    return "Format is not the typed texture's format, or not of the typeless texture's family";
  }
  if (resolved->depth || resolved->integer || from->Format().depth) {
    return "Format has no multisample resolve (depth and integer formats have none)";
  }
  // Vulkan resolves an image in its own format; a typeless texture's image
  // has the format of one member of its family.
  if (from->ImageFormat() != resolved->vulkan || to->ImageFormat() != resolved->vulkan) {
    return "resolving through a format other than the one a typeless texture is stored in is "
           "not done here";
  }
  // Nothing is written before this point, so a refused call leaves *resolve as it was.
  resolve->from = from;
  resolve->to = to;
  resolve->fromLayer = from->LayerOf(sourceSubresource);
  resolve->toMip = mip;
  resolve->toLayer = to->LayerOf(destinationSubresource);
  return nullptr;
}

void TextureResolve::Record(GpuCommands& stream, VkCommandBuffer commands) const {
  stream.Keep(from->Image());
  stream.Keep(to->Image());
  from->Image()->ResolveTo(commands, fromLayer, *to->Image(), toMip, toLayer);
}
