/*
 * Makes the Direct3D 11 device and, through it, its child objects, and answers what the device
 * supports. Create builds the parts in order of need: the shared services with the Vulkan device,
 * the immediate context, then the DXGI side. Nearly all creation methods go through CreateChild,
 * which nulls the result, runs the fault point and hands the work to a lambda; a null result
 * pointer turns the call into a validation that answers S_FALSE. Depth-stencil, blend and
 * rasterizer states also pass through FindOrMakeState, which shares one object among equal
 * descriptions. Refusals carry a reason for debug devices.
 */
#include "d3d11device.h"

#include <cstring>
#include <vector>

#include "common/comref.h"
#include "common/debugreport.h"
#include "common/faultpoints.h"
#include "common/platformcall.h"
#include "common/platformnew.h"
#include "vulkan/gpudevice.h"
#include "d3d11blendstate.h"
#include "d3d11buffer.h"
#include "d3d11depthstencilstate.h"
#include "d3d11depthstencilview.h"
#include "d3d11devicecontext.h"
#include "d3d11dxgidevice.h"
#include "d3d11inputlayout.h"
#include "d3d11pixelshader.h"
#include "d3d11query.h"
#include "d3d11rasterizerstate.h"
#include "d3d11rendertargetview.h"
#include "d3d11samplerstate.h"
#include "d3d11shaderresourceview.h"
#include "d3d11texture2d.h"
#include "d3d11vertexshader.h"
#include "devicerecord.h"
#include "formatsupport.h"
#include "deviceservices.h"

namespace {

// Direct3D hands back the object it already has for an equal description,
// so an application that makes the same state every frame makes one.
template <typename State, typename Desc>
HRESULT FindOrMakeState(DeviceServices* device, std::vector<State*>& states, const Desc& desc,
                        State** state) {
  // Validation comes before the null test, so S_FALSE tells the caller that the description is
  // good. It also has to precede the constructor, which translates without checking.
  HRESULT hr = State::Validate(device, desc);
  if (FAILED(hr)) return hr;
  if (state == nullptr) return S_FALSE;
  // A linear search over the states of this kind. A second call with an equal description ends
  // here with the same pointer and one more reference.
  for (State* existing : states) {
    if (existing->Matches(desc)) {
      existing->AddRef();
      *state = existing;
      return S_OK;
    }
  }
  // Room first: a state that is made is listed.
  states.reserve(states.size() + 1);
  // OrNull makes a failed allocation a null instead of an exception. With the room reserved above,
  // push_back cannot throw, so a made state is never lost between the two steps.
  State* made = new (OrNull) State(device, desc);
  if (made == nullptr) return E_OUTOFMEMORY;
  // The list takes no reference, so it does not keep a state alive; the state tells the device
  // when it is destroyed.
  states.push_back(made);
  *state = made;
  return S_OK;
}

// The shape every Create* shares, as one platform call: the result nulled,
// the fault point, then make, which validates and, given no place for the
// result, only validates (S_FALSE). make says which rule a description
// breaks; running out of memory or Vulkan failing is said here.
template <typename Made, typename Interface, typename Make>
HRESULT CreateChild(const DeviceServices& device, const char* operation, Interface** result,
                    Make&& make) {
  // Outside the guarded part, so the caller finds null after any failure.
  if (result != nullptr) *result = nullptr;
  const HRESULT hr = Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
    HRESULT checked = FaultPoints::Check(operation);
    if (FAILED(checked)) return checked;
    Made* made = nullptr;
    // make gets the address of a local, not the caller's pointer, and a null when the caller wants
    // no object. That null is how the lambdas learn that they should only validate.
    checked = make(result != nullptr ? &made : nullptr);
    // Only S_OK publishes an object. S_FALSE and failures leave the null written above.
    if (checked == S_OK && result != nullptr) *result = made;
    return checked;
  });
  // These two results can come from deep inside make, where no rule was broken and so nothing was
  // said. Other failures were explained where they were found, and a second message would repeat
  // them.
  if (hr == E_OUTOFMEMORY) {
    DebugReport::Refused(device.Debug(), operation, "out of memory");
  } else if (hr == E_FAIL) {
    DebugReport::Refused(device.Debug(), operation, "the Vulkan device failed");
  }
  return hr;
}

// Says why on a debug device, and answers hr.
HRESULT Refuse(const DeviceServices& device, const char* call, HRESULT hr, const char* rule) {
  DebugReport::Refused(device.Debug(), call, rule);
  return hr;
}

// 11_0 is what every device the platform runs on reaches (dynamic
// rendering, push descriptors, Vulkan 1.1); 11_1 adds logic operations and
// stores from every stage.
D3D_FEATURE_LEVEL HighestLevel(const GpuDevice& gpu) {
  // All three features are needed: a GPU with logicOp and fragment stores but no vertex stores
  // stays at 11_0.
  const VkPhysicalDeviceFeatures& features = gpu.SupportedFeatures();
  return features.logicOp && features.vertexPipelineStoresAndAtomics &&
                 features.fragmentStoresAndAtomics
             ? D3D_FEATURE_LEVEL_11_1
             : D3D_FEATURE_LEVEL_11_0;
}

// A call outside what the platform does.
HRESULT NotDone(const DeviceServices& device, const char* call) {
  return Refuse(device, call, E_NOTIMPL, "not done here");
}

}  // namespace

HRESULT D3D11Device::Create(UINT flags, const D3D_FEATURE_LEVEL* levels, UINT count,
                            IVulkanAdapter* adapter, bool cpu, D3D11Device** result) {
  *result = nullptr;
  // The ComRef owns the half-made device, so each early return below destroys it. The destructor
  // must therefore cope with a context, DXGI part or services that were never made.
  ComRef<D3D11Device> device(new (OrNull) D3D11Device());
  if (!device) return E_OUTOFMEMORY;
  GpuDeviceOptions options;
  options.validation = (flags & D3D11_CREATE_DEVICE_DEBUG) != 0;
  // The UUID names the Vulkan device behind the caller's adapter; without an adapter there is none
  // to match.
  options.deviceUuid = adapter != nullptr ? adapter->DeviceUuid() : nullptr;
  options.cpu = cpu;
  // First of the parts, because the level check, the context and the DXGI device below all need
  // it.
  const VkResult made = DeviceServices::Create(device.Get(), flags, options, &device->services);
  if (made != VK_SUCCESS) {
    // No Vulkan device that can do the work: the hardware is not there.
    return made == VK_ERROR_INCOMPATIBLE_DRIVER || made == VK_ERROR_INITIALIZATION_FAILED ||
                   made == VK_ERROR_EXTENSION_NOT_PRESENT || made == VK_ERROR_FORMAT_NOT_SUPPORTED
               ? DXGI_ERROR_UNSUPPORTED
               : FromVulkan(made);
  }
  // The first level asked for that the Vulkan device reaches.
  const D3D_FEATURE_LEVEL highest = HighestLevel(device->services->Gpu());
  // The caller's order decides, not the highest level. On a GPU that reaches 11_0, the list 11_1,
  // 11_0 gives 11_0, the list 10_0, 11_0 gives 10_0, and 11_1 alone is unsupported. The plain
  // comparison works because the enumeration's values rise with the level.
  bool found = false;
  for (UINT i = 0; i < count && !found; ++i) {
    if (levels[i] <= highest) {
      device->featureLevel = levels[i];
      found = true;
    }
  }
  if (!found) return DXGI_ERROR_UNSUPPORTED;
  device->context = new (OrNull) D3D11DeviceContext(device->services.get());
  if (device->context == nullptr) return E_OUTOFMEMORY;
  device->dxgi.reset(new (OrNull) D3D11DxgiDevice(*device->services, *device->context, adapter));
  if (device->dxgi == nullptr) return E_OUTOFMEMORY;
  *result = device.Detach();
  return S_OK;
}

D3D11Device::~D3D11Device() {
  DeviceRecord::Destroyed(this);
  // The context first: it waits for the GPU and drops what it kept alive.
  delete context;
  dxgi.reset();
  // Last, because the context and the DXGI device were both built on it.
  services.reset();
}

UINT STDMETHODCALLTYPE D3D11Device::GetCreationFlags() {
  return services->GetCreationFlags();
}

HRESULT STDMETHODCALLTYPE D3D11Device::QueryInterface(REFIID riid, void** object) {
  // The DXGI interfaces live on a separate object that the device owns, so the reference is
  // counted on the device, which keeps that object alive. Everything else, IUnknown and a null
  // object included, goes to QueryThis. The dxgi test covers a device whose creation has not got
  // that far.
  if (object != nullptr && dxgi != nullptr &&
      (riid == __uuidof(IDXGIDevice) || riid == __uuidof(IDXGIObject) ||
       riid == __uuidof(ISwapChainDevice))) {
    AddRef();
    *object = static_cast<ISwapChainDevice*>(dxgi.get());
    return S_OK;
  }
  return QueryThis(riid, object);
}

void STDMETHODCALLTYPE D3D11Device::GetImmediateContext(ID3D11DeviceContext** result) {
  if (result != nullptr) {
    // The caller gets a reference of its own and must release it; each call adds one to the same
    // context.
    context->AddRef();
    *result = context;
  }
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateBuffer(const D3D11_BUFFER_DESC* desc,
                                                    const D3D11_SUBRESOURCE_DATA* initialData,
                                                    ID3D11Buffer** buffer) {
  const char* const call = "ID3D11Device::CreateBuffer";
  return CreateChild<D3D11Buffer>(*services, call, buffer, [&](D3D11Buffer** made) {
    // The null test stands here because Create takes the description by reference.
    return desc != nullptr ? D3D11Buffer::Create(services.get(), *desc, initialData, made)
                           : Refuse(*services, call, E_INVALIDARG, "pDesc is null");
  });
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc,
                                                       const D3D11_SUBRESOURCE_DATA* initialData,
                                                       ID3D11Texture2D** texture) {
  const char* const call = "ID3D11Device::CreateTexture2D";
  // As with buffers, a null texture pointer reaches Create as a null made, and no object is handed
  // out.
  return CreateChild<D3D11Texture2D>(*services, call, texture, [&](D3D11Texture2D** made) {
    return desc != nullptr ? D3D11Texture2D::Create(services.get(), *desc, initialData, made)
                           : Refuse(*services, call, E_INVALIDARG, "pDesc is null");
  });
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateRenderTargetView(
    ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
    ID3D11RenderTargetView** view) {
  // There is no null test for desc: Direct3D allows a null one, meaning a view in the resource's
  // own format, so it goes on to Create as it is.
  return CreateChild<D3D11RenderTargetView>(
      *services, "ID3D11Device::CreateRenderTargetView", view, [&](D3D11RenderTargetView** made) {
        return D3D11RenderTargetView::Create(services.get(), resource, desc, made);
      });
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateDepthStencilView(
    ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
    ID3D11DepthStencilView** view) {
  // A null desc is passed on here too, for the same reason as with render target views.
  return CreateChild<D3D11DepthStencilView>(
      *services, "ID3D11Device::CreateDepthStencilView", view, [&](D3D11DepthStencilView** made) {
        return D3D11DepthStencilView::Create(services.get(), resource, desc, made);
      });
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements,
                                                         UINT numElements, const void* bytecode,
                                                         SIZE_T bytecodeLength,
                                                         ID3D11InputLayout** layout) {
  // The bytecode is that of a shader whose input signature the elements have to fit; Direct3D does
  // not need the shader object itself for this.
  return CreateChild<D3D11InputLayout>(
      *services, "ID3D11Device::CreateInputLayout", layout, [&](D3D11InputLayout** made) {
        return D3D11InputLayout::Create(services.get(), elements, numElements, bytecode,
                                        bytecodeLength, made);
      });
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateVertexShader(const void* bytecode,
                                                          SIZE_T bytecodeLength,
                                                          ID3D11ClassLinkage* classLinkage,
                                                          ID3D11VertexShader** shader) {
  const char* const call = "ID3D11Device::CreateVertexShader";
  return CreateChild<D3D11VertexShader>(*services, call, shader, [&](D3D11VertexShader** made) {
    // Class linkage is refused before the bytecode is looked at, so a call wrong in both ways
    // answers E_NOTIMPL.
    return classLinkage == nullptr
               ? D3D11VertexShader::Create(services.get(), bytecode, bytecodeLength, made)
               : Refuse(*services, call, E_NOTIMPL, "class linkage is not done here");
  });
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreatePixelShader(const void* bytecode,
                                                         SIZE_T bytecodeLength,
                                                         ID3D11ClassLinkage* classLinkage,
                                                         ID3D11PixelShader** shader) {
  const char* const call = "ID3D11Device::CreatePixelShader";
  return CreateChild<D3D11PixelShader>(*services, call, shader, [&](D3D11PixelShader** made) {
    // The same order of checks as for vertex shaders.
    return classLinkage == nullptr
               ? D3D11PixelShader::Create(services.get(), bytecode, bytecodeLength, made)
               : Refuse(*services, call, E_NOTIMPL, "class linkage is not done here");
  });
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc,
                                                               ID3D11DepthStencilState** state) {
  const char* const call = "ID3D11Device::CreateDepthStencilState";
  return CreateChild<D3D11DepthStencilState>(
      *services, call, state, [&](D3D11DepthStencilState** made) {
        return desc != nullptr
                   ? FindOrMakeState(services.get(), services->DepthStencilStates(), *desc, made)
                   : Refuse(*services, call, E_INVALIDARG, "pDepthStencilDesc is null");
      });
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateShaderResourceView(
    ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
    ID3D11ShaderResourceView** view) {
  // Like the other views, this one leaves both the resource and a possibly null desc to Create.
  return CreateChild<D3D11ShaderResourceView>(*services, "ID3D11Device::CreateShaderResourceView",
                                              view, [&](D3D11ShaderResourceView** made) {
                                                return D3D11ShaderResourceView::Create(
                                                    services.get(), resource, desc, made);
                                              });
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateSamplerState(const D3D11_SAMPLER_DESC* desc,
                                                          ID3D11SamplerState** state) {
  const char* const call = "ID3D11Device::CreateSamplerState";
  return CreateChild<D3D11SamplerState>(*services, call, state, [&](D3D11SamplerState** made) {
    // Samplers do not go through FindOrMakeState; their own Create gets the description directly.
    return desc != nullptr ? D3D11SamplerState::Create(services.get(), *desc, made)
                           : Refuse(*services, call, E_INVALIDARG, "pSamplerDesc is null");
  });
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateBlendState(const D3D11_BLEND_DESC* desc,
                                                        ID3D11BlendState** state) {
  const char* const call = "ID3D11Device::CreateBlendState";
  return CreateChild<D3D11BlendState>(*services, call, state, [&](D3D11BlendState** made) {
    // An equal blend description gives back the existing object, so two calls may return the same
    // pointer and each result needs its own Release.
    return desc != nullptr ? FindOrMakeState(services.get(), services->BlendStates(), *desc, made)
                           : Refuse(*services, call, E_INVALIDARG, "pBlendStateDesc is null");
  });
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc,
                                                             ID3D11RasterizerState** state) {
  const char* const call = "ID3D11Device::CreateRasterizerState";
  return CreateChild<D3D11RasterizerState>(
      *services, call, state, [&](D3D11RasterizerState** made) {
        // The search compares with the state's own Matches, which settles what counts as an equal
        // description.
        return desc != nullptr
                   ? FindOrMakeState(services.get(), services->RasterizerStates(), *desc, made)
                   : Refuse(*services, call, E_INVALIDARG, "pRasterizerDesc is null");
      });
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateQuery(const D3D11_QUERY_DESC* desc,
                                                   ID3D11Query** query) {
  const char* const call = "ID3D11Device::CreateQuery";
  return CreateChild<D3D11Query>(*services, call, query, [&](D3D11Query** made) {
    if (desc == nullptr) return Refuse(*services, call, E_INVALIDARG, "pQueryDesc is null");
    const HRESULT hr = D3D11Query::Validate(services.get(), call, *desc, false);
    // Create is reached only with a valid description and a place for the result. A valid
    // description without one answers S_FALSE, as the other creation methods do.
    if (FAILED(hr) || made == nullptr) return FAILED(hr) ? hr : S_FALSE;
    return D3D11Query::Create(services.get(), *desc, made);
  });
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreatePredicate(const D3D11_QUERY_DESC* desc,
                                                       ID3D11Predicate** predicate) {
  const char* const call = "ID3D11Device::CreatePredicate";
  // Queries and predicates are the same class, as ID3D11Predicate derives from ID3D11Query. The
  // true passed to Validate is what marks the description as one for a predicate.
  return CreateChild<D3D11Query>(*services, call, predicate, [&](D3D11Query** made) {
    if (desc == nullptr) return Refuse(*services, call, E_INVALIDARG, "pPredicateDesc is null");
    const HRESULT hr = D3D11Query::Validate(services.get(), call, *desc, true);
    if (FAILED(hr) || made == nullptr) return FAILED(hr) ? hr : S_FALSE;
    return D3D11Query::Create(services.get(), *desc, made);
  });
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateDeferredContext(UINT, ID3D11DeviceContext** result) {
  // This call does not go through CreateChild, so it nulls the result itself.
  if (result != nullptr) *result = nullptr;
  return Refuse(*services, "ID3D11Device::CreateDeferredContext", E_NOTIMPL,
                "deferred contexts are not done here");
}

HRESULT STDMETHODCALLTYPE D3D11Device::CheckFormatSupport(DXGI_FORMAT format, UINT* support) {
  const char* const call = "ID3D11Device::CheckFormatSupport";
  // On E_FAIL the support bits have still been written, as zero, so only a null pointer leaves the
  // caller without an answer.
  if (support == nullptr) return Refuse(*services, call, E_INVALIDARG, "pFormatSupport is null");
  *support = FormatSupport(services->Gpu(), format);
  // Documented: a format the device cannot use at all fails.
  return *support != 0 ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE D3D11Device::CheckFeatureSupport(D3D11_FEATURE feature, void* data,
                                                           UINT dataSize) {
  const char* const call = "ID3D11Device::CheckFeatureSupport";
  // Each query fills the structure of its feature, and that size only.
  auto answer = [&](const auto& value) {
    // The size must match exactly, not just be large enough: D3D11_FEATURE_DATA_DOUBLES holds one
    // BOOL, so 4 passes and 8 is refused. Nothing is written on a refusal.
    if (data == nullptr || dataSize != sizeof(value)) {
      return Refuse(*services, call, E_INVALIDARG,
                    "FeatureSupportDataSize is not the size of the feature's structure");
    }
    // Copied as bytes, so the caller's memory need not be aligned for the structure.
    std::memcpy(data, &value, sizeof(value));
    return S_OK;
  };
  // Read as a number: a value outside the enumeration is no feature.
  UINT asked = 0;
  std::memcpy(&asked, &feature, sizeof(asked));
  switch (asked) {
    case D3D11_FEATURE_THREADING:
      // No deferred contexts, and creation is not promised to be concurrent.
      return answer(D3D11_FEATURE_DATA_THREADING{FALSE, FALSE});
    case D3D11_FEATURE_DOUBLES:
      return answer(D3D11_FEATURE_DATA_DOUBLES{
          services->Gpu().SupportedFeatures().shaderFloat64 ? TRUE : FALSE});
    case D3D11_FEATURE_FORMAT_SUPPORT: {
      D3D11_FEATURE_DATA_FORMAT_SUPPORT format{};
      // This structure is input as well as output, so its size has to be checked before InFormat
      // is read from it. With a bad size, answer serves only to report the refusal.
      if (data == nullptr || dataSize != sizeof(format)) return answer(format);
      std::memcpy(&format, data, sizeof(format));
      format.OutFormatSupport = FormatSupport(services->Gpu(), format.InFormat);
      HRESULT hr = answer(format);
      // An unusable format fails as in CheckFormatSupport, but the structure has already been
      // filled with zero support.
      return SUCCEEDED(hr) && format.OutFormatSupport == 0 ? E_FAIL : hr;
    }
    case D3D11_FEATURE_D3D10_X_HARDWARE_OPTIONS:
      // No compute shaders here.
      return answer(D3D11_FEATURE_DATA_D3D10_X_HARDWARE_OPTIONS{FALSE});
    case D3D11_FEATURE_D3D11_OPTIONS: {
      // Left zeroed, so each optional feature in the structure is reported as absent, whatever
      // level the device was made with.
      D3D11_FEATURE_DATA_D3D11_OPTIONS options{};
      return answer(options);
    }
    // These are real features without an answer here, so they give E_NOTIMPL; a number that is no
    // feature gives E_INVALIDARG below.
    case D3D11_FEATURE_FORMAT_SUPPORT2:
    case D3D11_FEATURE_ARCHITECTURE_INFO:
    case D3D11_FEATURE_D3D9_OPTIONS:
    case D3D11_FEATURE_SHADER_MIN_PRECISION_SUPPORT:
    case D3D11_FEATURE_D3D9_SHADOW_SUPPORT:
      return NotDone(*services, call);
    default:
      return Refuse(*services, call, E_INVALIDARG, "Feature is not a D3D11_FEATURE");
  }
}

HRESULT STDMETHODCALLTYPE D3D11Device::CheckMultisampleQualityLevels(DXGI_FORMAT format,
                                                                     UINT sampleCount,
                                                                     UINT* levels) {
  const char* const call = "ID3D11Device::CheckMultisampleQualityLevels";
  if (levels == nullptr) {
    return Refuse(*services, call, E_INVALIDARG, "pNumQualityLevels is null");
  }
  *levels = 0;
  // The zero written above stands when this fails. A count of 33 ends here with E_FAIL, while 3 is
  // in range and goes on to the lookup, which decides by format and count.
  if (sampleCount == 0 || sampleCount > D3D11_MAX_MULTISAMPLE_SAMPLE_COUNT) {
    return Refuse(*services, call, E_FAIL, "SampleCount is 0 or more than 32");
  }
  // A format or count the device cannot render answers no levels.
  *levels = MultisampleQualityLevels(services->Gpu(), format, sampleCount);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE D3D11Device::SetExceptionMode(UINT) {
  return NotDone(*services, "ID3D11Device::SetExceptionMode");
}
