/*
 * Checks a request for a 2-D texture, creates its storage, and records the copies and CPU mappings
 * made of it later. A staging texture lives in one mapped buffer laid out as Direct3D lays out
 * subresources; other textures live in a Vulkan image. Create validates first, then makes and
 * fills the storage. CopyTo and CopySubresourceToStaging record GPU copies into a command buffer.
 * Raw depth and stencil that a copy brings into a staging buffer are flagged per subresource and
 * put into Direct3D's packed form when Map first needs them. A dynamic texture's Map hands out
 * upload memory, which RecordUnmap copies into the image.
 */
#include "d3d11texture2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/comref.h"
#include "common/debugreport.h"
#include "common/platformnew.h"
#include "vulkan/gpubuffer.h"
#include "vulkan/gpucommands.h"
#include "vulkan/gpudevice.h"
#include "vulkan/gpuimage.h"
#include "d3d11uploader.h"
#include "deviceservices.h"
#include "formatsupport.h"
#include "formattable.h"
#include "resourceusage.h"

namespace {

// Halves both sides, rounding down and holding at 1, until both are 1. 16x5 goes to 8x2, 4x1, 2x1
// and 1x1, which makes 5 levels with the first.
UINT FullMipChain(UINT width, UINT height) {
  UINT levels = 1;
  while (width > 1 || height > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    ++levels;
  }
  return levels;
}

// E_INVALIDARG (or E_NOTIMPL) with the rule desc breaks in *rule; fills in
// a full mip chain for MipLevels 0, and in *format what the texture is
// stored as (a typeless texture bound as a depth stencil in its depth form).
HRESULT Validate(D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA* initialData,
                 const FormatInfo** format, const char** rule) {
  if (desc.Width == 0 || desc.Height == 0 || desc.Width > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION ||
      desc.Height > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION) {
    return DebugReport::Broken(rule, E_INVALIDARG, "Width or Height is 0 or more than 16384");
  }
  if (desc.ArraySize == 0 || desc.ArraySize > D3D11_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION) {
    return DebugReport::Broken(rule, E_INVALIDARG, "ArraySize is 0 or more than 2048");
  }
  // Needs the size check above to have passed. MipLevels 0 gets through the next test and stays 0
  // until the end of the function, so the checks between must allow for it.
  const UINT fullChain = FullMipChain(desc.Width, desc.Height);
  if (desc.MipLevels > fullChain) {
    return DebugReport::Broken(rule, E_INVALIDARG, "MipLevels is more than the full mip chain");
  }
  if (desc.SampleDesc.Count == 0 || (desc.SampleDesc.Count == 1 && desc.SampleDesc.Quality != 0)) {
    return DebugReport::Broken(rule, E_INVALIDARG, "SampleDesc is no sample pattern");
  }
  if (desc.Format == DXGI_FORMAT_UNKNOWN || desc.Format > DXGI_FORMAT_BC7_UNORM_SRGB) {
    return DebugReport::Broken(rule, E_INVALIDARG, "Format is not a texture format");
  }
  if (const char* usage = BrokenUsageRule(desc.Usage, desc.CPUAccessFlags, desc.BindFlags,
                                          initialData != nullptr)) {
    return DebugReport::Broken(rule, E_INVALIDARG, usage);
  }
  if (desc.BindFlags & (D3D11_BIND_VERTEX_BUFFER | D3D11_BIND_INDEX_BUFFER |
                        D3D11_BIND_CONSTANT_BUFFER | D3D11_BIND_STREAM_OUTPUT)) {
    return DebugReport::Broken(rule, E_INVALIDARG, "BindFlags binds the texture as a buffer");
  }
  if (initialData != nullptr && initialData->pSysMem == nullptr) {
    return DebugReport::Broken(rule, E_INVALIDARG, "pInitialData has a null pSysMem");
  }
  // Each cube takes six slices, so 6 or 12 pass and 8 does not. An ArraySize of 0 was refused
  // above.
  if ((desc.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE) && desc.ArraySize % 6 != 0) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "D3D11_RESOURCE_MISC_TEXTURECUBE with an ArraySize that is not a "
                               "multiple of 6");
  }
  const UINT bothBinds = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
  if ((desc.MiscFlags & D3D11_RESOURCE_MISC_GENERATE_MIPS) &&
      (desc.BindFlags & bothBinds) != bothBinds) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "D3D11_RESOURCE_MISC_GENERATE_MIPS without both "
                               "D3D11_BIND_RENDER_TARGET and D3D11_BIND_SHADER_RESOURCE");
  }
  // E_NOTIMPL tells the caller that the request may be valid Direct3D but is not done on this
  // platform, while E_INVALIDARG means a broken rule. New checks should keep the two apart.
  const FormatInfo* named = LookupFormat(desc.Format);
  if (named == nullptr) {
    return DebugReport::Broken(rule, E_NOTIMPL, "Format is not done here");
  }
  if (named->viewOnly) {
    return DebugReport::Broken(rule, E_INVALIDARG, "Format is only a view's format");
  }
  // Only the top level has to be whole blocks: with 4x4 blocks a width of 12 passes and 10 does
  // not. Smaller mips may end in a partial block, which BlockRows allows for when rows are
  // counted.
  if (named->block > 1 && (desc.Width % named->block != 0 || desc.Height % named->block != 0)) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "a block-compressed texture's Width or Height is not a multiple "
                               "of 4");
  }
  if ((desc.MiscFlags & D3D11_RESOURCE_MISC_GENERATE_MIPS) && named->integer) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "D3D11_RESOURCE_MISC_GENERATE_MIPS with an integer format, whose "
                               "mips are not generated");
  }
  *format = named;
  // When there is no depth form the typeless format stays as it is, and the depth-stencil check
  // below decides on it.
  if (named->typeless && (desc.BindFlags & D3D11_BIND_DEPTH_STENCIL)) {
    if (const FormatInfo* depthForm = DepthFormOf(desc.Format)) {
      *format = depthForm;
    }
  }
  // From here on the stored format decides what the texture can do. The requested one is consulted
  // only where being typeless in the request matters.
  const FormatInfo& stored = **format;
  const bool depth = stored.depth;
  if ((desc.BindFlags & D3D11_BIND_DEPTH_STENCIL) && !depth) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "D3D11_BIND_DEPTH_STENCIL with a format that is not a depth one");
  }
  if ((desc.BindFlags & D3D11_BIND_RENDER_TARGET) && (depth || stored.block > 1)) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "D3D11_BIND_RENDER_TARGET with a depth or block-compressed format");
  }
  // Tests the requested format, because the stored one may already have been swapped for its depth
  // form above and no longer show that the caller asked for a typeless texture.
  if ((desc.BindFlags & D3D11_BIND_SHADER_RESOURCE) && depth && !named->typeless) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "D3D11_BIND_SHADER_RESOURCE with a typed depth format (a typeless "
                               "one is sampled)");
  }
  // Staging textures are let through because Direct3D gives them no bind flags at all; they only
  // hold copies of depth contents.
  if (desc.Usage != D3D11_USAGE_STAGING && depth && !(desc.BindFlags & D3D11_BIND_DEPTH_STENCIL)) {
    // A typed depth format only makes sense as a depth-stencil target; a
    // typeless one only gets its contents as one here.
    if (stored.typeless) {
      return DebugReport::Broken(rule, E_NOTIMPL,
                                 "a typeless depth texture without D3D11_BIND_DEPTH_STENCIL is "
                                 "not done here");
    }
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "a depth format without D3D11_BIND_DEPTH_STENCIL");
  }
  if ((desc.BindFlags & D3D11_BIND_DEPTH_STENCIL) && (desc.BindFlags & D3D11_BIND_RENDER_TARGET)) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "D3D11_BIND_DEPTH_STENCIL with D3D11_BIND_RENDER_TARGET");
  }
  if (desc.SampleDesc.Count > 1) {
    // MipLevels 0 asks for the full chain, so it is accepted only where that chain is a single
    // level, which is a 1x1 texture.
    if (desc.MipLevels != 1 && !(desc.MipLevels == 0 && fullChain == 1)) {
      return DebugReport::Broken(rule, E_INVALIDARG,
                                 "a multisampled texture has more than one mip level");
    }
    if (desc.Usage != D3D11_USAGE_DEFAULT || initialData != nullptr) {
      return DebugReport::Broken(rule, E_INVALIDARG,
                                 "a multisampled texture is not D3D11_USAGE_DEFAULT or has initial "
                                 "data");
    }
    if (desc.MiscFlags & (D3D11_RESOURCE_MISC_TEXTURECUBE | D3D11_RESOURCE_MISC_GENERATE_MIPS)) {
      return DebugReport::Broken(rule, E_INVALIDARG,
                                 "a multisampled texture is a cube or generates mips");
    }
  }
  // Valid in Direct3D but beyond what this platform does.
  const UINT miscDone = D3D11_RESOURCE_MISC_TEXTURECUBE | D3D11_RESOURCE_MISC_GENERATE_MIPS;
  if (desc.Usage == D3D11_USAGE_DYNAMIC &&
      (desc.BindFlags & (D3D11_BIND_RENDER_TARGET | D3D11_BIND_DEPTH_STENCIL))) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "a D3D11_USAGE_DYNAMIC texture is bound as a render target or "
                               "depth stencil");
  }
  if ((desc.MiscFlags & ~miscDone) != 0 || (desc.BindFlags & D3D11_BIND_UNORDERED_ACCESS) ||
      (depth && initialData != nullptr) || !(depth || stored.texture)) {
    return DebugReport::Broken(rule, E_NOTIMPL,
                               "these MiscFlags, unordered access, depth contents or this format "
                               "is not done here");
  }
  // Map accepts only subresource 0 of a dynamic texture, and RecordUnmap writes only mip 0 of
  // layer 0, so allowing more here means changing both. MipLevels 0 is refused as well, even for
  // 1x1, because it has not been filled in yet.
  if (desc.Usage == D3D11_USAGE_DYNAMIC &&
      (desc.ArraySize != 1 || desc.MipLevels != 1 || desc.MiscFlags != 0)) {
    return DebugReport::Broken(rule, E_NOTIMPL,
                               "a D3D11_USAGE_DYNAMIC texture of more than one subresource is not "
                               "done here");
  }
  if ((desc.BindFlags & D3D11_BIND_RENDER_TARGET) && !stored.colorTarget) {
    return DebugReport::Broken(rule, E_NOTIMPL, "a render target of this format is not done here");
  }
  // Vulkan requires square images for the cube-compatible flag that Create sets.
  if ((desc.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE) && desc.Width != desc.Height) {
    return DebugReport::Broken(rule, E_NOTIMPL,
                               "a cube texture whose Width is not its Height is not done here");
  }
  // Create sizes the image and its loops from this count, so 0 must not leave this function on
  // success.
  if (desc.MipLevels == 0) {
    desc.MipLevels = fullChain;
  }
  return S_OK;
}

// The sample count and quality of desc against what the device renders
// desc's format at.
HRESULT CheckSamples(const GpuDevice& gpu, const D3D11_TEXTURE2D_DESC& desc, const char** rule) {
  const UINT count = desc.SampleDesc.Count;
  const UINT quality = desc.SampleDesc.Quality;
  // Validate has already made sure that Quality is 0 when Count is 1, so there is nothing left to
  // ask the device.
  if (count == 1) {
    return S_OK;
  }
  const UINT levels = MultisampleQualityLevels(gpu, desc.Format, count);
  if (levels == 0) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "SampleDesc.Count is a count the device has no quality level of "
                               "for Format (CheckMultisampleQualityLevels answers 0)");
  }
  // Vulkan's sample positions are the standard pattern's.
  if (quality == D3D11_CENTER_MULTISAMPLE_PATTERN) {
    return DebugReport::Broken(rule, E_NOTIMPL,
                               "D3D11_CENTER_MULTISAMPLE_PATTERN is not done here");
  }
  // The standard pattern is a special value near the top of the UINT range, so it has to be
  // excepted from the comparison. With 1 quality level, only quality 0 and the standard pattern
  // pass.
  if (quality != D3D11_STANDARD_MULTISAMPLE_PATTERN && quality >= levels) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "SampleDesc.Quality is not below the quality levels of the count");
  }
  return S_OK;
}

}  // namespace

// On success the caller receives the one reference in *result. On failure *result is not written.
// A null result asks only for the checks and is answered with S_FALSE before anything is
// allocated.
HRESULT D3D11Texture2D::Create(DeviceServices* device, const D3D11_TEXTURE2D_DESC& requested,
                               const D3D11_SUBRESOURCE_DATA* initialData, D3D11Texture2D** result) {
  // Works on a copy because Validate fills in MipLevels, and the caller's description is const.
  D3D11_TEXTURE2D_DESC desc = requested;
  const FormatInfo* format = nullptr;
  const char* rule = nullptr;
  HRESULT hr = Validate(desc, initialData, &format, &rule);
  if (SUCCEEDED(hr)) {
    hr = CheckSamples(device->Gpu(), desc, &rule);
  }
  if (FAILED(hr)) {
    DebugReport::Refused(device->Debug(), "ID3D11Device::CreateTexture2D", rule);
  }
  if (FAILED(hr) || result == nullptr) {
    return FAILED(hr) ? hr : S_FALSE;
  }
  GpuDevice& gpu = device->Gpu();
  // The image may be stored in another depth-stencil format than the one Direct3D names. The table
  // entry in format still describes the layout the application sees, and Pack converts between the
  // two.
  VkFormat imageFormat = format->vulkan;
  if (imageFormat == VK_FORMAT_D24_UNORM_S8_UINT) {
    imageFormat = gpu.DepthStencilFormat();
  }

  // The reference holder releases the half-made texture on every early return below; Detach gives
  // it up only once the contents are in place.
  ComRef<D3D11Texture2D> texture(new (OrNull) D3D11Texture2D(device));
  if (!texture) {
    return E_OUTOFMEMORY;
  }
  texture->desc = desc;
  texture->format = format;
  // Keeps the format as the caller named it, perhaps typeless, beside the format the texture is
  // stored as.
  texture->named = LookupFormat(desc.Format);
  texture->imageFormat = imageFormat;
  VkResult made = VK_SUCCESS;
  if (desc.Usage == D3D11_USAGE_STAGING) {
    VkDeviceSize size = 0;
    // Packed Direct3D layout first, then room for raw depth and stencil.
    for (UINT layer = 0; layer < desc.ArraySize; ++layer) {
      // Mips run inside layers, so a layout's position in the vector is Direct3D's subresource
      // index, mip + layer * MipLevels. Map and the copy functions index by it.
      for (UINT mip = 0; mip < desc.MipLevels; ++mip) {
        Layout layout{};
        layout.width = MipSize(desc.Width, mip);
        layout.height = MipSize(desc.Height, mip);
        layout.rowPitch = RowBytes(*format, layout.width);
        layout.rows = BlockRows(*format, layout.height);
        layout.offset = size;
        size += VkDeviceSize(layout.rowPitch) * layout.rows;
        // Rounds up to 16: a row pitch of 20 and 3 rows end at 60, so the next subresource starts
        // at 64. Vulkan wants a copy's buffer offset to be a multiple of the texel block size, and
        // 16 serves blocks of 1, 2, 4, 8 and 16 bytes.
        size = (size + 15) / 16 * 16;
        texture->layouts.push_back(layout);
      }
    }
    // The raw planes go behind all the packed data, so the GPU's copies and the packed bytes never
    // overlap. Depth takes 4 bytes a texel and stencil 1: a 5x3 level has 15 texels and takes 64
    // bytes and 16 bytes after rounding.
    if (texture->SplitsDepthStencil()) {
      for (Layout& layout : texture->layouts) {
        const VkDeviceSize texels = VkDeviceSize(layout.width) * layout.height;
        layout.depthOffset = size;
        size += (texels * 4 + 15) / 16 * 16;
        layout.stencilOffset = size;
        size += (texels + 15) / 16 * 16;
      }
    }
    // Nothing is waiting to be packed yet: the packed bytes written below are the current
    // contents.
    texture->unpacked.assign(texture->layouts.size(), false);
    // The buffer needs both transfer uses because CopyTo reads from staging textures as well as
    // writing to them.
    made = GpuBuffer::Create(gpu, size,
                             VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                             true, &texture->staging);
    if (made == VK_SUCCESS) {
      // Nothing on the GPU can use memory that is only now being made.
      std::uint8_t* memory = texture->staging->Mapped();
      // Clears the padding and the raw planes too, so a subresource given no initial data reads as
      // zeros.
      std::memset(memory, 0, size);
      for (UINT index = 0; initialData != nullptr && index < texture->layouts.size(); ++index) {
        const Layout& layout = texture->layouts[index];
        const D3D11_SUBRESOURCE_DATA& source = initialData[index];
        // A pitch of 0 is taken to mean tightly packed rows.
        const UINT pitch = source.SysMemPitch != 0 ? source.SysMemPitch : layout.rowPitch;
        // An entry with a null pSysMem is skipped and keeps its zeros. For block-compressed
        // formats a row here is a row of blocks.
        for (UINT row = 0; source.pSysMem != nullptr && row < layout.rows; ++row) {
          // Copies only the bytes that hold texels and drops the source's padding. With a source
          // pitch of 256 and a row pitch of 20, row 2 is read from byte 512 and written at byte
          // 40.
          std::memcpy(memory + layout.offset + VkDeviceSize(row) * layout.rowPitch,
                      static_cast<const std::uint8_t*>(source.pSysMem) + VkDeviceSize(row) * pitch,
                      layout.rowPitch);
        }
      }
    }
  } else {
    GpuImageDesc imageDesc;
    imageDesc.format = imageFormat;
    imageDesc.width = desc.Width;
    imageDesc.height = desc.Height;
    imageDesc.mipLevels = desc.MipLevels;
    imageDesc.arrayLayers = desc.ArraySize;
    // The cast works because Vulkan's sample count bits have the value of the count they stand
    // for: the bit for 4 samples is 4.
    imageDesc.samples = static_cast<VkSampleCountFlagBits>(desc.SampleDesc.Count);
    // Images are filled by a transfer at creation and may later be either end of a copy, so both
    // transfer uses are needed whatever the bind flags.
    imageDesc.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    imageDesc.aspects = format->depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
    if (format->stencil) imageDesc.aspects |= VK_IMAGE_ASPECT_STENCIL_BIT;
    // A typeless colour texture's views give the type; a depth one's views
    // all read the depth image in its own format.
    if (format->typeless && !format->depth) imageDesc.flags |= VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT;
    if (desc.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE) {
      imageDesc.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
    }
    // Collects the format features that the requested uses depend on, to be tested together below.
    // Sampling a render target that is not bound as a shader resource is optional, so it is added
    // to the usage but not to this set.
    VkFormatFeatureFlags needed =
        VK_FORMAT_FEATURE_TRANSFER_SRC_BIT | VK_FORMAT_FEATURE_TRANSFER_DST_BIT;
    if (desc.BindFlags & D3D11_BIND_RENDER_TARGET) {
      imageDesc.usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
      needed |= VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT;
      // A back buffer is drawn into the swap chain's image when presented.
      if (desc.SampleDesc.Count == 1 &&
          gpu.SupportsOptimal(imageFormat, VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT)) {
        imageDesc.usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
      }
    }
    if (desc.BindFlags & D3D11_BIND_DEPTH_STENCIL) {
      imageDesc.usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
      needed |= VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT;
    }
    if (desc.BindFlags & D3D11_BIND_SHADER_RESOURCE) {
      imageDesc.usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
      needed |= VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT;
    }
    // These are the features needed to make each level from another with a linearly filtered blit.
    if (desc.MiscFlags & D3D11_RESOURCE_MISC_GENERATE_MIPS) {
      needed |= VK_FORMAT_FEATURE_BLIT_SRC_BIT | VK_FORMAT_FEATURE_BLIT_DST_BIT |
                VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
    }
    // Has to come after usage and flags are complete, since the sample counts depend on them.
    // SampleCounts gives a mask with one bit a count: a mask of 5 allows 1 and 4 samples but not
    // 2.
    if ((format->block > 1 && !gpu.CompressedTexturesSupported()) ||
        !gpu.SupportsOptimal(imageFormat, needed) ||
        !(gpu.SampleCounts(imageFormat, imageDesc.usage, imageDesc.flags) & imageDesc.samples)) {
      DebugReport::Refused(device->Debug(), "ID3D11Device::CreateTexture2D",
                           "the Vulkan device cannot use Format as BindFlags and MiscFlags ask");
      return E_NOTIMPL;
    }
    made = GpuImage::Create(gpu, imageDesc, &texture->image);
    if (made == VK_SUCCESS) {
      // New textures read as zeros, as Direct3D's drivers give them.
      made = initialData != nullptr
                 ? device->Uploader().UploadImage(texture->image, desc, *format, initialData)
                 : device->Uploader().ZeroImage(texture->image);
    }
  }
  // Catches a failure of the buffer, of the image or of filling the image, so a texture without
  // its first contents is not handed out.
  if (made != VK_SUCCESS) {
    return FromVulkan(made);
  }
  *result = texture.Detach();
  return S_OK;
}

D3D11Texture2D::~D3D11Texture2D() = default;

HRESULT STDMETHODCALLTYPE D3D11Texture2D::QueryInterface(REFIID riid, void** object) {
  return QueryThis<ID3D11DeviceChild, ID3D11Resource>(riid, object);
}

void STDMETHODCALLTYPE D3D11Texture2D::GetType(D3D11_RESOURCE_DIMENSION* dimension) {
  if (dimension != nullptr) {
    *dimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D;
  }
}

// Gives the description as completed at creation: a texture requested with MipLevels 0 reports its
// real number of levels.
void STDMETHODCALLTYPE D3D11Texture2D::GetDesc(D3D11_TEXTURE2D_DESC* result) {
  if (result != nullptr) {
    *result = desc;
  }
}

// Vulkan copies between buffers and images one aspect at a time, so a format with both depth and
// stencil needs two regions and the raw planes. A depth format without stencil is copied straight
// into the packed layout.
bool D3D11Texture2D::SplitsDepthStencil() const {
  return format->depth && format->stencil;
}

// Copies the whole texture by one of four routes, depending on which ends are staging. Regions are
// built from this texture's description and used for both ends, so the caller must pass a
// destination of the same size, mip count, array size and compatible format. Both ends are handed
// to Keep before anything is recorded, and a new route has to do the same.
void D3D11Texture2D::CopyTo(D3D11Texture2D& destination, VkCommandBuffer commands) {
  GpuCommands& stream = Owner()->Commands();
  if (!Staging() && destination.Staging()) {
    stream.Keep(image);
    stream.Keep(destination.staging);
    CopyImageToStaging(destination, commands);
  } else if (Staging() && !destination.Staging()) {
    stream.Keep(staging);
    stream.Keep(destination.image);
    CopyStagingToImage(destination, commands);
  } else if (!Staging() && !destination.Staging()) {
    stream.Keep(image);
    stream.Keep(destination.image);
    image->Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    destination.image->Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    std::vector<VkImageCopy> regions;
    // One region a mip covers all array slices, so a 6-slice texture with 8 mips takes 8 regions.
    // Between images, depth and stencil can go together in one region.
    for (UINT mip = 0; mip < desc.MipLevels; ++mip) {
      VkImageCopy region{};
      region.srcSubresource = {image->Desc().aspects, mip, 0, desc.ArraySize};
      region.dstSubresource = region.srcSubresource;
      region.extent = {MipSize(desc.Width, mip), MipSize(desc.Height, mip), 1};
      regions.push_back(region);
    }
    vkCmdCopyImage(commands, image->Handle(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                   destination.image->Handle(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                   static_cast<uint32_t>(regions.size()), regions.data());
  } else {
    // On the GPU, after the copies recorded before it.
    stream.Keep(staging);
    stream.Keep(destination.staging);
    // Either buffer may have been written by a copy recorded earlier, and without a barrier Vulkan
    // could run this one before or during it.
    GpuCommands::WritesBeforeWhatFollows(commands);
    const VkBufferCopy whole{0, 0, staging->Size()};
    vkCmdCopyBuffer(commands, staging->Handle(), destination.staging->Handle(), 1, &whole);
    HostReads(commands, destination.staging->Handle());
    // The whole buffer was copied, raw planes included, so the destination is waiting for packing
    // exactly where the source is. Without this its Map could return old packed bytes.
    destination.unpacked = unpacked;
  }
}

// Fills in the regions that copy one subresource of this image into target's buffer and returns
// how many there are, 2 for split depth and stencil and otherwise 1. The extent comes from
// target's layout, so both subresources must be the same size.
uint32_t D3D11Texture2D::StagingRegions(UINT subresource, D3D11Texture2D& target,
                                        UINT targetSubresource, VkBufferImageCopy regions[2]) {
  const Layout& layout = target.layouts[targetSubresource];
  // Buffer row length and image height stay 0, which Vulkan reads as tightly packed, matching the
  // layouts made in Create.
  VkBufferImageCopy region{};
  region.imageSubresource = {image->Desc().aspects, MipOf(subresource), LayerOf(subresource), 1};
  region.imageExtent = {layout.width, layout.height, 1};
  if (!target.SplitsDepthStencil()) {
    region.bufferOffset = layout.offset;
    regions[0] = region;
    return 1;
  }
  region.bufferOffset = layout.depthOffset;
  region.imageSubresource.aspectMask = VK_IMAGE_ASPECT_DEPTH_BIT;
  regions[0] = region;
  region.bufferOffset = layout.stencilOffset;
  region.imageSubresource.aspectMask = VK_IMAGE_ASPECT_STENCIL_BIT;
  regions[1] = region;
  // Set when the copy is recorded, not when it has run. From now on the raw planes count as the
  // newer contents, and the next Map rebuilds the packed bytes from them.
  target.unpacked[targetSubresource] = true;
  return 2;
}

// Must be recorded after the copy that writes buffer. Waiting for the GPU to finish does not by
// itself make its writes visible to the CPU; Vulkan also needs this barrier to the host.
void D3D11Texture2D::HostReads(VkCommandBuffer commands, VkBuffer buffer) {
  VkBufferMemoryBarrier barrier{};
  barrier.sType = VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER;
  barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
  barrier.dstAccessMask =
      VK_ACCESS_HOST_READ_BIT | VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.buffer = buffer;
  barrier.size = VK_WHOLE_SIZE;
  // The host stage serves Map and Pack, and the all-commands stage serves later GPU copies that
  // use the same buffer.
  vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT,
                       VK_PIPELINE_STAGE_HOST_BIT | VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0,
                       nullptr, 1, &barrier, 0, nullptr);
}

void D3D11Texture2D::CopyImageToStaging(D3D11Texture2D& target, VkCommandBuffer commands) {
  image->Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
  std::vector<VkBufferImageCopy> regions;
  for (UINT index = 0; index < Subresources(); ++index) {
    VkBufferImageCopy pair[2];
    // The same index is used on both sides, which relies on both textures having the same mip
    // count.
    const uint32_t count = StagingRegions(index, target, index, pair);
    regions.insert(regions.end(), pair, pair + count);
  }
  vkCmdCopyImageToBuffer(commands, image->Handle(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                         target.staging->Handle(), static_cast<uint32_t>(regions.size()),
                         regions.data());
  HostReads(commands, target.staging->Handle());
}

// The two indices are independent, so a single slice of an array can go into subresource 0 of a
// small staging texture. This does not go through CopyTo, so it hands both ends to Keep itself.
void D3D11Texture2D::CopySubresourceToStaging(UINT subresource, D3D11Texture2D& target,
                                              UINT targetSubresource, VkCommandBuffer commands) {
  GpuCommands& stream = Owner()->Commands();
  stream.Keep(image);
  stream.Keep(target.staging);
  image->Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
  VkBufferImageCopy regions[2];
  const uint32_t count = StagingRegions(subresource, target, targetSubresource, regions);
  vkCmdCopyImageToBuffer(commands, image->Handle(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                         target.staging->Handle(), count, regions);
  HostReads(commands, target.staging->Handle());
}

void D3D11Texture2D::CopyStagingToImage(D3D11Texture2D& target, VkCommandBuffer commands) {
  // Vulkan copies depth and stencil as separate planes, not in Direct3D's
  // packed layout, so only colour goes up this way.
  if (format->depth) {
    return;
  }
  target.image->Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  std::vector<VkBufferImageCopy> regions;
  for (UINT layer = 0; layer < desc.ArraySize; ++layer) {
    for (UINT mip = 0; mip < desc.MipLevels; ++mip) {
      // With 3 mips, mip 1 of layer 2 is layout 1 + 2 * 3 = 7. Each subresource needs its own
      // region, because a region of several layers expects them back to back, while here a layer's
      // other mips lie between them.
      const Layout& layout = layouts[mip + layer * desc.MipLevels];
      VkBufferImageCopy region{};
      region.bufferOffset = layout.offset;
      region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, mip, layer, 1};
      region.imageExtent = {layout.width, layout.height, 1};
      regions.push_back(region);
    }
  }
  vkCmdCopyBufferToImage(commands, staging->Handle(), target.image->Handle(),
                         VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                         static_cast<uint32_t>(regions.size()), regions.data());
}

// Rebuilds one subresource's packed texels from its raw planes on the CPU. Only for formats that
// split depth and stencil, since other layouts have no raw planes, and only once the GPU has
// finished writing them.
void D3D11Texture2D::Pack(UINT subresource) {
  const Layout& layout = layouts[subresource];
  std::uint8_t* base = staging->Mapped();
  const std::uint8_t* depth = base + layout.depthOffset;
  const std::uint8_t* stencil = base + layout.stencilOffset;
  // Raw depth is 32 bits a texel: D24 in the low bits, or a float for the
  // D32S8 stand-in.
  const bool floatDepth = imageFormat == VK_FORMAT_D32_SFLOAT_S8_UINT;
  const UINT texels = layout.width * layout.height;
  for (UINT i = 0; i < texels; ++i) {
    std::uint32_t raw = 0;
    std::memcpy(&raw, depth + 4 * i, 4);
    const std::uint32_t s = stencil[i];
    std::uint8_t* out = base + layout.offset + VkDeviceSize(i) * format->bytes;
    if (format->vulkan == VK_FORMAT_D24_UNORM_S8_UINT) {
      std::uint32_t d = raw & 0xffffff;
      if (floatDepth) {
        float value = 0;
        std::memcpy(&value, &raw, 4);
        // Keeps the scaled value within 24 bits, so it cannot spill into the stencil byte. The
        // order of the arguments also turns a NaN into 0.
        value = std::min(1.0f, std::max(0.0f, value));
        // Scales by 2^24 - 1: a depth of 0.5 gives 8388607.5, which rounds to 8388608, or
        // 0x800000. With a stencil of 1 the packed texel is 0x01800000.
        d = static_cast<std::uint32_t>(std::lround(value * 16777215.0));
      }
      const std::uint32_t packed = d | (s << 24);
      std::memcpy(out, &packed, 4);
    } else {
      // D32_FLOAT_S8X24_UINT: the float, then the stencil in the next word.
      std::memcpy(out, &raw, 4);
      // Writes the stencil as a full 32-bit word, so the 24 unused bits beside it become zero.
      std::memcpy(out + 4, &s, 4);
    }
  }
  // Without this the next Map would pack again and overwrite what the CPU had written into the
  // packed bytes since.
  unpacked[subresource] = false;
}

// Gives the CPU a pointer to one subresource: fresh upload memory for a dynamic texture, the
// buffer itself for a staging one. It does not wait for the GPU, so the caller must see to it that
// copies into a staging texture have finished. mapped must not be null.
HRESULT D3D11Texture2D::Map(UINT subresource, D3D11_MAP type, D3D11_MAPPED_SUBRESOURCE* mapped) {
  if (Dynamic()) {
    // Fresh memory every time, so the GPU may still read what the last
    // unmap copied from.
    if (subresource != 0 || type != D3D11_MAP_WRITE_DISCARD) {
      return E_INVALIDARG;
    }
    const UINT rowPitch = RowBytes(*format, desc.Width);
    const UINT rows = BlockRows(*format, desc.Height);
    VkResult made = Owner()->Ring().Allocate(VkDeviceSize(rowPitch) * rows, &mappedContents);
    if (made != VK_SUCCESS) {
      // An empty allocation makes a following RecordUnmap do nothing.
      mappedContents = GpuUploadRing::Allocation{};
      return FromVulkan(made);
    }
    mapped->pData = mappedContents.data;
    mapped->RowPitch = rowPitch;
    mapped->DepthPitch = rowPitch * rows;
    return S_OK;
  }
  if (!Staging() || subresource >= Subresources()) {
    return E_INVALIDARG;
  }
  // Other map types, such as D3D11_MAP_WRITE_DISCARD, set neither flag and are refused for staging
  // textures. D3D11_MAP_READ_WRITE needs both CPU access flags.
  const bool reads = type == D3D11_MAP_READ || type == D3D11_MAP_READ_WRITE;
  const bool writes = type == D3D11_MAP_WRITE || type == D3D11_MAP_READ_WRITE;
  if ((!reads && !writes) || (reads && !(desc.CPUAccessFlags & D3D11_CPU_ACCESS_READ)) ||
      (writes && !(desc.CPUAccessFlags & D3D11_CPU_ACCESS_WRITE))) {
    return E_INVALIDARG;
  }
  // Done for write-only maps too, so the texels the application leaves alone hold the current
  // contents.
  if (unpacked[subresource]) {
    Pack(subresource);
  }
  const Layout& layout = layouts[subresource];
  mapped->pData = staging->Mapped() + layout.offset;
  mapped->RowPitch = layout.rowPitch;
  mapped->DepthPitch = layout.rowPitch * layout.rows;
  return S_OK;
}

// Records the copy of a dynamic texture's mapped memory into its image and returns true, or
// returns false if there is nothing to copy. Staging textures take the second way, since the CPU
// wrote straight into their buffer.
bool D3D11Texture2D::RecordUnmap(VkCommandBuffer commands) {
  if (!mappedContents.chunk) {
    return false;
  }
  Owner()->Ring().MarkUsed(mappedContents);
  Owner()->Commands().Keep(image);
  image->Transition(commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  VkBufferImageCopy copy{};
  copy.bufferOffset = mappedContents.offset;
  // The colour aspect is enough, because Validate lets no depth format through for a dynamic
  // texture.
  copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  copy.imageExtent = {desc.Width, desc.Height, 1};
  vkCmdCopyBufferToImage(commands, mappedContents.buffer, image->Handle(),
                         VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
  // Forgets the memory, so a second unmap without a new Map records nothing.
  mappedContents = GpuUploadRing::Allocation{};
  return true;
}
