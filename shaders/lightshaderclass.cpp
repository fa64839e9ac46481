/*
 * Compiles "light.vs" and "light.ps" from their source files, then builds the two shaders, the
 * input layout and two dynamic constant buffers. Each Render call refills both buffers, binds
 * everything and issues one indexed draw. Initialize must succeed before Render. If it fails, the
 * objects already made stay in their members until Shutdown releases them. Failed build steps are
 * traced, while a failed map during a frame is just returned as false. Vertex and index buffers
 * and the topology are not set here, so the caller must have set them.
 */
#include "lightshaderclass.h"

#include <d3dx11async.h>
#include <dxerr.h>

#include "shaderconstants.h"
#include "shadererrorfile.h"

namespace {

// Traces a failed result against the line of the check that saw it.
bool TraceFailure(HRESULT result, int line) {
  if (FAILED(result)) {
    // The line is passed in because __LINE__ at this point would name this call and not the check
    // that failed. TRUE asks for a message box besides the debug output.
    DXTraceW(__FILE__, line, result, L"result", TRUE);
    return true;
  }
  return false;
}

}  // namespace

// The null pointers let ShutdownShader tell which objects were really made.
LightShaderClass::LightShaderClass()
    : vertexShader(nullptr),
      pixelShader(nullptr),
      layout(nullptr),
      matrixBuffer(nullptr),
      lightMaterialBuffer(nullptr) {}

// Releases nothing itself; the owner calls Shutdown first, as GraphicsClass does.
LightShaderClass::~LightShaderClass() {}

bool LightShaderClass::Initialize(ID3D11Device* device, HWND window) {
  // The names carry no directory, so the files are looked for relative to the working directory.
  return InitializeShader(device, window, L"light.vs", L"light.ps");
}

void LightShaderClass::Shutdown() {
  ShutdownShader();
}

bool LightShaderClass::Render(ID3D11DeviceContext* deviceContext, int indexCount,
                              D3DXMATRIX worldMatrix, D3DXMATRIX viewMatrix,
                              D3DXMATRIX projectionMatrix, D3DXVECTOR3 lightPosition,
                              D3DXVECTOR3 lightSecondColor, D3DXVECTOR3 lightFirstColor,
                              D3DXVECTOR3 cameraPosition, D3DXVECTOR3 Ke, D3DXVECTOR3 Ka,
                              D3DXVECTOR3 Kd, D3DXVECTOR3 Ks, float specularPower) {
  // If a buffer could not be filled, nothing is drawn, so no draw runs with constants left from an
  // earlier frame.
  if (!SetShaderParameters(deviceContext, worldMatrix, viewMatrix, projectionMatrix, lightPosition,
                           lightSecondColor, lightFirstColor, cameraPosition, Ke, Ka, Kd, Ks,
                           specularPower)) {
    return false;
  }
  RenderShader(deviceContext, indexCount);
  return true;
}

// The order matters: the shaders need the compiled code, and the input layout needs the vertex
// shader's code once more, so both blobs are kept until the layout exists.
bool LightShaderClass::InitializeShader(ID3D11Device* device, HWND window, const WCHAR* vsFilename,
                                        const WCHAR* psFilename) {
  HRESULT result;
  ID3D10Blob* errorMessage = nullptr;
  ID3D10Blob* vertexShaderBuffer = nullptr;
  ID3D10Blob* pixelShaderBuffer = nullptr;
  D3D11_INPUT_ELEMENT_DESC polygonLayout[2];
  unsigned int numElements;
  D3D11_BUFFER_DESC matrixBufferDesc;
  D3D11_BUFFER_DESC lightmaterialBufferDesc;

  // A failed compile left text when the source did not compile, and none
  // when it could not be read.
  auto reportCompileFailure = [&](const WCHAR* shaderFilename) {
    if (errorMessage) {
      OutputShaderErrorMessage(errorMessage, window, shaderFilename);
      // Dropped here so that nothing below touches the blob after it was handed on.
      errorMessage = nullptr;
    } else {
      // The file name is the text of the box and the fixed phrase its caption.
      MessageBoxW(window, shaderFilename, L"Missing Shader File", MB_OK);
    }
  };
  // The compiled code is needed only until the objects built from it exist.
  auto releaseCode = [&]() {
    ReleaseBlob(vertexShaderBuffer);
    ReleaseBlob(pixelShaderBuffer);
  };

  // The entry point named here must exist in the file and compile for shader model 5.0. No thread
  // pump is passed, so the compile is finished and its result final when the call returns.
  result = D3DX11CompileFromFileW(vsFilename, nullptr, nullptr, "LightVertexShader", "vs_5_0",
                                  D3D10_SHADER_DEBUG | D3D10_SHADER_ENABLE_STRICTNESS, 0, nullptr,
                                  &vertexShaderBuffer, &errorMessage, nullptr);
  if (TraceFailure(result, __LINE__)) {
    reportCompileFailure(vsFilename);
    releaseCode();
    return false;
  }
  // Warnings of a successful compile are not shown.
  ReleaseBlob(errorMessage);

  result = D3DX11CompileFromFileW(psFilename, nullptr, nullptr, "LightPixelShader", "ps_5_0",
                                  D3D10_SHADER_DEBUG | D3D10_SHADER_ENABLE_STRICTNESS, 0, nullptr,
                                  &pixelShaderBuffer, &errorMessage, nullptr);
  if (TraceFailure(result, __LINE__)) {
    reportCompileFailure(psFilename);
    // By now the vertex shader's code exists as well, and this releases it too.
    releaseCode();
    return false;
  }
  ReleaseBlob(errorMessage);

  result = device->CreateVertexShader(vertexShaderBuffer->GetBufferPointer(),
                                      vertexShaderBuffer->GetBufferSize(), nullptr, &vertexShader);
  if (TraceFailure(result, __LINE__)) {
    releaseCode();
    return false;
  }

  result = device->CreatePixelShader(pixelShaderBuffer->GetBufferPointer(),
                                     pixelShaderBuffer->GetBufferSize(), nullptr, &pixelShader);
  // The vertex shader made above stays in its member on this path, for Shutdown to release.
  if (TraceFailure(result, __LINE__)) {
    releaseCode();
    return false;
  }

  // Position and normal, three floats each: the 24-byte lit vertex.
  polygonLayout[0].SemanticName = "POSITION";
  polygonLayout[0].SemanticIndex = 0;
  polygonLayout[0].Format = DXGI_FORMAT_R32G32B32_FLOAT;
  polygonLayout[0].InputSlot = 0;
  polygonLayout[0].AlignedByteOffset = 0;
  polygonLayout[0].InputSlotClass = D3D11_INPUT_PER_VERTEX_DATA;
  polygonLayout[0].InstanceDataStepRate = 0;

  polygonLayout[1].SemanticName = "NORMAL";
  polygonLayout[1].SemanticIndex = 0;
  polygonLayout[1].Format = DXGI_FORMAT_R32G32B32_FLOAT;
  polygonLayout[1].InputSlot = 0;
  // Places the normal straight after the position: three floats of 4 bytes put it at offset 12,
  // and its own 12 bytes end the vertex at 24.
  polygonLayout[1].AlignedByteOffset = D3D11_APPEND_ALIGNED_ELEMENT;
  polygonLayout[1].InputSlotClass = D3D11_INPUT_PER_VERTEX_DATA;
  polygonLayout[1].InstanceDataStepRate = 0;

  numElements = sizeof(polygonLayout) / sizeof(polygonLayout[0]);

  // The layout is checked against the input signature in the vertex shader's code, so the
  // semantics above must match the inputs of "light.vs".
  result =
      device->CreateInputLayout(polygonLayout, numElements, vertexShaderBuffer->GetBufferPointer(),
                                vertexShaderBuffer->GetBufferSize(), &layout);
  if (TraceFailure(result, __LINE__)) {
    releaseCode();
    return false;
  }

  releaseCode();

  // Both buffers are rewritten every frame with a discard map.
  matrixBufferDesc.Usage = D3D11_USAGE_DYNAMIC;
  // A constant buffer's size must be a multiple of 16. The three matrices take 64 bytes each, 192
  // together, which is 12 times 16.
  matrixBufferDesc.ByteWidth = sizeof(MatrixConstants);
  matrixBufferDesc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
  // Mapping for writing fails without this flag, and a dynamic buffer must have CPU write access.
  matrixBufferDesc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
  matrixBufferDesc.MiscFlags = 0;
  matrixBufferDesc.StructureByteStride = 0;

  result = device->CreateBuffer(&matrixBufferDesc, nullptr, &matrixBuffer);
  if (TraceFailure(result, __LINE__)) {
    return false;
  }

  // Usage, binding and access are the same for both buffers; just the size differs.
  lightmaterialBufferDesc = matrixBufferDesc;
  // The eight vectors of 12 bytes and the 4-byte specular power make 100 bytes. With 12 bytes of
  // padding that is 112, or 7 times 16.
  lightmaterialBufferDesc.ByteWidth = LightMaterialBufferSize;

  result = device->CreateBuffer(&lightmaterialBufferDesc, nullptr, &lightMaterialBuffer);
  if (TraceFailure(result, __LINE__)) {
    return false;
  }

  return true;
}

// Releases in the reverse order of creation. The tests and the resets to null make it work after a
// partly failed start and when called twice.
void LightShaderClass::ShutdownShader() {
  if (lightMaterialBuffer) {
    lightMaterialBuffer->Release();
    lightMaterialBuffer = nullptr;
  }
  if (matrixBuffer) {
    matrixBuffer->Release();
    matrixBuffer = nullptr;
  }
  if (layout) {
    layout->Release();
    layout = nullptr;
  }
  if (pixelShader) {
    pixelShader->Release();
    pixelShader = nullptr;
  }
  if (vertexShader) {
    vertexShader->Release();
    vertexShader = nullptr;
  }
}

void LightShaderClass::OutputShaderErrorMessage(ID3D10Blob* errorMessage, HWND window,
                                                const WCHAR* shaderFilename) {
  ShowShaderErrorMessage(errorMessage, window, shaderFilename);
}

bool LightShaderClass::SetShaderParameters(ID3D11DeviceContext* deviceContext,
                                           D3DXMATRIX worldMatrix, D3DXMATRIX viewMatrix,
                                           D3DXMATRIX projectionMatrix, D3DXVECTOR3 lightPosition,
                                           D3DXVECTOR3 lightSecondColor,
                                           D3DXVECTOR3 lightFirstColor, D3DXVECTOR3 cameraPosition,
                                           D3DXVECTOR3 Ke, D3DXVECTOR3 Ka, D3DXVECTOR3 Kd,
                                           D3DXVECTOR3 Ks, float specularPower) {
  HRESULT result;
  D3D11_MAPPED_SUBRESOURCE mappedResource;
  MatrixConstants* matrices;
  LightMaterialConstants* lightMaterial;

  // The programs read column-major matrices: hand them over transposed.
  D3DXMatrixTranspose(&worldMatrix, &worldMatrix);
  // The matrices were passed by value, so transposing them in place leaves the caller's own
  // unchanged.
  D3DXMatrixTranspose(&viewMatrix, &viewMatrix);
  D3DXMatrixTranspose(&projectionMatrix, &projectionMatrix);

  // Discard hands out fresh memory, so the write need not wait for a draw still using the old
  // contents. Those contents are lost, so every field has to be written each time.
  result = deviceContext->Map(matrixBuffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mappedResource);
  if (FAILED(result)) {
    return false;
  }
  matrices = static_cast<MatrixConstants*>(mappedResource.pData);
  matrices->world = worldMatrix;
  matrices->view = viewMatrix;
  matrices->projection = projectionMatrix;
  // Has to come before the draw, since the GPU may not use a buffer while it is mapped.
  deviceContext->Unmap(matrixBuffer, 0);

  // The first argument is the slot: the matrices go to slot 0 of the vertex stage, the light and
  // material to slot 1.
  deviceContext->VSSetConstantBuffers(0, 1, &matrixBuffer);

  result = deviceContext->Map(lightMaterialBuffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mappedResource);
  if (FAILED(result)) {
    // The matrices are already updated at this point, but Render returns without drawing.
    return false;
  }
  // Only the record is written; the buffer's last 12 bytes are padding.
  lightMaterial = static_cast<LightMaterialConstants*>(mappedResource.pData);
  lightMaterial->lightPosition = lightPosition;
  lightMaterial->lightSecondColor = lightSecondColor;
  lightMaterial->lightFirstColor = lightFirstColor;
  lightMaterial->cameraPosition = cameraPosition;
  lightMaterial->Ke = Ke;
  lightMaterial->Ka = Ka;
  lightMaterial->Kd = Kd;
  lightMaterial->Ks = Ks;
  lightMaterial->specularPower = specularPower;
  deviceContext->Unmap(lightMaterialBuffer, 0);

  // Bound to the vertex stage alone; the pixel shader gets no constant buffer from this class.
  deviceContext->VSSetConstantBuffers(1, 1, &lightMaterialBuffer);

  return true;
}

// Layout and shaders are bound again for each draw, so another shader may use the same context in
// between.
void LightShaderClass::RenderShader(ID3D11DeviceContext* deviceContext, int indexCount) {
  deviceContext->IASetInputLayout(layout);
  deviceContext->VSSetShader(vertexShader, nullptr, 0);
  deviceContext->PSSetShader(pixelShader, nullptr, 0);
  // Draws from the first index and adds no offset to the vertex numbers.
  deviceContext->DrawIndexed(indexCount, 0, 0);
}
