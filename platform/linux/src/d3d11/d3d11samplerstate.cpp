/*
 * Maps Direct3D sampler descriptions to Vulkan samplers and shares one object between identical
 * descriptions. Create validates, searches the device's list, and only on a miss builds a Vulkan
 * sampler and lists the new state. That list holds plain pointers without references, so the
 * destructor has to take the state out again. MakeSampler expects a description that has passed
 * Validate, which has already refused border colours and address modes the device cannot do.
 */
#include "d3d11samplerstate.h"

#include <algorithm>
#include <cstring>

#include "common/debugreport.h"
#include "common/platformnew.h"
#include "vulkan/gpucommands.h"
#include "vulkan/gpudevice.h"
#include "vulkan/gpusampler.h"

namespace {

// The filter's bits: mip, magnification and minification linear,
// anisotropic, comparing.
constexpr UINT MipLinear = 0x1;
constexpr UINT MagLinear = 0x4;
constexpr UINT MinLinear = 0x10;
constexpr UINT Anisotropic = 0x40;
constexpr UINT Comparison = 0x80;

bool ValidFilter(D3D11_FILTER filter) {
  // The comparison bit is set aside because it combines with every accepted filter. What remains
  // is a mix of the three linear bits or exactly 0x55, anisotropic with all three: 0x14 and 0xD5
  // pass, while 0x40 alone is refused, as is anything above the low byte.
  const UINT bits = static_cast<UINT>(filter) & ~Comparison;
  return (static_cast<UINT>(filter) & ~0xffu) == 0 &&
         ((bits & ~(MipLinear | MagLinear | MinLinear)) == 0 || bits == 0x55);
}

bool ValidAddress(D3D11_TEXTURE_ADDRESS_MODE mode) {
  // The modes are consecutive, so two bounds are enough; zero, as in an unfilled description, is
  // refused.
  return mode >= D3D11_TEXTURE_ADDRESS_WRAP && mode <= D3D11_TEXTURE_ADDRESS_MIRROR_ONCE;
}

VkSamplerAddressMode Address(D3D11_TEXTURE_ADDRESS_MODE mode) {
  switch (mode) {
    case D3D11_TEXTURE_ADDRESS_MIRROR:
      return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case D3D11_TEXTURE_ADDRESS_CLAMP:
      return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    case D3D11_TEXTURE_ADDRESS_BORDER:
      return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    case D3D11_TEXTURE_ADDRESS_MIRROR_ONCE:
      return VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE;
    // Wrap is what is left once Validate has passed the mode.
    default:
      return VK_SAMPLER_ADDRESS_MODE_REPEAT;
  }
}

bool UsesBorder(const D3D11_SAMPLER_DESC& desc) {
  return desc.AddressU == D3D11_TEXTURE_ADDRESS_BORDER ||
         desc.AddressV == D3D11_TEXTURE_ADDRESS_BORDER ||
         desc.AddressW == D3D11_TEXTURE_ADDRESS_BORDER;
}

bool UsesMirrorOnce(const D3D11_SAMPLER_DESC& desc) {
  return desc.AddressU == D3D11_TEXTURE_ADDRESS_MIRROR_ONCE ||
         desc.AddressV == D3D11_TEXTURE_ADDRESS_MIRROR_ONCE ||
         desc.AddressW == D3D11_TEXTURE_ADDRESS_MIRROR_ONCE;
}

bool ColorIs(const FLOAT color[4], float r, float g, float b, float a) {
  // The match is exact: an alpha of 0.5 on black makes a custom colour, not the nearest fixed one.
  return color[0] == r && color[1] == g && color[2] == b && color[3] == a;
}

// One of Vulkan's fixed border colours, or VK_BORDER_COLOR_FLOAT_CUSTOM_EXT.
VkBorderColor FixedBorder(const FLOAT color[4]) {
  if (ColorIs(color, 0, 0, 0, 0)) return VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
  if (ColorIs(color, 0, 0, 0, 1)) return VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK;
  if (ColorIs(color, 1, 1, 1, 1)) return VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
  return VK_BORDER_COLOR_FLOAT_CUSTOM_EXT;
}

}  // namespace

const D3D11_SAMPLER_DESC& D3D11SamplerState::Default() {
  // The level-of-detail bounds are the widest a float allows, so they restrict nothing;
  // MakeSampler brings them into Vulkan's range.
  static const D3D11_SAMPLER_DESC desc = {D3D11_FILTER_MIN_MAG_MIP_LINEAR,
                                          D3D11_TEXTURE_ADDRESS_CLAMP,
                                          D3D11_TEXTURE_ADDRESS_CLAMP,
                                          D3D11_TEXTURE_ADDRESS_CLAMP,
                                          0.0f,
                                          1,
                                          D3D11_COMPARISON_NEVER,
                                          {1.0f, 1.0f, 1.0f, 1.0f},
                                          -D3D11_FLOAT32_MAX,
                                          D3D11_FLOAT32_MAX};
  return desc;
}

HRESULT D3D11SamplerState::Validate(DeviceServices* device, const D3D11_SAMPLER_DESC& desc) {
  const char* const call = "ID3D11Device::CreateSamplerState";
  const char* rule = nullptr;
  HRESULT hr = E_INVALIDARG;
  if (!ValidFilter(desc.Filter)) {
    rule = "Filter is not a D3D11_FILTER";
  } else if (!ValidAddress(desc.AddressU) || !ValidAddress(desc.AddressV) ||
             !ValidAddress(desc.AddressW)) {
    rule = "an address mode is not a D3D11_TEXTURE_ADDRESS_MODE";
  } else if (desc.MaxAnisotropy > D3D11_MAX_MAXANISOTROPY) {
    // Zero is let through here; MakeSampler raises it to 1.
    rule = "MaxAnisotropy is more than 16";
  } else if ((desc.Filter & Comparison) && (desc.ComparisonFunc < D3D11_COMPARISON_NEVER ||
                                            desc.ComparisonFunc > D3D11_COMPARISON_ALWAYS)) {
    // Checked for comparing filters alone: the others ignore ComparisonFunc, so it may hold
    // anything there.
    rule = "ComparisonFunc is not a D3D11_COMPARISON_FUNC";
  } else if (!(desc.MipLODBias >= -16.0f && desc.MipLODBias <= 15.99f)) {
    // The condition negates an inside-the-range test so that a NaN, which fails both comparisons,
    // is refused too.
    rule = "MipLODBias is outside -16 to 15.99";
  } else if (UsesBorder(desc) &&
             FixedBorder(desc.BorderColor) == VK_BORDER_COLOR_FLOAT_CUSTOM_EXT &&
             !device->Gpu().CustomBorderColorSupported()) {
    // Border colour counts only when some axis uses border addressing. The description is valid
    // Direct3D, hence E_NOTIMPL and not E_INVALIDARG.
    hr = E_NOTIMPL;
    rule =
        "a border colour other than transparent black, opaque black or opaque white needs "
        "VK_EXT_custom_border_color, which the Vulkan device lacks";
  } else if (UsesMirrorOnce(desc) && !device->Gpu().MirrorClampSupported()) {
    hr = E_NOTIMPL;
    rule =
        "D3D11_TEXTURE_ADDRESS_MIRROR_ONCE needs VK_KHR_sampler_mirror_clamp_to_edge, which the "
        "Vulkan device lacks";
  }
  if (rule == nullptr) {
    return S_OK;
  }
  DebugReport::Refused(device->Debug(), call, rule);
  return hr;
}

HRESULT D3D11SamplerState::MakeSampler(DeviceServices* device, const D3D11_SAMPLER_DESC& desc,
                                       std::shared_ptr<GpuSampler>* sampler) {
  const GpuDevice& gpu = device->Gpu();
  const UINT filter = static_cast<UINT>(desc.Filter);
  VkSamplerCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
  // Each bit selects linear on its own. 0x14, for example, has the magnification and minification
  // bits but not the mip bit: linear within a mip, nearest between mips.
  info.magFilter = (filter & MagLinear) ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
  info.minFilter = (filter & MinLinear) ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
  info.mipmapMode =
      (filter & MipLinear) ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
  info.addressModeU = Address(desc.AddressU);
  info.addressModeV = Address(desc.AddressV);
  info.addressModeW = Address(desc.AddressW);
  const float biasLimit = gpu.Properties().limits.maxSamplerLodBias;
  // Vulkan rejects a bias beyond the device's limit, so it is clamped both ways: with a limit of
  // 15, a bias of -16 becomes -15.
  info.mipLodBias = std::min(biasLimit, std::max(-biasLimit, desc.MipLODBias));
  // Without the feature, anisotropic filtering is trilinear.
  if ((filter & Anisotropic) && gpu.AnisotropySupported()) {
    info.anisotropyEnable = VK_TRUE;
    // Vulkan wants a value from 1 to the device's limit: 0 becomes 1, and 16 on a device limited
    // to 8 becomes 8.
    info.maxAnisotropy = std::min(gpu.Properties().limits.maxSamplerAnisotropy,
                                  static_cast<float>(std::max<UINT>(1, desc.MaxAnisotropy)));
  }
  if (filter & Comparison) {
    info.compareEnable = VK_TRUE;
    // Both enumerations list the comparisons in the same order, Direct3D from 1 and Vulkan from 0:
    // less-equal goes from 4 to 3.
    info.compareOp = static_cast<VkCompareOp>(desc.ComparisonFunc - D3D11_COMPARISON_NEVER);
  }
  // Vulkan's levels of detail start at the first mip; a clamp below it
  // is the same there.
  info.minLod = std::max(0.0f, desc.MinLOD);
  // Vulkan requires maxLod to be no less than minLod. MinLOD 5 with MaxLOD 2 gives 5 for both, and
  // a huge MaxLOD becomes VK_LOD_CLAMP_NONE.
  info.maxLod = std::max(info.minLod, std::min(VK_LOD_CLAMP_NONE, desc.MaxLOD));
  // Declared out here, not in the branch that fills it, because info.pNext may point to it until
  // the sampler has been created.
  VkSamplerCustomBorderColorCreateInfoEXT custom{};
  info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
  if (UsesBorder(desc)) {
    info.borderColor = FixedBorder(desc.BorderColor);
    if (info.borderColor == VK_BORDER_COLOR_FLOAT_CUSTOM_EXT) {
      custom.sType = VK_STRUCTURE_TYPE_SAMPLER_CUSTOM_BORDER_COLOR_CREATE_INFO_EXT;
      std::memcpy(custom.customBorderColor.float32, desc.BorderColor, sizeof(desc.BorderColor));
      // A sampler state does not know the format of the views it will be used with, so none is
      // named.
      custom.format = VK_FORMAT_UNDEFINED;
      info.pNext = &custom;
    }
  }
  const VkResult made = GpuSampler::Create(gpu, info, sampler);
  return made == VK_SUCCESS ? S_OK : FromVulkan(made);
}

HRESULT D3D11SamplerState::Create(DeviceServices* device, const D3D11_SAMPLER_DESC& desc,
                                  D3D11SamplerState** state) {
  HRESULT hr = Validate(device, desc);
  if (FAILED(hr)) return hr;
  // Comes after validation, so that a caller passing null still learns whether the description is
  // acceptable.
  if (state == nullptr) return S_FALSE;
  std::vector<D3D11SamplerState*>& states = device->SamplerStates();
  for (D3D11SamplerState* existing : states) {
    if (existing->Matches(desc)) {
      // A shared state gains a reference per caller, and each caller releases its own.
      existing->AddRef();
      *state = existing;
      return S_OK;
    }
  }
  // The sampler is made before the object and the list entry; if it fails, nothing has to be
  // undone.
  std::shared_ptr<GpuSampler> sampler;
  hr = MakeSampler(device, desc, &sampler);
  if (FAILED(hr)) return hr;
  // Room first: a state that is made is listed.
  states.reserve(states.size() + 1);
  // If this fails, the local shared pointer gives up the new sampler on return.
  D3D11SamplerState* made = new (OrNull) D3D11SamplerState(device);
  if (made == nullptr) return E_OUTOFMEMORY;
  made->desc = desc;
  made->sampler = std::move(sampler);
  // No reference is added for the list; the object's first one goes to the caller.
  states.push_back(made);
  *state = made;
  return S_OK;
}

D3D11SamplerState::~D3D11SamplerState() {
  // Taken off the list first, so that a later Create cannot find a state that is being destroyed.
  Owner()->Forget(this);
  // Draws use the sampler without a reference of their own.
  Owner()->Commands().Release(std::move(sampler));
}

bool D3D11SamplerState::Matches(const D3D11_SAMPLER_DESC& other) const {
  // Compares bytes, which works because the description is thirteen four-byte fields without
  // padding. Fields that have no effect count as well: two descriptions that differ in an unused
  // border colour give two objects. So do 0.0 and -0.0.
  return std::memcmp(&desc, &other, sizeof(desc)) == 0;
}

HRESULT STDMETHODCALLTYPE D3D11SamplerState::QueryInterface(REFIID riid, void** object) {
  return QueryThis<ID3D11DeviceChild>(riid, object);
}

void STDMETHODCALLTYPE D3D11SamplerState::GetDesc(D3D11_SAMPLER_DESC* result) {
  if (result != nullptr) {
    *result = desc;
  }
}
