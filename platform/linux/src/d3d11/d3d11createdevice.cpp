/*
 * Checks the arguments of the two exported device-creation calls, makes a D3D11Device from them
 * and hands out only the references the caller asked for. Both entry points null the interface
 * results first; the plain one then runs CreateDevice under Guarded. The swap chain variant goes
 * through the plain one, so both keep the same argument rules, and then walks from the new device
 * to its adapter and factory to make the swap chain. Cheap argument checks come before any Vulkan
 * work, and their order decides which error a call with several mistakes gets.
 */
#include <d3d11.h>

#include "common/comref.h"
#include "common/debugreport.h"
#include "common/faultpoints.h"
#include "common/platformcall.h"
#include "dxgi/dxgiinterfaces.h"
#include "d3d11device.h"
#include "devicerecord.h"

namespace {

// Lists the levels instead of testing a range, so a number lying between two levels is refused
// too.
bool KnownLevel(D3D_FEATURE_LEVEL level) {
  switch (level) {
    case D3D_FEATURE_LEVEL_9_1:
    case D3D_FEATURE_LEVEL_9_2:
    case D3D_FEATURE_LEVEL_9_3:
    case D3D_FEATURE_LEVEL_10_0:
    case D3D_FEATURE_LEVEL_10_1:
    case D3D_FEATURE_LEVEL_11_0:
    case D3D_FEATURE_LEVEL_11_1:
      return true;
    default:
      return false;
  }
}

HRESULT CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, HMODULE software,
                     UINT flags, const D3D_FEATURE_LEVEL* featureLevels, UINT numFeatureLevels,
                     UINT sdkVersion, ID3D11Device** device, D3D_FEATURE_LEVEL* featureLevel,
                     ID3D11DeviceContext** immediateContext) {
  HRESULT hr = FaultPoints::Check("D3D11CreateDevice");
  if (FAILED(hr)) return hr;
  if (sdkVersion != D3D11_SDK_VERSION) return E_INVALIDARG;

  // An adapter comes with the unknown driver type, and only then.
  if ((adapter != nullptr) != (driverType == D3D_DRIVER_TYPE_UNKNOWN)) return E_INVALIDARG;
  // A software module and the software driver type go together as well. The matched pair passes
  // here and is answered E_NOTIMPL by the switch below; either one alone is E_INVALIDARG.
  if ((driverType == D3D_DRIVER_TYPE_SOFTWARE) != (software != nullptr)) return E_INVALIDARG;
  // An adapter must be one of this platform's DXGI; the other driver types
  // are not offered.
  IVulkanAdapter* ours = nullptr;
  // On success ours carries a reference, which held below gives back on every later return. It
  // stays null when no adapter was passed, and D3D11Device::Create then gets no adapter to match.
  if (adapter != nullptr &&
      FAILED(adapter->QueryInterface(__uuidof(IVulkanAdapter), reinterpret_cast<void**>(&ours)))) {
    return E_INVALIDARG;
  }
  // The device holds the adapter itself.
  ComRef<IVulkanAdapter> held(ours);
  const bool debug = (flags & D3D11_CREATE_DEVICE_DEBUG) != 0;
  const char* const call = "D3D11CreateDevice";
  switch (driverType) {
    case D3D_DRIVER_TYPE_UNKNOWN:
    case D3D_DRIVER_TYPE_HARDWARE:
    case D3D_DRIVER_TYPE_WARP:
      break;
    case D3D_DRIVER_TYPE_REFERENCE:
    case D3D_DRIVER_TYPE_NULL:
    case D3D_DRIVER_TYPE_SOFTWARE:
      DebugReport::Refused(debug, call,
                           "the reference, null and software driver types are not done here");
      return E_NOTIMPL;
    default:
      DebugReport::Refused(debug, call, "DriverType is not a D3D_DRIVER_TYPE");
      return E_INVALIDARG;
  }

  const UINT knownFlags = D3D11_CREATE_DEVICE_SINGLETHREADED | D3D11_CREATE_DEVICE_DEBUG |
                          D3D11_CREATE_DEVICE_SWITCH_TO_REF |
                          D3D11_CREATE_DEVICE_PREVENT_INTERNAL_THREADING_OPTIMIZATIONS |
                          D3D11_CREATE_DEVICE_BGRA_SUPPORT;
  // One unknown bit refuses the whole call, so a caller never gets a device that silently ignored
  // a flag.
  if ((flags & ~knownFlags) != 0) return E_INVALIDARG;

  // Highest first, because D3D11Device::Create takes the first level the hardware reaches. 11_1 is
  // left out as in Direct3D: a program gets it only by naming it.
  static const D3D_FEATURE_LEVEL defaults[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                               D3D_FEATURE_LEVEL_10_0, D3D_FEATURE_LEVEL_9_3,
                                               D3D_FEATURE_LEVEL_9_2,  D3D_FEATURE_LEVEL_9_1};
  if (featureLevels == nullptr) {
    featureLevels = defaults;
    numFeatureLevels = sizeof(defaults) / sizeof(defaults[0]);
  } else if (numFeatureLevels == 0) {
    return E_INVALIDARG;
  }
  // The whole list is checked before a device is made, so a bad last entry fails the call even
  // where the first would have been chosen.
  for (UINT i = 0; i < numFeatureLevels; ++i) {
    if (!KnownLevel(featureLevels[i])) return E_INVALIDARG;
  }

  // WARP is the CPU's device: lavapipe, where it is installed.
  const bool warp = driverType == D3D_DRIVER_TYPE_WARP;
  D3D11Device* made = nullptr;
  hr = D3D11Device::Create(flags, featureLevels, numFeatureLevels, ours, warp, &made);
  if (warp && hr == DXGI_ERROR_UNSUPPORTED) {
    DebugReport::Refused(debug, call, "no Vulkan device runs on the CPU for D3D_DRIVER_TYPE_WARP");
  }
  if (FAILED(hr)) return hr;
  // Read while made is surely alive: the Release below may destroy the device.
  const D3D_FEATURE_LEVEL chosen = made->GetFeatureLevel();
  DeviceRecord::Created(made);
  if (featureLevel != nullptr) *featureLevel = chosen;
  // The context takes its reference before made's own may be dropped below.
  if (immediateContext != nullptr) made->GetImmediateContext(immediateContext);
  if (device != nullptr) {
    *device = made;
  } else {
    // Nobody asked for the device, so the reference Create gave is dropped here rather than
    // leaked.
    made->Release();
  }
  // Asked only which level would be reached.
  return device == nullptr && immediateContext == nullptr ? S_FALSE : S_OK;
}

}  // namespace

HRESULT WINAPI D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType,
                                 HMODULE software, UINT flags,
                                 const D3D_FEATURE_LEVEL* featureLevels, UINT numFeatureLevels,
                                 UINT sdkVersion, ID3D11Device** device,
                                 D3D_FEATURE_LEVEL* featureLevel,
                                 ID3D11DeviceContext** immediateContext) {
  // Done outside the guarded body, so both results are null however that body fails. featureLevel
  // is written only once a device exists.
  if (device != nullptr) *device = nullptr;
  if (immediateContext != nullptr) *immediateContext = nullptr;
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&] {
    return CreateDevice(adapter, driverType, software, flags, featureLevels, numFeatureLevels,
                        sdkVersion, device, featureLevel, immediateContext);
  });
}

HRESULT WINAPI D3D11CreateDeviceAndSwapChain(
    IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, HMODULE software, UINT flags,
    const D3D_FEATURE_LEVEL* featureLevels, UINT numFeatureLevels, UINT sdkVersion,
    const DXGI_SWAP_CHAIN_DESC* swapChainDesc, IDXGISwapChain** swapChain, ID3D11Device** device,
    D3D_FEATURE_LEVEL* featureLevel, ID3D11DeviceContext** immediateContext) {
  if (swapChain != nullptr) *swapChain = nullptr;
  if (device != nullptr) *device = nullptr;
  if (immediateContext != nullptr) *immediateContext = nullptr;
  // Only a wanted swap chain needs a description; a description without a place for the result is
  // ignored.
  if (swapChain != nullptr && swapChainDesc == nullptr) return E_INVALIDARG;
  ID3D11Device* made = nullptr;
  ID3D11DeviceContext* madeContext = nullptr;
  // Both results are asked for whatever the caller passed, so the S_FALSE of a mere level query
  // does not arise here.
  HRESULT hr = D3D11CreateDevice(adapter, driverType, software, flags, featureLevels,
                                 numFeatureLevels, sdkVersion, &made, featureLevel, &madeContext);
  if (FAILED(hr)) return hr;
  // From here the two ComRefs own the new objects, and each early return below releases them.
  ComRef<ID3D11Device> madeDevice(made);
  ComRef<ID3D11DeviceContext> context(madeContext);
  if (swapChain != nullptr) {
    // The swap chain comes from the factory of the device's own adapter, as
    // a program would make it.
    IDXGIDevice* dxgiDevice = nullptr;
    hr = made->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgiDevice));
    if (FAILED(hr)) return hr;
    ComRef<IDXGIDevice> heldDevice(dxgiDevice);
    IDXGIAdapter* deviceAdapter = nullptr;
    hr = dxgiDevice->GetAdapter(&deviceAdapter);
    if (FAILED(hr)) return hr;
    ComRef<IDXGIAdapter> heldAdapter(deviceAdapter);
    IDXGIFactory* factory = nullptr;
    hr = deviceAdapter->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    ComRef<IDXGIFactory> heldFactory(factory);
    // CreateSwapChain takes a pointer it may write through, while the caller's description is
    // const, so it gets a copy.
    DXGI_SWAP_CHAIN_DESC desc = *swapChainDesc;
    hr = factory->CreateSwapChain(made, &desc, swapChain);
    if (FAILED(hr)) return hr;
  }
  // Handed over only after the last step that can fail. A result the caller did not want stays in
  // its ComRef and is released on return.
  if (device != nullptr) *device = madeDevice.Detach();
  if (immediateContext != nullptr) *immediateContext = context.Detach();
  return S_OK;
}
