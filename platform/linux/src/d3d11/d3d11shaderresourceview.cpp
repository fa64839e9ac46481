/*
 * Creates views through which shaders read 2-D textures, their arrays and cubes. Create checks the
 * resource, lets Describe resolve the description into a Vulkan view type and a range of mips and
 * layers, and then picks the format and aspect. The first broken rule sets both the result and the
 * debug message, and later steps are skipped. The finished view keeps a private reference to its
 * texture and the resolved description, with defaults filled in.
 */
#include "d3d11shaderresourceview.h"

#include "common/debugreport.h"
#include "common/platformnew.h"
#include "vulkan/gpucommands.h"
#include "vulkan/gpudevice.h"
#include "vulkan/gpuimage.h"
#include "d3d11texture2d.h"
#include "formattable.h"
#include "resourcecast.h"

namespace {

// A typed format of a typeless format's family: what a view of a typeless
// texture may take.
bool InFamily(DXGI_FORMAT typeless, DXGI_FORMAT format) {
  // A format the table does not know gives null and belongs to no family.
  const FormatInfo* family = LookupFormat(typeless);
  const FormatInfo* member = LookupFormat(format);
  return family != nullptr && member != nullptr && family->typeless && !member->typeless &&
         SameFamily(*family, *member);
}

bool Typeless(DXGI_FORMAT format) {
  const FormatInfo* info = LookupFormat(format);
  // An unknown format counts as not typeless here; later checks deal with it.
  return info != nullptr && info->typeless;
}

// Formats that name a depth-stencil target's layout, never a shader's view.
bool DepthTargetFormat(DXGI_FORMAT format) {
  return format == DXGI_FORMAT_D32_FLOAT_S8X24_UINT || format == DXGI_FORMAT_D32_FLOAT ||
         format == DXGI_FORMAT_D24_UNORM_S8_UINT || format == DXGI_FORMAT_D16_UNORM;
}

// These two formats name the stencil half of a combined depth-stencil texture.
bool ReadsStencil(DXGI_FORMAT format) {
  return format == DXGI_FORMAT_X24_TYPELESS_G8_UINT ||
         format == DXGI_FORMAT_X32_TYPELESS_G8X24_UINT;
}

// The view's mips and layers, with the defaults a null description or the
// -1 "every mip" count stands for.
struct Range {
  UINT firstMip = 0;
  UINT mips = 0;
  UINT firstLayer = 0;
  UINT layers = 1;
  VkImageViewType type = VK_IMAGE_VIEW_TYPE_2D;
};

// Writes the resolved description to desc and its Vulkan form to range. On failure either may be
// partly filled, so the caller must use them only after success.
HRESULT Describe(const D3D11_TEXTURE2D_DESC& texture, const D3D11_SHADER_RESOURCE_VIEW_DESC* given,
                 const GpuDevice& gpu, D3D11_SHADER_RESOURCE_VIEW_DESC* desc, Range* range,
                 const char** rule) {
  const bool cube = (texture.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE) != 0;
  if (given == nullptr) {
    *desc = D3D11_SHADER_RESOURCE_VIEW_DESC{};
    desc->Format = texture.Format;
    // Six slices make a single cube; 12 make a cube array of 12 / 6 = 2 cubes. The cases that
    // follow fall back to an array for several slices and a plain 2-D view for one.
    if (cube && texture.ArraySize == 6) {
      desc->ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBE;
      desc->TextureCube = {0, texture.MipLevels};
    } else if (cube) {
      desc->ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBEARRAY;
      desc->TextureCubeArray = {0, texture.MipLevels, 0, texture.ArraySize / 6};
    } else if (texture.ArraySize > 1) {
      desc->ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
      desc->Texture2DArray = {0, texture.MipLevels, 0, texture.ArraySize};
    } else {
      desc->ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
      desc->Texture2D = {0, texture.MipLevels};
    }
  } else {
    *desc = *given;
  }
  // A null description has copied the texture's format by now, so this also catches a typeless
  // texture viewed without a description.
  if (Typeless(desc->Format)) {
    return DebugReport::Broken(
        rule, E_INVALIDARG,
        given == nullptr ? "a null description for a typeless texture, which needs a format"
                         : "Format is typeless");
  }
  // A typed texture can be viewed in its own format alone; only a typeless one offers a choice.
  if (desc->Format != texture.Format && !InFamily(texture.Format, desc->Format)) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "Format is neither the texture's nor of its typeless family");
  }
  if (DepthTargetFormat(desc->Format)) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "Format is a depth-stencil format, which shaders cannot read");
  }
  // Points into desc, so that resolving the count below also updates the description GetDesc later
  // returns.
  UINT* mips = nullptr;
  switch (desc->ViewDimension) {
    case D3D11_SRV_DIMENSION_TEXTURE2D:
      // The layers keep their defaults, so a plain 2-D view of an array texture shows slice 0.
      range->firstMip = desc->Texture2D.MostDetailedMip;
      mips = &desc->Texture2D.MipLevels;
      break;
    case D3D11_SRV_DIMENSION_TEXTURE2DARRAY:
      range->firstMip = desc->Texture2DArray.MostDetailedMip;
      mips = &desc->Texture2DArray.MipLevels;
      range->firstLayer = desc->Texture2DArray.FirstArraySlice;
      range->layers = desc->Texture2DArray.ArraySize;
      range->type = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
      break;
    case D3D11_SRV_DIMENSION_TEXTURECUBE:
      range->firstMip = desc->TextureCube.MostDetailedMip;
      mips = &desc->TextureCube.MipLevels;
      // A cube view names no first slice: it takes faces 0 to 5.
      range->layers = 6;
      range->type = VK_IMAGE_VIEW_TYPE_CUBE;
      break;
    case D3D11_SRV_DIMENSION_TEXTURECUBEARRAY:
      range->firstMip = desc->TextureCubeArray.MostDetailedMip;
      mips = &desc->TextureCubeArray.MipLevels;
      range->firstLayer = desc->TextureCubeArray.First2DArrayFace;
      range->layers = desc->TextureCubeArray.NumCubes * 6;
      range->type = VK_IMAGE_VIEW_TYPE_CUBE_ARRAY;
      // Guards the multiplication above, which can wrap in 32 bits: 715,827,883 cubes times 6
      // comes out as 2, which would pass the slice check. Zero layers are sure to fail it.
      if (desc->TextureCubeArray.NumCubes > texture.ArraySize / 6) {
        range->layers = 0;  // refused below
      }
      break;
    default:
      return DebugReport::Broken(rule, E_INVALIDARG,
                                 "ViewDimension is not one of a 2-D texture's: 2-D, 2-D array, "
                                 "cube or cube array");
  }
  // The rule runs one way: a cube texture may still be viewed as 2-D or as a 2-D array.
  if ((range->type == VK_IMAGE_VIEW_TYPE_CUBE || range->type == VK_IMAGE_VIEW_TYPE_CUBE_ARRAY) &&
      !cube) {
    return DebugReport::Broken(rule, E_INVALIDARG,
                               "a cube view of a texture made without "
                               "D3D11_RESOURCE_MISC_TEXTURECUBE");
  }
  if (range->type == VK_IMAGE_VIEW_TYPE_CUBE_ARRAY && !gpu.CubeArraySupported()) {
    return DebugReport::Broken(rule, E_NOTIMPL,
                               "cube arrays need imageCubeArray, which the Vulkan device lacks");
  }
  // -1 counts every mip from the first one on.
  if (*mips == ~0u && range->firstMip < texture.MipLevels) {
    *mips = texture.MipLevels - range->firstMip;
  }
  // With 10 mips and a first mip of 3, -1 has become 7 by now. If the first mip is outside the
  // texture, -1 is left as it is and the next check refuses it.
  range->mips = *mips;
  // Compares against what is left after firstMip, as the sum of two caller-supplied numbers could
  // wrap. The middle test has to come before the subtraction, which would otherwise go below zero.
  if (range->mips == 0 || range->firstMip >= texture.MipLevels ||
      range->mips > texture.MipLevels - range->firstMip) {
    return DebugReport::Broken(rule, E_INVALIDARG, "the mips are outside the texture");
  }
  // The same pattern for slices. In a texture of 12, one cube from slice 6 fits exactly, while
  // from slice 8 only 4 remain and it is refused.
  if (range->layers == 0 || range->firstLayer >= texture.ArraySize ||
      range->layers > texture.ArraySize - range->firstLayer) {
    return DebugReport::Broken(rule, E_INVALIDARG, "the array slices are outside the texture");
  }
  // Left until last, so that a description that is also invalid gets E_INVALIDARG first.
  if (ReadsStencil(desc->Format)) {
    return DebugReport::Broken(rule, E_NOTIMPL, "reading stencil in shaders is not done here");
  }
  return S_OK;
}

}  // namespace

HRESULT D3D11ShaderResourceView::Create(DeviceServices* device, ID3D11Resource* resource,
                                        const D3D11_SHADER_RESOURCE_VIEW_DESC* given,
                                        D3D11ShaderResourceView** result) {
  const char* const call = "ID3D11Device::CreateShaderResourceView";
  D3D11Texture2D* texture = resource != nullptr ? AsTexture2D(resource) : nullptr;
  const char* rule = nullptr;
  HRESULT hr = S_OK;
  // The order matters: each test relies on the ones before it, and the description is read only
  // once texture is known not to be null.
  if (resource == nullptr) {
    hr = DebugReport::Broken(&rule, E_INVALIDARG, "pResource is null");
  } else if (texture == nullptr) {
    hr = DebugReport::Broken(&rule, E_NOTIMPL, "views of buffers are not done here");
  } else if (!(texture->Desc().BindFlags & D3D11_BIND_SHADER_RESOURCE)) {
    hr = DebugReport::Broken(&rule, E_INVALIDARG,
                             "the texture was made without D3D11_BIND_SHADER_RESOURCE");
  } else if (texture->Desc().SampleDesc.Count > 1) {
    // Texture2DMS<> reads in shaders are valid Direct3D, but not done here.
    hr = DebugReport::Broken(&rule, E_NOTIMPL,
                             "views of multisampled textures for shaders are not done here");
  }
  D3D11_SHADER_RESOURCE_VIEW_DESC desc{};
  Range range;
  if (SUCCEEDED(hr)) {
    // May replace hr and rule with the first rule the description breaks.
    hr = Describe(texture->Desc(), given, device->Gpu(), &desc, &range, &rule);
  }
  VkFormat format = VK_FORMAT_UNDEFINED;
  VkImageAspectFlags aspect = VK_IMAGE_ASPECT_COLOR_BIT;
  if (SUCCEEDED(hr)) {
    // A depth texture's image has a depth format: its view reads the depth
    // aspect in that format, whatever the view's colour format says.
    if (texture->Format().depth) {
      format = texture->ImageFormat();
      aspect = VK_IMAGE_ASPECT_DEPTH_BIT;
    } else {
      const FormatInfo* info = LookupFormat(desc.Format);
      format = info != nullptr ? info->vulkan : VK_FORMAT_UNDEFINED;
      // Covers both an unknown format and a known one without a Vulkan counterpart.
      if (format == VK_FORMAT_UNDEFINED) {
        hr = DebugReport::Broken(&rule, E_NOTIMPL, "Format is not done here");
      } else if (!device->Gpu().SupportsOptimal(format, VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT)) {
        hr = DebugReport::Broken(&rule, E_NOTIMPL, "the Vulkan device cannot sample Format");
      }
    }
  }
  if (FAILED(hr)) {
    DebugReport::Refused(device->Debug(), call, rule);
  }
  // A null result asks for validation alone: S_FALSE says the view could be made, and nothing has
  // been created.
  if (FAILED(hr) || result == nullptr) {
    return FAILED(hr) ? hr : S_FALSE;
  }
  std::shared_ptr<GpuImageView> view;
  const VkResult made = GpuImageView::CreateSampled(
      device->Gpu(), texture->Image(), format, range.type,
      {aspect, range.firstMip, range.mips, range.firstLayer, range.layers}, &view);
  if (made != VK_SUCCESS) {
    return FromVulkan(made);
  }
  // If this fails, the local shared pointer drops the Vulkan view on return.
  D3D11ShaderResourceView* object = new (OrNull) D3D11ShaderResourceView(device);
  if (object == nullptr) {
    return E_OUTOFMEMORY;
  }
  // The destructor uses texture without a null check, so it is set at once and no step from here
  // on can fail.
  object->texture = texture;
  // As in Direct3D, the program's count of the texture leaves it out.
  texture->AddRefPrivate();
  object->desc = desc;
  object->view = std::move(view);
  object->type = range.type;
  // The layout the image has to be in while shaders read through this view; it follows from the
  // aspect chosen above.
  object->readLayout = aspect == VK_IMAGE_ASPECT_DEPTH_BIT
                           ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL
                           : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
  *result = object;
  return S_OK;
}

D3D11ShaderResourceView::~D3D11ShaderResourceView() {
  // Draws use the view without a reference of their own.
  Owner()->Commands().Release(std::move(view));
  // Comes after the view is handed over, since the view refers to the texture's image and this may
  // be the last reference.
  texture->ReleasePrivate();
}

HRESULT STDMETHODCALLTYPE D3D11ShaderResourceView::QueryInterface(REFIID riid, void** object) {
  return QueryThis<ID3D11DeviceChild, ID3D11View>(riid, object);
}

void STDMETHODCALLTYPE D3D11ShaderResourceView::GetResource(ID3D11Resource** resource) {
  if (resource != nullptr) {
    // An ordinary reference, unlike the private one the view holds: the caller owns it and must
    // release it.
    texture->AddRef();
    *resource = texture;
  }
}

void STDMETHODCALLTYPE D3D11ShaderResourceView::GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* result) {
  if (result != nullptr) {
    *result = desc;
  }
}
