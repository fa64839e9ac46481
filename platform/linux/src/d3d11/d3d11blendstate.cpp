/*
 * Checks Direct3D blend descriptions and turns them into the blend part of a Vulkan pipeline. A
 * description has to pass Validate before Translate or the constructor gets it, because the enum
 * conversions have no error path and send an unlisted value to their default case. The constructor
 * keeps two forms: the description with the first target's state spread over all eight where
 * blending is not independent, and its translation. Matches compares in that same spread form, so
 * leftovers in ignored targets do not make two descriptions differ.
 */
#include "d3d11blendstate.h"

#include "common/debugreport.h"

namespace {

// Two ranges, because the enumeration has a gap: SRC_ALPHA_SAT is 11 and BLEND_FACTOR is 14, so 12
// and 13 fail, as does the 0 of a zeroed description.
bool ValidFactor(D3D11_BLEND blend) {
  return (blend >= D3D11_BLEND_ZERO && blend <= D3D11_BLEND_SRC_ALPHA_SAT) ||
         (blend >= D3D11_BLEND_BLEND_FACTOR && blend <= D3D11_BLEND_INV_SRC1_ALPHA);
}

// The factors that Direct3D refuses in the alpha fields. BLEND_FACTOR is not among them, as it may
// weigh alpha too.
bool ColorFactor(D3D11_BLEND blend) {
  return blend == D3D11_BLEND_SRC_COLOR || blend == D3D11_BLEND_INV_SRC_COLOR ||
         blend == D3D11_BLEND_DEST_COLOR || blend == D3D11_BLEND_INV_DEST_COLOR ||
         blend == D3D11_BLEND_SRC1_COLOR || blend == D3D11_BLEND_INV_SRC1_COLOR;
}

// Relies on the four SRC1 values being consecutive, 16 to 19.
bool DualSource(D3D11_BLEND blend) {
  return blend >= D3D11_BLEND_SRC1_COLOR && blend <= D3D11_BLEND_INV_SRC1_ALPHA;
}

bool ValidOp(D3D11_BLEND_OP op) {
  return op >= D3D11_BLEND_OP_ADD && op <= D3D11_BLEND_OP_MAX;
}

// Needs a value that ValidFactor accepts: the default case stands for INV_SRC1_ALPHA, so 0 or 12
// would silently become that factor.
VkBlendFactor Factor(D3D11_BLEND blend) {
  switch (blend) {
    case D3D11_BLEND_ZERO:
      return VK_BLEND_FACTOR_ZERO;
    case D3D11_BLEND_ONE:
      return VK_BLEND_FACTOR_ONE;
    case D3D11_BLEND_SRC_COLOR:
      return VK_BLEND_FACTOR_SRC_COLOR;
    case D3D11_BLEND_INV_SRC_COLOR:
      return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case D3D11_BLEND_SRC_ALPHA:
      return VK_BLEND_FACTOR_SRC_ALPHA;
    case D3D11_BLEND_INV_SRC_ALPHA:
      return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case D3D11_BLEND_DEST_ALPHA:
      return VK_BLEND_FACTOR_DST_ALPHA;
    case D3D11_BLEND_INV_DEST_ALPHA:
      return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case D3D11_BLEND_DEST_COLOR:
      return VK_BLEND_FACTOR_DST_COLOR;
    case D3D11_BLEND_INV_DEST_COLOR:
      return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case D3D11_BLEND_SRC_ALPHA_SAT:
      return VK_BLEND_FACTOR_SRC_ALPHA_SATURATE;
    // The blend factor's alpha weighs alpha: Vulkan's constant colour does
    // the same for the alpha channel.
    case D3D11_BLEND_BLEND_FACTOR:
      return VK_BLEND_FACTOR_CONSTANT_COLOR;
    case D3D11_BLEND_INV_BLEND_FACTOR:
      return VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR;
    case D3D11_BLEND_SRC1_COLOR:
      return VK_BLEND_FACTOR_SRC1_COLOR;
    case D3D11_BLEND_INV_SRC1_COLOR:
      return VK_BLEND_FACTOR_ONE_MINUS_SRC1_COLOR;
    case D3D11_BLEND_SRC1_ALPHA:
      return VK_BLEND_FACTOR_SRC1_ALPHA;
    default:
      return VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA;
  }
}

// ADD shares the default case with unlisted values, so ValidOp has to have passed first.
VkBlendOp Op(D3D11_BLEND_OP op) {
  switch (op) {
    case D3D11_BLEND_OP_SUBTRACT:
      return VK_BLEND_OP_SUBTRACT;
    case D3D11_BLEND_OP_REV_SUBTRACT:
      return VK_BLEND_OP_REVERSE_SUBTRACT;
    case D3D11_BLEND_OP_MIN:
      return VK_BLEND_OP_MIN;
    case D3D11_BLEND_OP_MAX:
      return VK_BLEND_OP_MAX;
    default:
      return VK_BLEND_OP_ADD;
  }
}

// BlendEnable is compared as a truth value, so 1 and 2 are equal. Factors and operations count
// even where blending is off, so GetDesc on a shared object returns what each creator passed
// there.
bool SameTarget(const D3D11_RENDER_TARGET_BLEND_DESC& a, const D3D11_RENDER_TARGET_BLEND_DESC& b) {
  return (a.BlendEnable != FALSE) == (b.BlendEnable != FALSE) && a.SrcBlend == b.SrcBlend &&
         a.DestBlend == b.DestBlend && a.BlendOp == b.BlendOp &&
         a.SrcBlendAlpha == b.SrcBlendAlpha && a.DestBlendAlpha == b.DestBlendAlpha &&
         a.BlendOpAlpha == b.BlendOpAlpha && a.RenderTargetWriteMask == b.RenderTargetWriteMask;
}

// Without independent blending every target takes the first one's state,
// and the description says so.
D3D11_BLEND_DESC Normalised(const D3D11_BLEND_DESC& desc) {
  D3D11_BLEND_DESC normal = desc;
  if (!desc.IndependentBlendEnable) {
    for (UINT i = 1; i < 8; ++i) {
      normal.RenderTarget[i] = desc.RenderTarget[0];
    }
  }
  return normal;
}

}  // namespace

// Built on the first call and kept for the life of the program, so the reference stays valid.
const D3D11_BLEND_DESC& D3D11BlendState::Default() {
  static const D3D11_BLEND_DESC desc = [] {
    // Zeroing leaves alpha-to-coverage and independent blending off.
    D3D11_BLEND_DESC made{};
    for (D3D11_RENDER_TARGET_BLEND_DESC& target : made.RenderTarget) {
      target = {
          FALSE,           D3D11_BLEND_ONE,  D3D11_BLEND_ZERO,   D3D11_BLEND_OP_ADD,
          D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, D3D11_COLOR_WRITE_ENABLE_ALL};
    }
    return made;
  }();
  return desc;
}

HRESULT D3D11BlendState::Validate(DeviceServices* device, const D3D11_BLEND_DESC& desc) {
  const bool debug = device->Debug();
  const char* const call = "ID3D11Device::CreateBlendState";
  // Without independent blending, targets 1 to 7 may hold anything: they are not checked here, and
  // Normalised overwrites them.
  const UINT targets = desc.IndependentBlendEnable ? 8 : 1;
  for (UINT i = 0; i < targets; ++i) {
    const D3D11_RENDER_TARGET_BLEND_DESC& target = desc.RenderTarget[i];
    // Translate does not read the factors and operations of a target that does not blend, so
    // zeroes there are accepted.
    if (!target.BlendEnable) {
      continue;
    }
    if (!ValidFactor(target.SrcBlend) || !ValidFactor(target.DestBlend) ||
        !ValidFactor(target.SrcBlendAlpha) || !ValidFactor(target.DestBlendAlpha)) {
      DebugReport::Refused(debug, call, "a blend factor is not a D3D11_BLEND");
      return E_INVALIDARG;
    }
    // Comes before the dual-source test, so SRC1_COLOR in an alpha field is E_INVALIDARG and not
    // E_NOTIMPL.
    if (ColorFactor(target.SrcBlendAlpha) || ColorFactor(target.DestBlendAlpha)) {
      DebugReport::Refused(debug, call, "SrcBlendAlpha or DestBlendAlpha is a colour factor");
      return E_INVALIDARG;
    }
    if (!ValidOp(target.BlendOp) || !ValidOp(target.BlendOpAlpha)) {
      DebugReport::Refused(debug, call, "BlendOp or BlendOpAlpha is not a D3D11_BLEND_OP");
      return E_INVALIDARG;
    }
    if (DualSource(target.SrcBlend) || DualSource(target.DestBlend) ||
        DualSource(target.SrcBlendAlpha) || DualSource(target.DestBlendAlpha)) {
      DebugReport::Refused(debug, call, "dual-source blend factors are not done here");
      return E_NOTIMPL;
    }
  }
  // Setting the flag is not refused in itself: eight equal targets pass even on a device without
  // the feature, since Vulkan then only demands that the attachments be identical.
  if (desc.IndependentBlendEnable && !device->Gpu().IndependentBlendSupported()) {
    for (UINT i = 1; i < 8; ++i) {
      if (!SameTarget(desc.RenderTarget[i], desc.RenderTarget[0])) {
        DebugReport::Refused(debug, call,
                             "targets that blend differently need independent blending, which "
                             "the Vulkan device lacks");
        return E_NOTIMPL;
      }
    }
  }
  return S_OK;
}

GpuBlendState D3D11BlendState::Translate(const D3D11_BLEND_DESC& desc, UINT sampleMask) {
  // Normalises for itself, so callers may pass the description as the program gave it.
  const D3D11_BLEND_DESC normal = Normalised(desc);
  GpuBlendState state{};
  for (UINT i = 0; i < GpuMaxColorTargets; ++i) {
    const D3D11_RENDER_TARGET_BLEND_DESC& from = normal.RenderTarget[i];
    VkPipelineColorBlendAttachmentState& to = state.targets[i];
    // The channels' bits are in the same order in both APIs.
    to.colorWriteMask = from.RenderTargetWriteMask & 0xf;
    // Otherwise the factors and operations stay as initialised, and values that Validate skipped
    // never reach Factor or Op.
    if (from.BlendEnable) {
      to.blendEnable = VK_TRUE;
      to.srcColorBlendFactor = Factor(from.SrcBlend);
      to.dstColorBlendFactor = Factor(from.DestBlend);
      to.colorBlendOp = Op(from.BlendOp);
      to.srcAlphaBlendFactor = Factor(from.SrcBlendAlpha);
      to.dstAlphaBlendFactor = Factor(from.DestBlendAlpha);
      to.alphaBlendOp = Op(from.BlendOpAlpha);
    }
  }
  state.sampleMask = sampleMask;
  state.alphaToCoverage = desc.AlphaToCoverageEnable ? VK_TRUE : VK_FALSE;
  return state;
}

// In the initialiser list desc is the parameter, not the member, so each of the two members
// normalises the program's description itself.
D3D11BlendState::D3D11BlendState(DeviceServices* device, const D3D11_BLEND_DESC& desc)
    : DeviceChild(device), desc(Normalised(desc)), vulkan(Translate(desc, ~0u)) {}

// The device hands out one object per description, so it has to drop this one before the memory
// goes.
D3D11BlendState::~D3D11BlendState() {
  Owner()->Forget(this);
}

// The member is normalised already, so only other needs it. Two descriptions without independent
// blending that differ just in RenderTarget[3] match; one with the flag set and eight equal
// targets does not match one with it clear.
bool D3D11BlendState::Matches(const D3D11_BLEND_DESC& other) const {
  const D3D11_BLEND_DESC normal = Normalised(other);
  if ((desc.AlphaToCoverageEnable != FALSE) != (normal.AlphaToCoverageEnable != FALSE) ||
      (desc.IndependentBlendEnable != FALSE) != (normal.IndependentBlendEnable != FALSE)) {
    return false;
  }
  for (UINT i = 0; i < 8; ++i) {
    if (!SameTarget(desc.RenderTarget[i], normal.RenderTarget[i])) {
      return false;
    }
  }
  return true;
}

HRESULT STDMETHODCALLTYPE D3D11BlendState::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (riid == __uuidof(IUnknown) || riid == __uuidof(ID3D11DeviceChild) ||
      riid == __uuidof(ID3D11BlendState)) {
    AddRef();
    *object = static_cast<ID3D11BlendState*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// Without independent blending, targets 1 to 7 come back as copies of target 0, whatever the
// creator put there.
void STDMETHODCALLTYPE D3D11BlendState::GetDesc(D3D11_BLEND_DESC* result) {
  if (result != nullptr) {
    *result = desc;
  }
}
