/*
 * Checks Direct3D depth-stencil descriptions and turns them into the depth and stencil part of a
 * Vulkan pipeline. Validate has to pass before an object is made, because the translation does
 * plain arithmetic on the enumerations and reports no errors. The constructor translates once and
 * keeps both forms: the original serves GetDesc and Matches, the translated one serves pipelines.
 * Matches is what lets the device hand back an existing object for an equal description, and the
 * destructor tells the device that the object is gone.
 */
#include "d3d11depthstencilstate.h"

#include "common/debugreport.h"

namespace {

// The comparisons are listed in the same order by both APIs, Direct3D's
// from one.
static_assert(VK_COMPARE_OP_NEVER == D3D11_COMPARISON_NEVER - 1 &&
                  VK_COMPARE_OP_LESS == D3D11_COMPARISON_LESS - 1 &&
                  VK_COMPARE_OP_EQUAL == D3D11_COMPARISON_EQUAL - 1 &&
                  VK_COMPARE_OP_LESS_OR_EQUAL == D3D11_COMPARISON_LESS_EQUAL - 1 &&
                  VK_COMPARE_OP_GREATER == D3D11_COMPARISON_GREATER - 1 &&
                  VK_COMPARE_OP_NOT_EQUAL == D3D11_COMPARISON_NOT_EQUAL - 1 &&
                  VK_COMPARE_OP_GREATER_OR_EQUAL == D3D11_COMPARISON_GREATER_EQUAL - 1 &&
                  VK_COMPARE_OP_ALWAYS == D3D11_COMPARISON_ALWAYS - 1,
              "D3D11_COMPARISON_FUNC is VkCompareOp plus one");

// func must have passed ValidComparison. LESS is 2 in Direct3D, so 2 - 1 gives 1,
// VK_COMPARE_OP_LESS; a zero would come out as -1, which is no VkCompareOp.
VkCompareOp CompareOp(D3D11_COMPARISON_FUNC func) {
  return static_cast<VkCompareOp>(func - D3D11_COMPARISON_NEVER);
}

// The _SAT operations stop at the ends of the stencil range, the plain ones wrap round. KEEP has
// no case of its own and takes the default.
VkStencilOp StencilOp(D3D11_STENCIL_OP op) {
  switch (op) {
    case D3D11_STENCIL_OP_ZERO:
      return VK_STENCIL_OP_ZERO;
    case D3D11_STENCIL_OP_REPLACE:
      return VK_STENCIL_OP_REPLACE;
    case D3D11_STENCIL_OP_INCR_SAT:
      return VK_STENCIL_OP_INCREMENT_AND_CLAMP;
    case D3D11_STENCIL_OP_DECR_SAT:
      return VK_STENCIL_OP_DECREMENT_AND_CLAMP;
    case D3D11_STENCIL_OP_INVERT:
      return VK_STENCIL_OP_INVERT;
    case D3D11_STENCIL_OP_INCR:
      return VK_STENCIL_OP_INCREMENT_AND_WRAP;
    case D3D11_STENCIL_OP_DECR:
      return VK_STENCIL_OP_DECREMENT_AND_WRAP;
    default:
      return VK_STENCIL_OP_KEEP;
  }
}

// Direct3D has one pair of masks for both faces, Vulkan one per face, so the caller passes the
// same pair twice. The reference value stays zero: it is no part of the description, as Direct3D
// sets it when the state is bound.
VkStencilOpState StencilFace(const D3D11_DEPTH_STENCILOP_DESC& face, UINT8 readMask,
                             UINT8 writeMask) {
  VkStencilOpState state{};
  state.failOp = StencilOp(face.StencilFailOp);
  state.passOp = StencilOp(face.StencilPassOp);
  state.depthFailOp = StencilOp(face.StencilDepthFailOp);
  state.compareOp = CompareOp(face.StencilFunc);
  state.compareMask = readMask;
  state.writeMask = writeMask;
  return state;
}

// The enumeration starts at one, so a field left at zero is refused.
bool ValidComparison(D3D11_COMPARISON_FUNC func) {
  return func >= D3D11_COMPARISON_NEVER && func <= D3D11_COMPARISON_ALWAYS;
}

bool ValidOp(D3D11_STENCIL_OP op) {
  return op >= D3D11_STENCIL_OP_KEEP && op <= D3D11_STENCIL_OP_DECR;
}

// Asked for both faces even with StencilEnable off, so a zeroed face fails there too.
bool ValidFace(const D3D11_DEPTH_STENCILOP_DESC& face) {
  return ValidOp(face.StencilFailOp) && ValidOp(face.StencilDepthFailOp) &&
         ValidOp(face.StencilPassOp) && ValidComparison(face.StencilFunc);
}

bool SameFace(const D3D11_DEPTH_STENCILOP_DESC& a, const D3D11_DEPTH_STENCILOP_DESC& b) {
  return a.StencilFailOp == b.StencilFailOp && a.StencilDepthFailOp == b.StencilDepthFailOp &&
         a.StencilPassOp == b.StencilPassOp && a.StencilFunc == b.StencilFunc;
}

}  // namespace

// Built on the first call and kept for the life of the process, so the reference may be held.
const D3D11_DEPTH_STENCIL_DESC& D3D11DepthStencilState::Default() {
  static const D3D11_DEPTH_STENCIL_DESC desc = {TRUE,
                                                D3D11_DEPTH_WRITE_MASK_ALL,
                                                D3D11_COMPARISON_LESS,
                                                FALSE,
                                                D3D11_DEFAULT_STENCIL_READ_MASK,
                                                D3D11_DEFAULT_STENCIL_WRITE_MASK,
                                                {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP,
                                                 D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS},
                                                {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP,
                                                 D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS}};
  return desc;
}

HRESULT D3D11DepthStencilState::Validate(DeviceServices* device,
                                         const D3D11_DEPTH_STENCIL_DESC& desc) {
  const bool debug = device->Debug();
  const char* const call = "ID3D11Device::CreateDepthStencilState";
  if (desc.DepthWriteMask != D3D11_DEPTH_WRITE_MASK_ZERO &&
      desc.DepthWriteMask != D3D11_DEPTH_WRITE_MASK_ALL) {
    DebugReport::Refused(debug, call, "DepthWriteMask is not a D3D11_DEPTH_WRITE_MASK");
    return E_INVALIDARG;
  }
  if (!ValidComparison(desc.DepthFunc)) {
    DebugReport::Refused(debug, call, "DepthFunc is not a D3D11_COMPARISON_FUNC");
    return E_INVALIDARG;
  }
  if (!ValidFace(desc.FrontFace) || !ValidFace(desc.BackFace)) {
    DebugReport::Refused(debug, call,
                         "a stencil face's operation is not a D3D11_STENCIL_OP or its function "
                         "not a D3D11_COMPARISON_FUNC");
    return E_INVALIDARG;
  }
  return S_OK;
}

// With depth off, the function and write mask have no effect, so they are replaced by fixed
// values: LESS with writes on and GREATER with writes off both become no test, no write, ALWAYS.
// With stencil off, the faces keep their initial values for the same reason.
GpuDepthStencilState D3D11DepthStencilState::Translate(const D3D11_DEPTH_STENCIL_DESC& desc) {
  GpuDepthStencilState state{};
  state.depthTest = desc.DepthEnable ? VK_TRUE : VK_FALSE;
  state.depthWrite = desc.DepthEnable && desc.DepthWriteMask == D3D11_DEPTH_WRITE_MASK_ALL;
  state.depthCompare = desc.DepthEnable ? CompareOp(desc.DepthFunc) : VK_COMPARE_OP_ALWAYS;
  state.stencilTest = desc.StencilEnable ? VK_TRUE : VK_FALSE;
  if (desc.StencilEnable) {
    state.front = StencilFace(desc.FrontFace, desc.StencilReadMask, desc.StencilWriteMask);
    state.back = StencilFace(desc.BackFace, desc.StencilReadMask, desc.StencilWriteMask);
  }
  return state;
}

D3D11DepthStencilState::D3D11DepthStencilState(DeviceServices* device,
                                               const D3D11_DEPTH_STENCIL_DESC& desc)
    : DeviceChild(device), desc(desc), vulkan(Translate(desc)) {}

D3D11DepthStencilState::~D3D11DepthStencilState() {
  // FindOrMakeState lists objects without taking a reference, so the device has to hear of the end
  // here, or a later search could reach a destroyed object.
  Owner()->Forget(this);
}

// BOOLs are compared as truth values, so 1 and 2 are equal. The other fields count even where a
// disabled test ignores them, because the object handed back must answer GetDesc with what the
// caller described.
bool D3D11DepthStencilState::Matches(const D3D11_DEPTH_STENCIL_DESC& other) const {
  return (desc.DepthEnable != FALSE) == (other.DepthEnable != FALSE) &&
         desc.DepthWriteMask == other.DepthWriteMask && desc.DepthFunc == other.DepthFunc &&
         (desc.StencilEnable != FALSE) == (other.StencilEnable != FALSE) &&
         desc.StencilReadMask == other.StencilReadMask &&
         desc.StencilWriteMask == other.StencilWriteMask &&
         SameFace(desc.FrontFace, other.FrontFace) && SameFace(desc.BackFace, other.BackFace);
}

HRESULT STDMETHODCALLTYPE D3D11DepthStencilState::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  // The three interfaces share one pointer, so a caller comparing IUnknown pointers sees one
  // object.
  if (riid == __uuidof(IUnknown) || riid == __uuidof(ID3D11DeviceChild) ||
      riid == __uuidof(ID3D11DepthStencilState)) {
    AddRef();
    *object = static_cast<ID3D11DepthStencilState*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

void STDMETHODCALLTYPE D3D11DepthStencilState::GetDesc(D3D11_DEPTH_STENCIL_DESC* result) {
  // This is the description as it was given, including the fields Translate leaves out.
  if (result != nullptr) {
    *result = desc;
  }
}
