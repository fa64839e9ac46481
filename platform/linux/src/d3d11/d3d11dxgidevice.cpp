/*
 * Gives a Direct3D device its DXGI face and hands swap chains what they need of that device.
 * Identity and reference counts go to the owner's device object, recording and submission to the
 * immediate context, and object lifetimes to the owner's command stream. The one thing held here
 * is the adapter, given at construction or searched for by GetAdapter the first time it is wanted,
 * then kept until destruction. Calls that are not done report a rule through Refuse and answer
 * E_NOTIMPL.
 */
#include "d3d11dxgidevice.h"

#include <cstring>

#include "common/debugreport.h"
#include "vulkan/gpucommands.h"
#include "vulkan/gpudevice.h"
#include "d3d11devicecontext.h"
#include "d3d11texture2d.h"
#include "deviceservices.h"
#include "resourcecast.h"

D3D11DxgiDevice::D3D11DxgiDevice(DeviceServices& owner, D3D11DeviceContext& context,
                                 IVulkanAdapter* adapter)
    : owner(owner), context(context), adapter(adapter) {
  // Takes a reference of its own, which the destructor gives back. A null adapter stays null until
  // FindAdapter fills it.
  if (adapter != nullptr) {
    adapter->AddRef();
  }
}

// The reference dropped here is either the constructor's or the one FindAdapter kept from
// QueryInterface; both count as one.
D3D11DxgiDevice::~D3D11DxgiDevice() {
  if (adapter != nullptr) {
    adapter->Release();
  }
}

// COM wants one identity for an object however it is reached, so the device answers for every
// interface, its DXGI ones included.
HRESULT STDMETHODCALLTYPE D3D11DxgiDevice::QueryInterface(REFIID riid, void** object) {
  return owner.Device()->QueryInterface(riid, object);
}

ULONG STDMETHODCALLTYPE D3D11DxgiDevice::AddRef() {
  return owner.Device()->AddRef();
}

// There is no count here to reach zero: the last Release ends the device, not this object by
// itself.
ULONG STDMETHODCALLTYPE D3D11DxgiDevice::Release() {
  return owner.Device()->Release();
}

HRESULT D3D11DxgiDevice::Refuse(const char* call, HRESULT hr, const char* rule) const {
  DebugReport::Refused(owner.Debug(), call, rule);
  return hr;
}

HRESULT STDMETHODCALLTYPE D3D11DxgiDevice::SetPrivateData(REFGUID, UINT, const void*) {
  return Refuse("IDXGIDevice::SetPrivateData", E_NOTIMPL, "not done here");
}

HRESULT STDMETHODCALLTYPE D3D11DxgiDevice::SetPrivateDataInterface(REFGUID, const IUnknown*) {
  return Refuse("IDXGIDevice::SetPrivateDataInterface", E_NOTIMPL, "not done here");
}

HRESULT STDMETHODCALLTYPE D3D11DxgiDevice::GetPrivateData(REFGUID, UINT*, void*) {
  return Refuse("IDXGIDevice::GetPrivateData", E_NOTIMPL, "not done here");
}

HRESULT STDMETHODCALLTYPE D3D11DxgiDevice::CreateSurface(const DXGI_SURFACE_DESC*, UINT, DXGI_USAGE,
                                                         const DXGI_SHARED_RESOURCE*,
                                                         IDXGISurface** surface) {
  // Cleared before refusing, so a caller that ignores the result does not use a stale pointer.
  if (surface != nullptr) *surface = nullptr;
  return Refuse("IDXGIDevice::CreateSurface", E_NOTIMPL, "not done here");
}

HRESULT STDMETHODCALLTYPE D3D11DxgiDevice::QueryResourceResidency(IUnknown* const*, DXGI_RESIDENCY*,
                                                                  UINT) {
  return Refuse("IDXGIDevice::QueryResourceResidency", E_NOTIMPL, "not done here");
}

HRESULT STDMETHODCALLTYPE D3D11DxgiDevice::SetGPUThreadPriority(INT) {
  return Refuse("IDXGIDevice::SetGPUThreadPriority", E_NOTIMPL, "not done here");
}

HRESULT STDMETHODCALLTYPE D3D11DxgiDevice::GetGPUThreadPriority(INT*) {
  return Refuse("IDXGIDevice::GetGPUThreadPriority", E_NOTIMPL, "not done here");
}

// The parent is the adapter, asked for the interface the caller wants. GetAdapter's reference is
// dropped once the query has taken its own, so a failed query leaves nothing held.
HRESULT STDMETHODCALLTYPE D3D11DxgiDevice::GetParent(REFIID riid, void** parent) {
  if (parent == nullptr) {
    return Refuse("IDXGIDevice::GetParent", E_INVALIDARG, "ppParent is null");
  }
  *parent = nullptr;
  IDXGIAdapter* found = nullptr;
  HRESULT hr = GetAdapter(&found);
  // GetAdapter has already reported its rule, so the result is passed on without a second report.
  if (FAILED(hr)) return hr;
  hr = found->QueryInterface(riid, parent);
  found->Release();
  return hr;
}

HRESULT STDMETHODCALLTYPE D3D11DxgiDevice::GetAdapter(IDXGIAdapter** result) {
  const char* const call = "IDXGIDevice::GetAdapter";
  if (result == nullptr) {
    return Refuse(call, DXGI_ERROR_INVALID_CALL, "ppAdapter is null");
  }
  *result = nullptr;
  // A failed search leaves adapter null, so the next call searches again; a successful one is not
  // repeated.
  if (adapter == nullptr) {
    HRESULT hr = FindAdapter();
    if (FAILED(hr)) return Refuse(call, hr, "no adapter of the device's physical device is found");
  }
  // This reference is the caller's, apart from the one kept in the member.
  adapter->AddRef();
  *result = adapter;
  return S_OK;
}

HRESULT D3D11DxgiDevice::FindAdapter() {
  // Made without an adapter: the one of its physical device, from a
  // factory of its own (as Direct3D makes one for such a device).
  IDXGIFactory* factory = nullptr;
  HRESULT hr = CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  IDXGIAdapter* candidate = nullptr;
  // The member is tested before EnumAdapters runs, so a match stops the loop without fetching
  // another candidate that nobody would release.
  for (UINT i = 0; adapter == nullptr && factory->EnumAdapters(i, &candidate) == S_OK; ++i) {
    IVulkanAdapter* vulkan = nullptr;
    if (SUCCEEDED(candidate->QueryInterface(__uuidof(IVulkanAdapter),
                                            reinterpret_cast<void**>(&vulkan)))) {
      // The UUID names the physical device itself, while Vulkan handles for the same one can
      // differ between instances.
      if (std::memcmp(vulkan->DeviceUuid(), owner.Gpu().Uuid(), VK_UUID_SIZE) == 0) {
        // The reference from QueryInterface passes to the member, so this branch does not release
        // it.
        adapter = vulkan;
      } else {
        vulkan->Release();
      }
    }
    // Dropped on a match too: the kept interface holds its own reference.
    candidate->Release();
  }
  factory->Release();
  return adapter != nullptr ? S_OK : DXGI_ERROR_NOT_FOUND;
}

GpuDevice& STDMETHODCALLTYPE D3D11DxgiDevice::Gpu() {
  return owner.Gpu();
}

bool STDMETHODCALLTYPE D3D11DxgiDevice::Debug() {
  return owner.Debug();
}

// Both results are cleared first, so they are empty on failure. On success the caller owns the
// texture's reference and a share of its image.
HRESULT STDMETHODCALLTYPE D3D11DxgiDevice::CreateSwapChainImage(const D3D11_TEXTURE2D_DESC& desc,
                                                                ID3D11Texture2D** texture,
                                                                std::shared_ptr<GpuImage>* image) {
  *texture = nullptr;
  image->reset();
  D3D11Texture2D* made = nullptr;
  HRESULT hr = D3D11Texture2D::Create(&owner, desc, nullptr, &made);
  if (FAILED(hr)) return hr;
  *image = made->Image();
  *texture = made;
  return S_OK;
}

VkCommandBuffer STDMETHODCALLTYPE D3D11DxgiDevice::Recorder() {
  return context.Recorder();
}

void STDMETHODCALLTYPE D3D11DxgiDevice::Keep(std::shared_ptr<void> object) {
  owner.Commands().Keep(std::move(object));
}

VkResult STDMETHODCALLTYPE D3D11DxgiDevice::Submit(const GpuSubmitSync* sync) {
  return context.Submit(sync);
}

[[gnu::hot]] VkResult STDMETHODCALLTYPE D3D11DxgiDevice::Finish() {
  return context.Finish();
}

// Copies source to staging, waits for the GPU, then maps staging for reading. The mapping is still
// open on return, so the caller has to unmap it when done.
HRESULT STDMETHODCALLTYPE D3D11DxgiDevice::ReadBack(ID3D11Texture2D* source,
                                                    ID3D11Texture2D* staging,
                                                    D3D11_MAPPED_SUBRESOURCE* mapped) {
  // Both were made by this device's CreateSwapChainImage.
  D3D11Texture2D* from = AsTexture2D(source);
  D3D11Texture2D* to = AsTexture2D(staging);
  VkCommandBuffer commands = Recorder();
  if (commands == VK_NULL_HANDLE) {
    return E_OUTOFMEMORY;
  }
  from->CopyTo(*to, commands);
  // Finish submits the copy and waits for it; mapping any earlier could show bytes from before the
  // copy.
  HRESULT hr = FromVulkan(Finish());
  if (FAILED(hr)) return hr;
  return to->Map(0, D3D11_MAP_READ, mapped);
}
