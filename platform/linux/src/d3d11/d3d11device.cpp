#include "d3d11device.h"

#include <algorithm>
#include <cstring>

#include "../common/faultpoints.h"
#include "../dxgi/dxgiadapter.h"
#include "../dxgi/dxgidevice.h"
#include "../vulkan/gpubuffer.h"
#include "../vulkan/gpucommands.h"
#include "../vulkan/gpudevice.h"
#include "../vulkan/gpupipelines.h"
#include "../vulkan/gpuuploadring.h"
#include "d3d11buffer.h"
#include "d3d11depthstencilstate.h"
#include "d3d11depthstencilview.h"
#include "d3d11devicecontext.h"
#include "d3d11inputlayout.h"
#include "d3d11pixelshader.h"
#include "d3d11rasterizerstate.h"
#include "d3d11rendertargetview.h"
#include "d3d11texture2d.h"
#include "d3d11vertexshader.h"
#include "devicerecord.h"

namespace {

// Direct3D hands back the object it already has for an equal description,
// so an application that makes the same state every frame makes one.
template <typename State, typename Desc, typename Interface>
HRESULT FindOrMakeState(D3D11Device* device, std::vector<State*>& states, const Desc& desc,
                        Interface** state) {
  HRESULT hr = State::Validate(device, desc);
  if (FAILED(hr)) return hr;
  if (state == nullptr) return S_FALSE;
  for (State* existing : states) {
    if (existing->Matches(desc)) {
      existing->AddRef();
      *state = existing;
      return S_OK;
    }
  }
  State* made = new State(device, desc);
  states.push_back(made);
  *state = made;
  return S_OK;
}

}  // namespace

HRESULT FromVulkan(int result) {
  switch (result) {
    case VK_SUCCESS: return S_OK;
    case VK_ERROR_OUT_OF_HOST_MEMORY:
    case VK_ERROR_OUT_OF_DEVICE_MEMORY:
    case VK_ERROR_TOO_MANY_OBJECTS: return E_OUTOFMEMORY;
    default: return E_FAIL;
  }
}

HRESULT D3D11Device::Create(UINT flags, D3D_FEATURE_LEVEL level, DxgiAdapter* adapter,
                            D3D11Device** result) {
  *result = nullptr;
  D3D11Device* device = new D3D11Device();
  device->creationFlags = flags;
  device->featureLevel = level;
  GpuDeviceOptions options;
  options.validation = (flags & D3D11_CREATE_DEVICE_DEBUG) != 0;
  options.deviceUuid = adapter != nullptr ? adapter->DeviceUuid() : nullptr;
  VkResult made = GpuDevice::Create(options, &device->gpu);
  if (made == VK_SUCCESS) {
    made = GpuCommands::Create(*device->gpu, &device->commands);
  }
  if (made == VK_SUCCESS) {
    device->ring.reset(new GpuUploadRing(*device->gpu, *device->commands));
    made = GpuPipelines::Create(*device->gpu, &device->pipelines);
  }
  if (made == VK_SUCCESS) {
    const VkDeviceSize size =
        std::min<VkDeviceSize>(D3D11_REQ_CONSTANT_BUFFER_ELEMENT_COUNT * 16,
                               device->gpu->Properties().limits.maxUniformBufferRange);
    made = GpuBuffer::Create(*device->gpu, size,
                             VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
                             true, &device->zeroBuffer);
    if (made == VK_SUCCESS) {
      std::memset(device->zeroBuffer->Mapped(), 0, size);
    }
  }
  if (made != VK_SUCCESS) {
    device->Release();
    // No Vulkan device that can do the work: the hardware is not there.
    return made == VK_ERROR_INCOMPATIBLE_DRIVER || made == VK_ERROR_INITIALIZATION_FAILED ||
                   made == VK_ERROR_EXTENSION_NOT_PRESENT || made == VK_ERROR_FORMAT_NOT_SUPPORTED
               ? DXGI_ERROR_UNSUPPORTED
               : FromVulkan(made);
  }
  device->context = new D3D11DeviceContext(device);
  device->dxgi.reset(new DxgiDevice(*device, adapter));
  *result = device;
  return S_OK;
}

D3D11Device::~D3D11Device() {
  DeviceRecord::Destroyed(this);
  // The context first: it waits for the GPU and drops what it kept alive.
  delete context;
  dxgi.reset();
  zeroBuffer.reset();
  pipelines.reset();
  ring.reset();
  commands.reset();
  gpu.reset();
}

HRESULT STDMETHODCALLTYPE D3D11Device::QueryInterface(REFIID riid, void** object) {
  if (object != nullptr && dxgi != nullptr &&
      (riid == __uuidof(IDXGIDevice) || riid == __uuidof(IDXGIObject))) {
    AddRef();
    *object = static_cast<IDXGIDevice*>(dxgi.get());
    return S_OK;
  }
  return QueryThis(riid, object);
}

void STDMETHODCALLTYPE D3D11Device::GetImmediateContext(ID3D11DeviceContext** result) {
  if (result != nullptr) {
    context->AddRef();
    *result = context;
  }
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateBuffer(const D3D11_BUFFER_DESC* desc,
                                                    const D3D11_SUBRESOURCE_DATA* initialData,
                                                    ID3D11Buffer** buffer) {
  if (buffer != nullptr) *buffer = nullptr;
  HRESULT hr = FaultPoints::Check("ID3D11Device::CreateBuffer");
  if (FAILED(hr)) return hr;
  if (desc == nullptr) return E_INVALIDARG;
  D3D11Buffer* made = nullptr;
  hr = D3D11Buffer::Create(this, *desc, initialData, buffer != nullptr ? &made : nullptr);
  if (hr == S_OK && buffer != nullptr) *buffer = made;
  return hr;
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc,
                                                       const D3D11_SUBRESOURCE_DATA* initialData,
                                                       ID3D11Texture2D** texture) {
  if (texture != nullptr) *texture = nullptr;
  HRESULT hr = FaultPoints::Check("ID3D11Device::CreateTexture2D");
  if (FAILED(hr)) return hr;
  if (desc == nullptr) return E_INVALIDARG;
  D3D11Texture2D* made = nullptr;
  hr = D3D11Texture2D::Create(this, *desc, initialData, texture != nullptr ? &made : nullptr);
  if (hr == S_OK && texture != nullptr) *texture = made;
  return hr;
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateRenderTargetView(
    ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
    ID3D11RenderTargetView** view) {
  if (view != nullptr) *view = nullptr;
  HRESULT hr = FaultPoints::Check("ID3D11Device::CreateRenderTargetView");
  if (FAILED(hr)) return hr;
  D3D11RenderTargetView* made = nullptr;
  hr = D3D11RenderTargetView::Create(this, resource, desc, view != nullptr ? &made : nullptr);
  if (hr == S_OK && view != nullptr) *view = made;
  return hr;
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateDepthStencilView(
    ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
    ID3D11DepthStencilView** view) {
  if (view != nullptr) *view = nullptr;
  HRESULT hr = FaultPoints::Check("ID3D11Device::CreateDepthStencilView");
  if (FAILED(hr)) return hr;
  D3D11DepthStencilView* made = nullptr;
  hr = D3D11DepthStencilView::Create(this, resource, desc, view != nullptr ? &made : nullptr);
  if (hr == S_OK && view != nullptr) *view = made;
  return hr;
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements,
                                                         UINT numElements, const void* bytecode,
                                                         SIZE_T bytecodeLength,
                                                         ID3D11InputLayout** layout) {
  if (layout != nullptr) *layout = nullptr;
  HRESULT hr = FaultPoints::Check("ID3D11Device::CreateInputLayout");
  if (FAILED(hr)) return hr;
  D3D11InputLayout* made = nullptr;
  hr = D3D11InputLayout::Create(this, elements, numElements, bytecode, bytecodeLength,
                                layout != nullptr ? &made : nullptr);
  if (hr == S_OK && layout != nullptr) *layout = made;
  return hr;
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateVertexShader(const void* bytecode,
                                                          SIZE_T bytecodeLength,
                                                          ID3D11ClassLinkage* classLinkage,
                                                          ID3D11VertexShader** shader) {
  if (shader != nullptr) *shader = nullptr;
  HRESULT hr = FaultPoints::Check("ID3D11Device::CreateVertexShader");
  if (FAILED(hr)) return hr;
  if (classLinkage != nullptr) return E_NOTIMPL;
  D3D11VertexShader* made = nullptr;
  hr = D3D11VertexShader::Create(this, bytecode, bytecodeLength,
                                 shader != nullptr ? &made : nullptr);
  if (hr == S_OK && shader != nullptr) *shader = made;
  return hr;
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreatePixelShader(const void* bytecode,
                                                         SIZE_T bytecodeLength,
                                                         ID3D11ClassLinkage* classLinkage,
                                                         ID3D11PixelShader** shader) {
  if (shader != nullptr) *shader = nullptr;
  HRESULT hr = FaultPoints::Check("ID3D11Device::CreatePixelShader");
  if (FAILED(hr)) return hr;
  if (classLinkage != nullptr) return E_NOTIMPL;
  D3D11PixelShader* made = nullptr;
  hr =
      D3D11PixelShader::Create(this, bytecode, bytecodeLength, shader != nullptr ? &made : nullptr);
  if (hr == S_OK && shader != nullptr) *shader = made;
  return hr;
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc,
                                                               ID3D11DepthStencilState** state) {
  if (state != nullptr) *state = nullptr;
  HRESULT hr = FaultPoints::Check("ID3D11Device::CreateDepthStencilState");
  if (FAILED(hr)) return hr;
  if (desc == nullptr) return E_INVALIDARG;
  return FindOrMakeState(this, depthStencilStates, *desc, state);
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc,
                                                             ID3D11RasterizerState** state) {
  if (state != nullptr) *state = nullptr;
  HRESULT hr = FaultPoints::Check("ID3D11Device::CreateRasterizerState");
  if (FAILED(hr)) return hr;
  if (desc == nullptr) return E_INVALIDARG;
  return FindOrMakeState(this, rasterizerStates, *desc, state);
}

HRESULT STDMETHODCALLTYPE D3D11Device::CreateDeferredContext(UINT, ID3D11DeviceContext** result) {
  if (result != nullptr) *result = nullptr;
  return E_NOTIMPL;
}

void D3D11Device::Forget(D3D11DepthStencilState* state) {
  depthStencilStates.erase(std::remove(depthStencilStates.begin(), depthStencilStates.end(), state),
                           depthStencilStates.end());
}

void D3D11Device::Forget(D3D11RasterizerState* state) {
  rasterizerStates.erase(std::remove(rasterizerStates.begin(), rasterizerStates.end(), state),
                         rasterizerStates.end());
}
