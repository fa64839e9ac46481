#include "d3d11pixelshader.h"

#include "../vulkan/gpupipelines.h"
#include "d3d11devicecontext.h"

HRESULT D3D11PixelShader::Create(D3D11Device* device, const void* bytecode, SIZE_T length,
                                 D3D11PixelShader** result) {
  ShaderProgram program;
  HRESULT hr = ShaderProgram::Create(device, bytecode, length, SpirvModule::Stage::Fragment,
                                     GpuFragmentUniformBase, result != nullptr ? &program : nullptr);
  if (hr != S_OK) {
    return hr;
  }
  D3D11PixelShader* object = new D3D11PixelShader(device);
  object->program = std::move(program);
  *result = object;
  return S_OK;
}

D3D11PixelShader::~D3D11PixelShader() = default;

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
