/*
 * Presents one Vulkan physical device as a DXGI adapter. Its descriptions come from the
 * GpuAdapterInfo given at construction, except that a virtual display replaces the name and
 * dedicated memory of adapter 0. GetDesc1 builds on GetDesc, which runs Describe, and EnumOutputs
 * makes a new DxgiOutput on each successful call.
 */
#include "dxgiadapter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <string>

#include "common/faultpoints.h"
#include "common/platformcall.h"
#include "common/platformnew.h"
#include "displaymodes.h"
#include "displayoverride.h"
#include "dxgioutput.h"

namespace {

void CopyDescription(const std::wstring& text, WCHAR (&description)[128]) {
  const std::size_t length = std::min<std::size_t>(text.size(), 128);
  std::fill(std::begin(description), std::end(description), L'\0');
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), description);
}

}  // namespace

DxgiAdapter::DxgiAdapter(IDXGIFactory* factory, UINT index, const GpuAdapterInfo& info)
    : factory(factory), index(index), info(info) {
  // Keeps the factory alive as long as the adapter; the destructor gives this reference back.
  factory->AddRef();
}

DxgiAdapter::~DxgiAdapter() {
  factory->Release();
}

HRESULT STDMETHODCALLTYPE DxgiAdapter::EnumOutputs(UINT output, IDXGIOutput** outputOut) {
  if (outputOut == nullptr) {
    return DXGI_ERROR_INVALID_CALL;
  }
  *outputOut = nullptr;
  // Counting outputs builds a vector, which can throw, so the work runs inside Guarded with
  // E_OUTOFMEMORY as its failure value.
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
    HRESULT hr = FaultPoints::Check("IDXGIAdapter::EnumOutputs");
    if (FAILED(hr)) return hr;
    // The first adapter drives every display, as a single-GPU machine does.
    if (index != 0 || output >= DisplayModes::OutputCount()) {
      // Callers count output up from 0 until they get this code, so it ends their loop; *outputOut
      // is already null.
      return DXGI_ERROR_NOT_FOUND;
    }
    *outputOut = new (OrNull) DxgiOutput(this, output);
    return *outputOut != nullptr ? S_OK : E_OUTOFMEMORY;
  });
}

HRESULT STDMETHODCALLTYPE DxgiAdapter::GetDesc(DXGI_ADAPTER_DESC* desc) {
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&] { return Describe(desc); });
}

HRESULT STDMETHODCALLTYPE DxgiAdapter::GetDesc1(DXGI_ADAPTER_DESC1* desc) {
  if (desc == nullptr) {
    return E_INVALIDARG;
  }
  // Filling a local first leaves the caller's struct untouched when GetDesc fails.
  DXGI_ADAPTER_DESC plain = {};
  HRESULT hr = GetDesc(&plain);
  if (FAILED(hr)) return hr;
  *desc = DXGI_ADAPTER_DESC1{};
  static_assert(offsetof(DXGI_ADAPTER_DESC1, Flags) == sizeof(DXGI_ADAPTER_DESC),
                "the first description starts the second");
  // The copy relies on the layout asserted above and covers everything before Flags, which is set
  // separately below.
  std::memcpy(desc, &plain, sizeof(plain));
  // A device that runs on the CPU (lavapipe) is what Windows calls a
  // software adapter.
  VkPhysicalDeviceProperties properties = {};
  vkGetPhysicalDeviceProperties(info.physicalDevice, &properties);
  desc->Flags = properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU ? DXGI_ADAPTER_FLAG_SOFTWARE
                                                                     : DXGI_ADAPTER_FLAG_NONE;
  return S_OK;
}

HRESULT DxgiAdapter::Describe(DXGI_ADAPTER_DESC* desc) {
  HRESULT hr = FaultPoints::Check("IDXGIAdapter::GetDesc");
  if (FAILED(hr)) return hr;
  if (desc == nullptr) {
    return E_INVALIDARG;
  }
  *desc = DXGI_ADAPTER_DESC{};
  DisplayOverride::Display virtualDisplay;
  // Only the name and dedicated memory differ between the branches; the ids, shared memory and
  // LUID below come from info in both.
  if (index == 0 && DisplayOverride::Current(&virtualDisplay)) {
    CopyDescription(virtualDisplay.adapterDescription, desc->Description);
    desc->DedicatedVideoMemory = virtualDisplay.dedicatedVideoMemory;
  } else {
    // Vulkan's device names are ASCII (UTF-8 at most): widened byte by byte
    // would garble anything else, so that is decoded properly.
    std::wstring name;
    std::mbstate_t state{};
    const char* source = info.name.c_str();
    wchar_t wide = 0;
    std::size_t left = info.name.size();
    while (left > 0) {
      std::size_t used = std::mbrtowc(&wide, source, left, &state);
      // mbrtowc reports an invalid or incomplete sequence as (size_t)-1 or -2, both larger than
      // left, and a null character as 0. Each of these consumes one byte, so the loop always ends:
      // a stray 0xFF becomes U+00FF.
      if (used == 0 || used > left) {
        // Not valid in the current locale: keep the byte as it is.
        wide = static_cast<unsigned char>(*source);
        used = 1;
        // A failed conversion leaves the state unspecified or partway through a character, so the
        // next byte starts from a fresh one.
        state = std::mbstate_t{};
      }
      name.push_back(wide);
      source += used;
      left -= used;
    }
    CopyDescription(name, desc->Description);
    desc->DedicatedVideoMemory = static_cast<SIZE_T>(info.dedicatedMemory);
  }
  desc->VendorId = info.vendorId;
  desc->DeviceId = info.deviceId;
  desc->SharedSystemMemory = static_cast<SIZE_T>(info.sharedMemory);
  // Without a Vulkan LUID the number is index + 1, so adapter 0 gets 1 and no adapter is left with
  // an all-zero LUID.
  if (info.luidValid) {
    std::memcpy(&desc->AdapterLuid, info.luid, sizeof(desc->AdapterLuid));
  } else {
    // Unique within the process is what a LUID promises.
    desc->AdapterLuid.LowPart = index + 1;
  }
  return S_OK;
}
