#include "d3d11pixelshader.h"

#include "../common/platformnew.h"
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
  D3D11PixelShader* object = new (OrNull) D3D11PixelShader(device);
  if (object == nullptr) {
    return E_OUTOFMEMORY;
  }
  object->program = std::move(program);
  *result = object;
  return S_OK;
}

D3D11PixelShader::~D3D11PixelShader() { Owner()->Context().Forget(this); }

HRESULT STDMETHODCALLTYPE D3D11PixelShader::QueryInterface(REFIID riid, void** object) {
  return QueryThis<ID3D11DeviceChild>(riid, object);
}
