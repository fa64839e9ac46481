#include "d3d11pixelshader.h"

#include "../vulkan/gpupipelines.h"
#include "d3d11devicecontext.h"

HRESULT D3D11PixelShader::Create(D3D11Device* device, const void* bytecode, SIZE_T length,
                                 D3D11PixelShader** result) {
  SpirvModule module;
  if (bytecode == nullptr || !module.Parse(bytecode, length) ||
      module.GetStage() != SpirvModule::Stage::Fragment) {
    return E_INVALIDARG;
  }
  if (module.HasOtherResources()) {
    return E_NOTIMPL;
  }
  for (const SpirvModule::UniformBuffer& buffer : module.UniformBuffers()) {
    if (buffer.binding >= GpuUniformSlotsPerStage) {
      return E_INVALIDARG;
    }
  }
  if (result == nullptr) {
    return S_FALSE;
  }
  module.ShiftBindings(GpuFragmentUniformBase);
  std::shared_ptr<GpuShader> shader;
  VkResult made =
      GpuShader::Create(device->Gpu(), module.DeviceWords(), module.EntryPoint(), &shader);
  if (made != VK_SUCCESS) {
    return FromVulkan(made);
  }
  D3D11PixelShader* object = new D3D11PixelShader(device);
  object->module = std::move(module);
  object->shader = std::move(shader);
  *result = object;
  return S_OK;
}

D3D11PixelShader::~D3D11PixelShader() { Owner()->Context().Forget(this); }

HRESULT STDMETHODCALLTYPE D3D11PixelShader::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (riid == __uuidof(IUnknown) || riid == __uuidof(ID3D11DeviceChild) ||
      riid == __uuidof(ID3D11PixelShader)) {
    AddRef();
    *object = static_cast<ID3D11PixelShader*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}
