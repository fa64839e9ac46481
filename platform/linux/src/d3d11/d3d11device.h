/*
 * Declares the device object through which an application makes buffers, textures, views, shaders,
 * states and queries, each by an override of the ID3D11Device method. The constructor and
 * destructor are private, so a device is made through the static Create and destroyed through its
 * reference count, not by a plain delete elsewhere. The creation methods are defined out of line;
 * just the two trivial queries, for the feature level and the removed reason, are answered here.
 * The immediate context is kept as a plain pointer, because its own references are passed on to
 * the device's count.
 */
#pragma once

#include <memory>

#include <d3d11.h>

#include "common/comobject.h"
#include "common/privatedata.h"
#include "vulkan/gpuresult.h"

class D3D11DeviceContext;
class D3D11DxgiDevice;
class DeviceServices;
struct IVulkanAdapter;

// The Direct3D device over one Vulkan device. Owns its services (the
// backend, the uploader, the shared states: see DeviceServices), the
// immediate context and its DXGI side (IDXGIDevice); every object it makes
// holds a reference to it, and reaches it through the services.
class D3D11Device : public PrivateData<ComObject<ID3D11Device>> {
public:
  // The device runs on adapter's physical device (null: the first usable,
  // or with cpu the first that runs on the CPU), at the first of the count
  // levels it reaches (DXGI_ERROR_UNSUPPORTED: none).
  static HRESULT Create(UINT flags, const D3D_FEATURE_LEVEL* levels, UINT count,
                        IVulkanAdapter* adapter, bool cpu, D3D11Device** device);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;

  HRESULT STDMETHODCALLTYPE CreateBuffer(const D3D11_BUFFER_DESC* desc,
                                         const D3D11_SUBRESOURCE_DATA* initialData,
                                         ID3D11Buffer** buffer) override;
  HRESULT STDMETHODCALLTYPE CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc,
                                            const D3D11_SUBRESOURCE_DATA* initialData,
                                            ID3D11Texture2D** texture) override;
  HRESULT STDMETHODCALLTYPE CreateShaderResourceView(ID3D11Resource* resource,
                                                     const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                                     ID3D11ShaderResourceView** view) override;
  HRESULT STDMETHODCALLTYPE CreateRenderTargetView(ID3D11Resource* resource,
                                                   const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                                   ID3D11RenderTargetView** view) override;
  HRESULT STDMETHODCALLTYPE CreateDepthStencilView(ID3D11Resource* resource,
                                                   const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                                   ID3D11DepthStencilView** view) override;
  HRESULT STDMETHODCALLTYPE CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements,
                                              UINT numElements, const void* bytecode,
                                              SIZE_T bytecodeLength,
                                              ID3D11InputLayout** layout) override;
  HRESULT STDMETHODCALLTYPE CreateVertexShader(const void* bytecode, SIZE_T bytecodeLength,
                                               ID3D11ClassLinkage* classLinkage,
                                               ID3D11VertexShader** shader) override;
  HRESULT STDMETHODCALLTYPE CreatePixelShader(const void* bytecode, SIZE_T bytecodeLength,
                                              ID3D11ClassLinkage* classLinkage,
                                              ID3D11PixelShader** shader) override;
  HRESULT STDMETHODCALLTYPE CreateBlendState(const D3D11_BLEND_DESC* desc,
                                             ID3D11BlendState** state) override;
  HRESULT STDMETHODCALLTYPE CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc,
                                                    ID3D11DepthStencilState** state) override;
  HRESULT STDMETHODCALLTYPE CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc,
                                                  ID3D11RasterizerState** state) override;
  HRESULT STDMETHODCALLTYPE CreateSamplerState(const D3D11_SAMPLER_DESC* desc,
                                               ID3D11SamplerState** state) override;
  HRESULT STDMETHODCALLTYPE CreateQuery(const D3D11_QUERY_DESC* desc, ID3D11Query** query) override;
  HRESULT STDMETHODCALLTYPE CreatePredicate(const D3D11_QUERY_DESC* desc,
                                            ID3D11Predicate** predicate) override;
  HRESULT STDMETHODCALLTYPE CreateDeferredContext(UINT, ID3D11DeviceContext** context) override;
  HRESULT STDMETHODCALLTYPE CheckFormatSupport(DXGI_FORMAT, UINT*) override;
  HRESULT STDMETHODCALLTYPE CheckMultisampleQualityLevels(DXGI_FORMAT, UINT, UINT*) override;
  HRESULT STDMETHODCALLTYPE CheckFeatureSupport(D3D11_FEATURE feature, void* data,
                                                UINT dataSize) override;
  D3D_FEATURE_LEVEL STDMETHODCALLTYPE GetFeatureLevel() override { return featureLevel; }
  UINT STDMETHODCALLTYPE GetCreationFlags() override;
  // Answers S_OK whatever happened before: no removed state is kept here, so a failure shows in
  // the result of the call that met it and not in a later poll of this method.
  HRESULT STDMETHODCALLTYPE GetDeviceRemovedReason() override { return S_OK; }
  void STDMETHODCALLTYPE GetImmediateContext(ID3D11DeviceContext** context) override;
  HRESULT STDMETHODCALLTYPE SetExceptionMode(UINT) override;

private:
  D3D11Device() = default;
  // Defined out of line because services and dxgi point to types that are just forward-declared in
  // this header. A unique_ptr deletes its object where the destructor is compiled, and that place
  // must see the complete types.
  ~D3D11Device() override;

  // The level GetFeatureLevel reports. It holds 11_0 until something sets it.
  D3D_FEATURE_LEVEL featureLevel = D3D_FEATURE_LEVEL_11_0;
  // Declared before dxgi, and members are destroyed in reverse order: unless the destructor resets
  // them itself, dxgi goes first and the services outlive it.
  std::unique_ptr<DeviceServices> services;
  // A plain pointer on purpose to keep in mind: the context's AddRef and Release also count on the
  // device, so a counted pointer here would make the device hold a reference to itself and never
  // reach zero. Nothing frees the context through this member by itself.
  D3D11DeviceContext* context = nullptr;
  std::unique_ptr<D3D11DxgiDevice> dxgi;
};
