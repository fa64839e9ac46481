#include "d3d11vertexshader.h"

#include "../vulkan/gpupipelines.h"
#include "d3d11devicecontext.h"

HRESULT ParseVertexProgram(const void* bytecode, SIZE_T length, SpirvModule* module) {
  if (bytecode == nullptr || !module->Parse(bytecode, length) ||
      module->GetStage() != SpirvModule::Stage::Vertex) {
    return E_INVALIDARG;
  }
  if (module->HasOtherResources()) {
    return E_NOTIMPL;
  }
  for (const SpirvModule::UniformBuffer& buffer : module->UniformBuffers()) {
    if (buffer.binding >= GpuUniformSlotsPerStage) {
      return E_INVALIDARG;
    }
  }
  return S_OK;
}

HRESULT D3D11VertexShader::Create(D3D11Device* device, const void* bytecode, SIZE_T length,
                                  D3D11VertexShader** result) {
  SpirvModule module;
  HRESULT hr = ParseVertexProgram(bytecode, length, &module);
  if (FAILED(hr) || result == nullptr) {
    return FAILED(hr) ? hr : S_FALSE;
  }
  module.ShiftBindings(GpuVertexUniformBase);
  std::shared_ptr<GpuShader> shader;
  VkResult made =
      GpuShader::Create(device->Gpu(), module.DeviceWords(), module.EntryPoint(), &shader);
  if (made != VK_SUCCESS) {
    return FromVulkan(made);
  }
  D3D11VertexShader* object = new D3D11VertexShader(device);
  object->module = std::move(module);
  object->shader = std::move(shader);
  *result = object;
  return S_OK;
}

D3D11VertexShader::~D3D11VertexShader() { Owner()->Context().Forget(this); }

HRESULT STDMETHODCALLTYPE D3D11VertexShader::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (riid == __uuidof(IUnknown) || riid == __uuidof(ID3D11DeviceChild) ||
      riid == __uuidof(ID3D11VertexShader)) {
    AddRef();
    *object = static_cast<ID3D11VertexShader*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}
