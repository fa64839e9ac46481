/*
 * Turns a Direct3D rasterizer description into the Vulkan rasterizer part of a pipeline. Validate
 * comes first, since Translate takes its enumerations as valid; the constructor then translates
 * once, using the abilities FeaturesOf reads from the device. Abilities the device lacks are
 * dropped in translation and do not fail creation. Matches supports sharing one object between
 * equal descriptions.
 */
#include "d3d11rasterizerstate.h"

#include "common/debugreport.h"
#include "vulkan/gpudevice.h"

const D3D11_RASTERIZER_DESC& D3D11RasterizerState::Default() {
  // In field order: solid, back faces culled, clockwise is front, no depth bias, depth clip on,
  // and scissor, multisampling and line smoothing off.
  static const D3D11_RASTERIZER_DESC desc = {
      D3D11_FILL_SOLID, D3D11_CULL_BACK, FALSE, 0, 0.0f, 0.0f, TRUE, FALSE, FALSE, FALSE};
  return desc;
}

HRESULT D3D11RasterizerState::Validate(DeviceServices* device, const D3D11_RASTERIZER_DESC& desc) {
  const bool debug = device->Debug();
  const char* const call = "ID3D11Device::CreateRasterizerState";
  if (desc.FillMode != D3D11_FILL_SOLID && desc.FillMode != D3D11_FILL_WIREFRAME) {
    DebugReport::Refused(debug, call, "FillMode is not a D3D11_FILL_MODE");
    return E_INVALIDARG;
  }
  // The three cull modes are consecutive, so a range test covers them. Only the two enumerations
  // are checked; the numbers and BOOLs are taken as given.
  if (desc.CullMode < D3D11_CULL_NONE || desc.CullMode > D3D11_CULL_BACK) {
    DebugReport::Refused(debug, call, "CullMode is not a D3D11_CULL_MODE");
    return E_INVALIDARG;
  }
  return S_OK;
}

D3D11RasterizerState::Features D3D11RasterizerState::FeaturesOf(const DeviceServices& device) {
  Features features;
  features.nonSolidFill = device.Gpu().FillModeNonSolidSupported();
  features.depthClamp = device.Gpu().DepthClampSupported();
  features.depthBiasClamp = device.Gpu().DepthBiasClampSupported();
  features.depthBiasUnit = device.Gpu().DepthBiasUnit();
  return features;
}

GpuRasterState D3D11RasterizerState::Translate(const D3D11_RASTERIZER_DESC& desc,
                                               const Features& features) {
  GpuRasterState state{};
  // Vulkan forbids line mode without fillModeNonSolid, so wireframe is then drawn filled.
  state.polygonMode = desc.FillMode == D3D11_FILL_WIREFRAME && features.nonSolidFill
                          ? VK_POLYGON_MODE_LINE
                          : VK_POLYGON_MODE_FILL;
  switch (desc.CullMode) {
    case D3D11_CULL_FRONT:
      state.cullMode = VK_CULL_MODE_FRONT_BIT;
      break;
    case D3D11_CULL_BACK:
      state.cullMode = VK_CULL_MODE_BACK_BIT;
      break;
    default:
      state.cullMode = VK_CULL_MODE_NONE;
      break;
  }
  // Both APIs judge winding as the triangle appears in the target, so the
  // context's flipped viewport leaves the meaning of clockwise alone.
  state.frontFace =
      desc.FrontCounterClockwise ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
  // Direct3D's clip switch is the reverse of Vulkan's clamp: turning clipping off clamps depth
  // instead. Without the feature, primitives stay clipped.
  state.depthClamp = !desc.DepthClipEnable && features.depthClamp;
  // A clamp alone does not switch the bias on, as there would be nothing to clamp.
  state.depthBias = desc.DepthBias != 0 || desc.SlopeScaledDepthBias != 0.0f;
  // Direct3D's bias is an integer, scaled here to the device's unit: 100 with a unit of 0.5
  // becomes 50.
  state.depthBiasConstant = static_cast<float>(desc.DepthBias) * features.depthBiasUnit;
  state.depthBiasSlope = desc.SlopeScaledDepthBias;
  // Otherwise it stays 0, which in Vulkan means no clamp and is the one value allowed without the
  // feature.
  if (features.depthBiasClamp) {
    state.depthBiasClamp = desc.DepthBiasClamp;
  }
  state.scissorTest = desc.ScissorEnable ? VK_TRUE : VK_FALSE;
  return state;
}

D3D11RasterizerState::D3D11RasterizerState(DeviceServices* device,
                                           const D3D11_RASTERIZER_DESC& desc)
    : DeviceChild(device), desc(desc), vulkan(Translate(desc, FeaturesOf(*device))) {}

D3D11RasterizerState::~D3D11RasterizerState() {
  // The device must drop its entry before the object is gone, or a later lookup could return a
  // dead state.
  Owner()->Forget(this);
}

bool D3D11RasterizerState::Matches(const D3D11_RASTERIZER_DESC& other) const {
  // BOOLs compare by truth, so 1 and 2 are the same setting.
  auto same = [](BOOL a, BOOL b) { return (a != FALSE) == (b != FALSE); };
  return desc.FillMode == other.FillMode && desc.CullMode == other.CullMode &&
         same(desc.FrontCounterClockwise, other.FrontCounterClockwise) &&
         desc.DepthBias == other.DepthBias && desc.DepthBiasClamp == other.DepthBiasClamp &&
         desc.SlopeScaledDepthBias == other.SlopeScaledDepthBias &&
         same(desc.DepthClipEnable, other.DepthClipEnable) &&
         same(desc.ScissorEnable, other.ScissorEnable) &&
         same(desc.MultisampleEnable, other.MultisampleEnable) &&
         same(desc.AntialiasedLineEnable, other.AntialiasedLineEnable);
}

void STDMETHODCALLTYPE D3D11RasterizerState::GetDesc(D3D11_RASTERIZER_DESC* result) {
  if (result != nullptr) {
    *result = desc;
  }
}
