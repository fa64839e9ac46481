/*
 * Turns Direct3D updates, copies and mip generation into Vulkan transfer commands. A Check method
 * tests a call's arguments and fills Region values; the matching Record method relies on those
 * values without testing them again, so it must run only after its check returned null. Staging
 * textures are handled as rows in a buffer and other textures as images, so the kind of each side
 * decides between a buffer copy, a buffer-image copy and an image copy. An empty box passes the
 * checks with width 0, which the Record methods do not test for, so a caller has to stop there.
 */
#include "resourcecontents.h"

#include <cstdint>
#include <cstring>

#include "vulkan/gpubuffer.h"
#include "vulkan/gpucommands.h"
#include "vulkan/gpuimage.h"
#include "vulkan/gpuuploadring.h"
#include "d3d11buffer.h"
#include "d3d11shaderresourceview.h"
#include "d3d11texture2d.h"
#include "deviceservices.h"
#include "formattable.h"
#include "resourcecast.h"

namespace {

// Rows of a region in a buffer: the first row at offset, the next pitch
// bytes on.
struct Rows {
  // The buffer the copy commands name; the struct only borrows the handle.
  VkBuffer buffer;
  // Counted from the start of buffer, so it already includes the place of the subresource or
  // allocation inside it.
  VkDeviceSize offset;
  // May exceed the bytes copied per row, in which case the gap between rows is left untouched.
  UINT pitch;
};

// Finds a region's first byte by counting whole blocks, since a compressed row holds a row of
// blocks. With 4x4 blocks of 8 bytes, x = 8 and y = 4 give one rowPitch plus 2 * 8 = 16 bytes past
// the subresource's offset. The texture must be a staging one, and x and y must be multiples of
// the block size, or the divisions round down to an earlier block.
Rows StagingRows(const D3D11Texture2D& texture, const ResourceContents::Region& region) {
  const D3D11Texture2D::Layout& layout = texture.SubresourceLayout(region.subresource);
  const FormatInfo& format = texture.Format();
  return {texture.StagingMemory()->Handle(),
          layout.offset + VkDeviceSize(region.y / format.block) * layout.rowPitch +
              VkDeviceSize(region.x / format.block) * format.bytes,
          layout.rowPitch};
}

// Copies between two buffers whose pitches may differ. The barriers are left to the callers, which
// place one on each side of the whole set of rows.
void CopyRows(VkCommandBuffer commands, const Rows& from, const Rows& to, UINT rowBytes,
              UINT rows) {
  // Only when neither side has padding are the rows contiguous in both buffers. Otherwise one
  // large copy would also overwrite the destination's bytes between rows, or shift every row after
  // the first.
  if (from.pitch == rowBytes && to.pitch == rowBytes) {
    const VkBufferCopy whole{from.offset, to.offset, VkDeviceSize(rowBytes) * rows};
    vkCmdCopyBuffer(commands, from.buffer, to.buffer, 1, &whole);
    return;
  }
  // The regions sit in a fixed array on the stack, so a tall texture needs no allocation. For
  // example, 70 rows become three commands of 32, 32 and 6 regions.
  const UINT Batch = 32;
  VkBufferCopy regions[Batch];
  UINT count = 0;
  for (UINT y = 0; y < rows; ++y) {
    regions[count++] = {from.offset + VkDeviceSize(y) * from.pitch,
                        to.offset + VkDeviceSize(y) * to.pitch, rowBytes};
    // The second condition flushes the last, partly filled batch; with zero rows the loop records
    // nothing.
    if (count == Batch || y + 1 == rows) {
      vkCmdCopyBuffer(commands, from.buffer, to.buffer, count, regions);
      count = 0;
    }
  }
}

// Describes one copy between buffer rows and a texture region, and serves both directions because
// Vulkan uses the same structure for each. The region must belong to the texture passed here,
// while rows may describe upload memory or another texture's staging buffer.
VkBufferImageCopy ImageRows(const Rows& rows, const D3D11Texture2D& texture,
                            const ResourceContents::Region& region) {
  const FormatInfo& format = texture.Format();
  VkBufferImageCopy copy{};
  copy.bufferOffset = rows.offset;
  // Vulkan wants the row length in texels, not bytes. A pitch of 512 with 8-byte blocks 4 texels
  // wide is 64 blocks, so 256 texels.
  copy.bufferRowLength = rows.pitch / format.bytes * format.block;
  copy.imageSubresource = {texture.Image()->Desc().aspects, texture.MipOf(region.subresource),
                           texture.LayerOf(region.subresource), 1};
  // Image offsets are signed in Vulkan; the region's values were bounded by the mip's size in the
  // checks.
  copy.imageOffset = {static_cast<int32_t>(region.x), static_cast<int32_t>(region.y), 0};
  copy.imageExtent = {region.width, region.height, 1};
  return copy;
}

// The texture region a box names in subresource (the whole one when box is
// null), or the rule it breaks; an empty box leaves width 0.
const char* TextureRegion(const D3D11Texture2D& texture, UINT subresource, const D3D11_BOX* box,
                          ResourceContents::Region* region) {
  // This comes before the mip is worked out, because the mip's size only has meaning for an
  // existing subresource.
  if (subresource >= texture.Subresources()) {
    return "the subresource is not one of the texture's";
  }
  // The const is dropped because the same Region type also names destinations, whose images and
  // staging memory are written.
  region->texture = const_cast<D3D11Texture2D*>(&texture);
  region->subresource = subresource;
  const UINT mip = texture.MipOf(subresource);
  const UINT width = texture.MipWidth(mip);
  const UINT height = texture.MipHeight(mip);
  // x and y keep their default of 0, so the region starts at the mip's corner.
  if (box == nullptr) {
    region->width = width;
    region->height = height;
    return nullptr;
  }
  // An empty or inverted box is accepted before the bounds test, so it breaks no rule even when it
  // lies outside the texture. It also keeps the subtractions below from wrapping.
  if (box->left >= box->right || box->top >= box->bottom || box->front >= box->back) {
    region->width = 0;
    return nullptr;
  }
  if (box->right > width || box->bottom > height || box->front != 0 || box->back != 1) {
    return "the box is outside the subresource";
  }
  // Left and top must start a block, but right and bottom may also end at the mip's edge, where
  // the last block is partial. In a mip 10 texels wide with blocks of 4, a box from 8 to 10 passes
  // and one from 8 to 9 is refused. Uncompressed formats, with a block of 1, always pass.
  const UINT block = texture.Format().block;
  if (box->left % block != 0 || box->top % block != 0 ||
      (box->right % block != 0 && box->right != width) ||
      (box->bottom % block != 0 && box->bottom != height)) {
    return "the box does not follow the blocks of a block-compressed format";
  }
  region->x = box->left;
  region->y = box->top;
  region->width = box->right - box->left;
  region->height = box->bottom - box->top;
  return nullptr;
}

// The counterpart of TextureRegion for buffers, where a box counts bytes along x and must be
// exactly one row high and one slice deep. Height stays at its default of 1.
const char* BufferRegion(D3D11Buffer& buffer, UINT subresource, const D3D11_BOX* box,
                         ResourceContents::Region* region) {
  if (subresource != 0) {
    return "a buffer has only subresource 0";
  }
  region->buffer = &buffer;
  const UINT size = buffer.Desc().ByteWidth;
  if (box == nullptr) {
    region->width = size;
    return nullptr;
  }
  // As for textures, emptiness is decided before bounds, so an empty box is never reported as
  // outside.
  if (box->left >= box->right || box->top >= box->bottom || box->front >= box->back) {
    region->width = 0;
    return nullptr;
  }
  if (box->right > size || box->top != 0 || box->bottom != 1 || box->front != 0 || box->back != 1) {
    return "the box is outside the buffer";
  }
  region->x = box->left;
  region->width = box->right - box->left;
  return nullptr;
}

// The usages these paths accept as a destination; immutable and dynamic resources are refused both
// for updates and for copies.
bool Writable(D3D11_USAGE usage) {
  return usage == D3D11_USAGE_DEFAULT || usage == D3D11_USAGE_STAGING;
}

}  // namespace

// Leaves region ready for RecordUpdate when it returns null. The usage, depth and sample tests
// come before the region is resolved, so a destination of the wrong kind is refused even when the
// box is empty.
const char* ResourceContents::CheckUpdate(ID3D11Resource* destination, UINT subresource,
                                          const D3D11_BOX* box, const void* data,
                                          Region* region) const {
  if (destination == nullptr || data == nullptr) {
    return destination == nullptr ? "pDstResource is null" : "pSrcData is null";
  }
  if (D3D11Buffer* buffer = AsBuffer(destination)) {
    if (!Writable(buffer->Desc().Usage)) {
      return "the destination is immutable or dynamic";
    }
    return BufferRegion(*buffer, subresource, box, region);
  }
  D3D11Texture2D* texture = AsTexture2D(destination);
  if (texture == nullptr) {
    return "the destination is neither a buffer nor a 2-D texture";
  }
  if (!Writable(texture->Desc().Usage)) {
    return "the destination is immutable or dynamic";
  }
  if (texture->Format().depth) {
    return "the destination is a depth-stencil texture";
  }
  // Vulkan's buffer-to-image copy, which RecordUpdate relies on, needs an image with one sample
  // per texel.
  if (texture->Desc().SampleDesc.Count > 1) {
    return "the destination is multisampled";
  }
  return TextureRegion(*texture, subresource, box, region);
}

// Copies data into the upload ring at once, so the caller's memory is not needed after the return,
// then records the transfer from the ring to the destination. Allocation comes before any command,
// so a false return leaves nothing recorded.
bool ResourceContents::RecordUpdate(VkCommandBuffer commands, const Region& region,
                                    const void* data, UINT rowPitch) {
  GpuCommands& stream = device.Commands();
  GpuUploadRing::Allocation upload;
  if (region.buffer != nullptr) {
    if (device.Ring().Allocate(region.width, &upload) != VK_SUCCESS) {
      return false;
    }
    std::memcpy(upload.data, data, region.width);
    // One barrier goes before the copy and one after it: the first orders it behind earlier work
    // on the buffer, the second makes the new bytes visible to later commands.
    GpuCommands::WritesBeforeWhatFollows(commands);
    // The location carries its own offset, so region.x is relative to the resource and not to the
    // Vulkan buffer.
    const D3D11Buffer::Location at = region.buffer->Use();
    const VkBufferCopy copy{upload.offset, at.offset + region.x, region.width};
    vkCmdCopyBuffer(commands, upload.buffer, at.buffer, 1, &copy);
    GpuCommands::WritesBeforeWhatFollows(commands);
    return true;
  }
  D3D11Texture2D& texture = *region.texture;
  const FormatInfo& format = texture.Format();
  // Sizes are in rows of blocks: a 16x16 region with 4x4 blocks of 8 bytes has 4 rows of 32 bytes
  // and takes 128 bytes of the ring.
  const UINT rowBytes = RowBytes(format, region.width);
  const UINT rows = BlockRows(format, region.height);
  if (device.Ring().Allocate(VkDeviceSize(rowBytes) * rows, &upload) != VK_SUCCESS) {
    return false;
  }
  const auto* source = static_cast<const std::uint8_t*>(data);
  // Rows are packed tightly in the ring, dropping any padding between the caller's rows. Only
  // rowBytes of each source row are read, so the last row need not be padded out to rowPitch.
  for (UINT y = 0; y < rows; ++y) {
    std::memcpy(upload.data + VkDeviceSize(y) * rowBytes, source + VkDeviceSize(y) * rowPitch,
                rowBytes);
  }
  const Rows from{upload.buffer, upload.offset, rowBytes};
  // A staging texture's contents are a buffer, so the upload needs explicit memory barriers here;
  // the image branch orders its copy through the layout transition.
  if (texture.Staging()) {
    stream.Keep(texture.StagingMemory());
    GpuCommands::WritesBeforeWhatFollows(commands);
    CopyRows(commands, from, StagingRows(texture, region), rowBytes, rows);
    GpuCommands::WritesBeforeWhatFollows(commands);
  } else {
    stream.Keep(texture.Image());
    texture.Image()->Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    const VkBufferImageCopy copy = ImageRows(from, texture, region);
    vkCmdCopyBufferToImage(commands, upload.buffer, texture.Image()->Handle(),
                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
  }
  return true;
}

// Resolves the source first and derives the destination from it, since a copy never scales: both
// regions share one size. On a broken rule the two regions may be partly filled and must not be
// used.
const char* ResourceContents::CheckCopy(ID3D11Resource* destinationResource,
                                        UINT destinationSubresource, UINT x, UINT y, UINT z,
                                        ID3D11Resource* sourceResource, UINT sourceSubresource,
                                        const D3D11_BOX* box, Region* destination,
                                        Region* source) const {
  if (destinationResource == nullptr || sourceResource == nullptr) {
    return "a resource is null";
  }
  D3D11Buffer* fromBuffer = AsBuffer(sourceResource);
  D3D11Buffer* toBuffer = AsBuffer(destinationResource);
  D3D11Texture2D* fromTexture = AsTexture2D(sourceResource);
  D3D11Texture2D* toTexture = AsTexture2D(destinationResource);
  if (fromBuffer != nullptr && toBuffer != nullptr) {
    if (!Writable(toBuffer->Desc().Usage)) {
      return "the destination is immutable or dynamic";
    }
    // The box belongs to the source alone; the destination is described by its subresource and
    // offsets.
    if (const char* rule = BufferRegion(*fromBuffer, sourceSubresource, box, source)) {
      return rule;
    }
    if (destinationSubresource != 0) {
      return "a buffer has only subresource 0";
    }
    *destination = *source;
    // The copied region still names the source buffer and offset, so both are replaced while the
    // width is kept.
    destination->buffer = toBuffer;
    destination->x = x;
    if (source->width == 0) {
      return nullptr;
    }
    // Testing x first keeps the subtraction from wrapping. With a 256-byte destination, x = 200
    // leaves 56 bytes, so a width of 100 is refused; x = 300 is refused before 256 - 300 could
    // turn into a huge number.
    if (y != 0 || z != 0 || x > toBuffer->Desc().ByteWidth ||
        source->width > toBuffer->Desc().ByteWidth - x) {
      return "the copy does not fit in the destination buffer";
    }
    // Refused even when the two ranges do not overlap, because a buffer is a single subresource.
    if (fromBuffer == toBuffer) {
      return "the source and the destination are one subresource";
    }
    return nullptr;
  }
  if (fromTexture == nullptr || toTexture == nullptr) {
    return "the resources are not both buffers or both 2-D textures";
  }
  if (!Writable(toTexture->Desc().Usage)) {
    return "the destination is immutable or dynamic";
  }
  const FormatInfo& from = fromTexture->Format();
  const FormatInfo& to = toTexture->Format();
  // Besides the family, the block's bytes and dimensions must agree, because RecordCopy computes
  // row sizes for both sides from the source's format.
  if (!SameFamily(fromTexture->NamedFormat(), toTexture->NamedFormat()) || from.bytes != to.bytes ||
      from.block != to.block) {
    return "the textures' formats are not of one family";
  }
  if (fromTexture->Desc().SampleDesc.Count != toTexture->Desc().SampleDesc.Count) {
    return "the textures differ in sample count";
  }
  if (const char* rule = TextureRegion(*fromTexture, sourceSubresource, box, source)) {
    return rule;
  }
  if (destinationSubresource >= toTexture->Subresources()) {
    return "the subresource is not one of the texture's";
  }
  *destination = *source;
  // Width and height stay as the source's; everything else is replaced so that the region names
  // the destination.
  destination->texture = toTexture;
  destination->subresource = destinationSubresource;
  destination->x = x;
  destination->y = y;
  if (source->width == 0) {
    return nullptr;
  }
  const UINT mip = toTexture->MipOf(destinationSubresource);
  // Each offset is compared with the mip's size before it is subtracted, for the same reason as in
  // the buffer case.
  if (z != 0 || x > toTexture->MipWidth(mip) || y > toTexture->MipHeight(mip) ||
      source->width > toTexture->MipWidth(mip) - x ||
      source->height > toTexture->MipHeight(mip) - y) {
    return "the copy does not fit in the destination subresource";
  }
  // Only the offsets need this test here; the source's edges were already matched to blocks by
  // TextureRegion.
  if (x % to.block != 0 || y % to.block != 0) {
    return "DstX or DstY does not follow the blocks of a block-compressed format";
  }
  if (fromTexture == toTexture && sourceSubresource == destinationSubresource) {
    return "the source and the destination are one subresource";
  }
  // A box makes this false even when it covers the entire source, so multisampled and depth
  // textures accept only a null box.
  const bool whole = box == nullptr && x == 0 && y == 0 &&
                     source->width == toTexture->MipWidth(mip) &&
                     source->height == toTexture->MipHeight(mip);
  if (toTexture->Desc().SampleDesc.Count > 1 && !whole) {
    return "a multisampled texture is copied whole, without a box, to 0, 0";
  }
  if (from.depth || to.depth) {
    // Direct3D copies depth and stencil whole.
    if (!whole) {
      return "a depth-stencil texture is copied whole, without a box, to 0, 0";
    }
    if (from.depth != to.depth || (fromTexture->Staging() && !toTexture->Staging())) {
      return "a copy between depth and colour, or from a staging depth texture, is not done here";
    }
  }
  return nullptr;
}

// Chooses the commands by where each side is stored: buffer to buffer, staging to image, image to
// staging, or image to image. Textures are handed to the command stream with Keep before commands
// name them. False can only come from copying within one image, the one path that needs upload
// memory.
bool ResourceContents::RecordCopy(VkCommandBuffer commands, const Region& destination,
                                  const Region& source) {
  GpuCommands& stream = device.Commands();
  if (source.buffer != nullptr) {
    const D3D11Buffer::Location from = source.buffer->Use();
    const D3D11Buffer::Location to = destination.buffer->Use();
    GpuCommands::WritesBeforeWhatFollows(commands);
    const VkBufferCopy copy{from.offset + source.x, to.offset + destination.x, source.width};
    vkCmdCopyBuffer(commands, from.buffer, to.buffer, 1, &copy);
    GpuCommands::WritesBeforeWhatFollows(commands);
    return true;
  }
  D3D11Texture2D& from = *source.texture;
  D3D11Texture2D& to = *destination.texture;
  const FormatInfo& format = from.Format();
  // Both sides are buffers, so each has its own layout and pitch, and CopyRows bridges the
  // difference.
  if (from.Staging() && to.Staging()) {
    stream.Keep(from.StagingMemory());
    stream.Keep(to.StagingMemory());
    GpuCommands::WritesBeforeWhatFollows(commands);
    CopyRows(commands, StagingRows(from, source), StagingRows(to, destination),
             RowBytes(format, source.width), BlockRows(format, source.height));
    GpuCommands::WritesBeforeWhatFollows(commands);
  } else if (from.Staging()) {
    stream.Keep(from.StagingMemory());
    stream.Keep(to.Image());
    to.Image()->Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    // The buffer rows come from the source's region, while the image offset and subresource come
    // from the destination's.
    const VkBufferImageCopy copy = ImageRows(StagingRows(from, source), to, destination);
    vkCmdCopyBufferToImage(commands, from.StagingMemory()->Handle(), to.Image()->Handle(),
                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
  } else if (to.Staging()) {
    // Depth has its own path, which takes only subresource indices: CheckCopy has already made
    // sure that such a copy is whole and starts at 0, 0.
    if (format.depth) {
      from.CopySubresourceToStaging(source.subresource, to, destination.subresource, commands);
      return true;
    }
    stream.Keep(from.Image());
    stream.Keep(to.StagingMemory());
    from.Image()->Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    // The destination's staging rows, written from the source's region.
    const VkBufferImageCopy copy = ImageRows(StagingRows(to, destination), from, source);
    vkCmdCopyImageToBuffer(commands, from.Image()->Handle(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                           to.StagingMemory()->Handle(), 1, &copy);
    // The transition ordered the image's side only; this makes the bytes written to the staging
    // buffer visible to what follows.
    GpuCommands::WritesBeforeWhatFollows(commands);
  } else {
    stream.Keep(from.Image());
    stream.Keep(to.Image());
    if (from.Image() == to.Image()) {
      // One image is in one layout: between two of its subresources the
      // texels go through upload memory.
      const UINT rowBytes = RowBytes(format, source.width);
      GpuUploadRing::Allocation between;
      if (device.Ring().Allocate(VkDeviceSize(rowBytes) * BlockRows(format, source.height),
                                 &between) != VK_SUCCESS) {
        return false;
      }
      // The texels lie tightly packed in between, so the same rows describe the output of the
      // first copy and the input of the second.
      const Rows rows{between.buffer, between.offset, rowBytes};
      from.Image()->Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
      const VkBufferImageCopy out = ImageRows(rows, from, source);
      vkCmdCopyImageToBuffer(commands, from.Image()->Handle(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                             between.buffer, 1, &out);
      // The layout changes only after the read is recorded, since the image serves first as source
      // and then as destination.
      to.Image()->Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
      const VkBufferImageCopy in = ImageRows(rows, to, destination);
      vkCmdCopyBufferToImage(commands, between.buffer, to.Image()->Handle(),
                             VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &in);
      return true;
    }
    from.Image()->Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    to.Image()->Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    VkImageCopy copy{};
    copy.srcSubresource = {from.Image()->Desc().aspects, from.MipOf(source.subresource),
                           from.LayerOf(source.subresource), 1};
    copy.srcOffset = {static_cast<int32_t>(source.x), static_cast<int32_t>(source.y), 0};
    copy.dstSubresource = {to.Image()->Desc().aspects, to.MipOf(destination.subresource),
                           to.LayerOf(destination.subresource), 1};
    copy.dstOffset = {static_cast<int32_t>(destination.x), static_cast<int32_t>(destination.y), 0};
    // One extent serves both sides, which is why CheckCopy gives the destination the source's
    // size.
    copy.extent = {source.width, source.height, 1};
    vkCmdCopyImage(commands, from.Image()->Handle(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                   to.Image()->Handle(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
  }
  return true;
}

// Sets resolved only when the call passes every rule, so the caller can pass it straight on to
// RecordGenerateMips.
const char* ResourceContents::CheckGenerateMips(ID3D11ShaderResourceView* given,
                                                D3D11ShaderResourceView** resolved) const {
  *resolved = nullptr;
  if (given == nullptr) {
    return "pShaderResourceView is null";
  }
  // The cast has no run-time check, so given must be a view made by this platform.
  D3D11ShaderResourceView* view = static_cast<D3D11ShaderResourceView*>(given);
  const D3D11Texture2D& texture = view->Texture();
  if (!(texture.Desc().MiscFlags & D3D11_RESOURCE_MISC_GENERATE_MIPS)) {
    return "the view's resource was not made with D3D11_RESOURCE_MISC_GENERATE_MIPS";
  }
  D3D11_SHADER_RESOURCE_VIEW_DESC desc{};
  view->GetDesc(&desc);
  const FormatInfo* format = LookupFormat(desc.Format);
  if (format == nullptr || format->integer) {
    return "the view's format cannot have its mips generated (an integer format)";
  }
  // The blits filter the image as it is stored: a typeless texture's sRGB
  // view would need them in its own format.
  if (format->vulkan != texture.ImageFormat()) {
    return "the mips of a typeless texture seen through a view of another format are not "
           "generated here";
  }
  *resolved = view;
  return nullptr;
}

// Works on the view's range rather than the whole texture, so mips and slices outside the view are
// left alone.
void ResourceContents::RecordGenerateMips(VkCommandBuffer commands, D3D11ShaderResourceView& view) {
  const VkImageSubresourceRange& range = view.View().Range();
  if (range.levelCount < 2) {
    return;  // one mip: nothing below it
  }
  device.Commands().Keep(view.Texture().Image());
  view.View().Image().GenerateMips(commands, range);
}
