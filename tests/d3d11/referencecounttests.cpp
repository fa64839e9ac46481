// Reference counts: AddRef and Release return the new count, every object a
// device creates holds that device, and QueryInterface hands out one more
// reference to the same object.

#include <functional>
#include <vector>

#include "d3d11fixture.h"

namespace {

// The current count, read without changing it.
ULONG CountOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

TEST_F(D3D11Test, AddRefAndReleaseReturnTheNewCount) {
  ComRef<ID3D11Buffer> buffer;
  ASSERT_TRUE(Succeeded(
      CreateBuffer(D3D11_BIND_CONSTANT_BUFFER, D3D11_USAGE_DYNAMIC, nullptr, 16, buffer)));
  EXPECT_EQ(2u, buffer->AddRef());
  EXPECT_EQ(3u, buffer->AddRef());
  EXPECT_EQ(2u, buffer->Release());
  EXPECT_EQ(1u, buffer->Release());
  EXPECT_EQ(0u, buffer.Reset());
}

TEST_F(D3D11Test, EveryChildHoldsItsDevice) {
  ComRef<ID3DBlob> vsCode;
  ASSERT_NO_FATAL_FAILURE(CreateProgram(L"vertexcolor.vs", "ColorVertexShader", L"vertexcolor.ps",
                                        "ColorPixelShader", vsCode));
  D3D11_TEXTURE2D_DESC textureDesc;
  renderTarget->GetDesc(&textureDesc);
  // States unlike the fixture's: creating a state equal to an existing one
  // hands out that one again.
  D3D11_DEPTH_STENCIL_DESC depthStencilDesc = viewerframe::DepthStencilDesc();
  depthStencilDesc.DepthFunc = D3D11_COMPARISON_LESS_EQUAL;
  D3D11_RASTERIZER_DESC rasterizerDesc = viewerframe::RasterizerDesc();
  rasterizerDesc.CullMode = D3D11_CULL_FRONT;
  D3D11_INPUT_ELEMENT_DESC elements[] = {
      {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
  };

  struct Child {
    const char* name;
    std::function<HRESULT(IUnknown**)> create;
  };
  const std::vector<Child> children = {
      {"buffer",
       [&](IUnknown** out) {
         ComRef<ID3D11Buffer> buffer;
         HRESULT hr = CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, elements,
                                   sizeof elements, buffer);
         *out = buffer.Get();
         if (*out) (*out)->AddRef();
         return hr;
       }},
      {"texture",
       [&](IUnknown** out) {
         return device->CreateTexture2D(&textureDesc, nullptr,
                                        reinterpret_cast<ID3D11Texture2D**>(out));
       }},
      {"render target view",
       [&](IUnknown** out) {
         return device->CreateRenderTargetView(renderTarget.Get(), nullptr,
                                               reinterpret_cast<ID3D11RenderTargetView**>(out));
       }},
      {"depth-stencil view",
       [&](IUnknown** out) {
         return device->CreateDepthStencilView(depthBuffer.Get(), nullptr,
                                               reinterpret_cast<ID3D11DepthStencilView**>(out));
       }},
      {"depth-stencil state",
       [&](IUnknown** out) {
         return device->CreateDepthStencilState(&depthStencilDesc,
                                                reinterpret_cast<ID3D11DepthStencilState**>(out));
       }},
      {"rasterizer state",
       [&](IUnknown** out) {
         return device->CreateRasterizerState(&rasterizerDesc,
                                              reinterpret_cast<ID3D11RasterizerState**>(out));
       }},
      {"vertex shader",
       [&](IUnknown** out) {
         return device->CreateVertexShader(vsCode->GetBufferPointer(), vsCode->GetBufferSize(),
                                           nullptr, reinterpret_cast<ID3D11VertexShader**>(out));
       }},
      {"input layout",
       [&](IUnknown** out) {
         return device->CreateInputLayout(elements, 2, vsCode->GetBufferPointer(),
                                          vsCode->GetBufferSize(),
                                          reinterpret_cast<ID3D11InputLayout**>(out));
       }},
  };

  for (const Child& child : children) {
    SCOPED_TRACE(child.name);
    ULONG before = CountOf(device.Get());
    IUnknown* object = nullptr;
    ASSERT_TRUE(Succeeded(child.create(&object)));
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(before + 1, CountOf(device.Get()));
    EXPECT_EQ(0u, object->Release());
    EXPECT_EQ(before, CountOf(device.Get()));
  }
}

// The last reference to a device can be its child's: releasing the device
// first leaves it alive until the child goes.
TEST(D3D11Device, OutlivesItsOwnReferenceWhileAChildHoldsIt) {
  D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  ASSERT_TRUE(Succeeded(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1,
                                          D3D11_SDK_VERSION, &device, nullptr, &context)));
  D3D11_BUFFER_DESC desc = {};
  desc.ByteWidth = 64;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
  ID3D11Buffer* buffer = nullptr;
  ASSERT_TRUE(Succeeded(device->CreateBuffer(&desc, nullptr, &buffer)));
  context->Release();
  EXPECT_EQ(1u, device->Release());  // the buffer's
  D3D11_BUFFER_DESC got;
  buffer->GetDesc(&got);
  EXPECT_EQ(64u, got.ByteWidth);
  EXPECT_EQ(0u, buffer->Release());
}

TEST_F(D3D11Test, QueryInterfaceAddsAReferenceToTheSameObject) {
  ULONG before = CountOf(device.Get());
  IUnknown* unknown = nullptr;
  ASSERT_TRUE(
      Succeeded(device->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&unknown))));
  EXPECT_EQ(before + 1, CountOf(device.Get()));
  ID3D11Device* again = nullptr;
  ASSERT_TRUE(
      Succeeded(unknown->QueryInterface(__uuidof(ID3D11Device), reinterpret_cast<void**>(&again))));
  EXPECT_EQ(device.Get(), again);
  EXPECT_EQ(before + 1, again->Release());
  EXPECT_EQ(before, unknown->Release());

  ID3D11Resource* resource = nullptr;
  ASSERT_TRUE(Succeeded(
      renderTarget->QueryInterface(__uuidof(ID3D11Resource), reinterpret_cast<void**>(&resource))));
  resource->Release();
  ID3D11Buffer* notABuffer = reinterpret_cast<ID3D11Buffer*>(&before);
  EXPECT_EQ(E_NOINTERFACE, renderTarget->QueryInterface(__uuidof(ID3D11Buffer),
                                                        reinterpret_cast<void**>(&notABuffer)));
  EXPECT_EQ(nullptr, notABuffer);
}

TEST_F(D3D11Test, ResourcesReportTheirDescriptions) {
  D3D11_TEXTURE2D_DESC desc;
  depthBuffer->GetDesc(&desc);
  EXPECT_EQ(Width, desc.Width);
  EXPECT_EQ(Height, desc.Height);
  EXPECT_EQ(1u, desc.MipLevels);
  EXPECT_EQ(1u, desc.ArraySize);
  EXPECT_EQ(DXGI_FORMAT_D24_UNORM_S8_UINT, desc.Format);
  EXPECT_EQ(1u, desc.SampleDesc.Count);
  EXPECT_EQ(D3D11_USAGE_DEFAULT, desc.Usage);
  EXPECT_EQ(UINT(D3D11_BIND_DEPTH_STENCIL), desc.BindFlags);
  EXPECT_EQ(0u, desc.CPUAccessFlags);

  ComRef<ID3D11Buffer> buffer;
  ASSERT_TRUE(Succeeded(
      CreateBuffer(D3D11_BIND_CONSTANT_BUFFER, D3D11_USAGE_DYNAMIC, nullptr, 112, buffer)));
  D3D11_BUFFER_DESC bufferDesc;
  buffer->GetDesc(&bufferDesc);
  EXPECT_EQ(112u, bufferDesc.ByteWidth);
  EXPECT_EQ(D3D11_USAGE_DYNAMIC, bufferDesc.Usage);
  EXPECT_EQ(UINT(D3D11_BIND_CONSTANT_BUFFER), bufferDesc.BindFlags);
  EXPECT_EQ(UINT(D3D11_CPU_ACCESS_WRITE), bufferDesc.CPUAccessFlags);
}

}  // namespace

namespace {

// What the input-assembler and shader-stage getters hand back is what was
// bound, each with a reference of its own; unbound slots read as null.
TEST_F(D3D11Test, BoundStateReadsBackThroughTheGetters) {
  ComRef<ID3DBlob> vsCode;
  ASSERT_NO_FATAL_FAILURE(CreateProgram(L"vertexcolor.vs", "ColorVertexShader", L"vertexcolor.ps",
                                        "ColorPixelShader", vsCode));
  ComRef<ID3D11Buffer> vertices, indices, constants;
  ASSERT_TRUE(Succeeded(
      CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DYNAMIC, nullptr, 112, vertices)));
  ASSERT_TRUE(
      Succeeded(CreateBuffer(D3D11_BIND_INDEX_BUFFER, D3D11_USAGE_DYNAMIC, nullptr, 24, indices)));
  ASSERT_TRUE(Succeeded(
      CreateBuffer(D3D11_BIND_CONSTANT_BUFFER, D3D11_USAGE_DYNAMIC, nullptr, 16, constants)));

  ID3D11Buffer* vertexBuffer = vertices.Get();
  UINT stride = 28, offset = 4;
  context->IASetVertexBuffers(1, 1, &vertexBuffer, &stride, &offset);
  context->IASetIndexBuffer(indices.Get(), DXGI_FORMAT_R32_UINT, 8);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_LINELIST);
  context->IASetInputLayout(layout.Get());
  context->VSSetShader(vertexShader.Get(), nullptr, 0);
  context->PSSetShader(pixelShader.Get(), nullptr, 0);
  ID3D11Buffer* constantBuffer = constants.Get();
  context->VSSetConstantBuffers(1, 1, &constantBuffer);
  ULONG before = CountOf(vertices.Get());

  ID3D11Buffer* gotVertices[2] = {};
  UINT gotStrides[2] = {99, 99}, gotOffsets[2] = {99, 99};
  context->IAGetVertexBuffers(0, 2, gotVertices, gotStrides, gotOffsets);
  ComRef<ID3D11Buffer> slot0(gotVertices[0]), slot1(gotVertices[1]);
  EXPECT_EQ(nullptr, slot0.Get());
  EXPECT_EQ(vertices.Get(), slot1.Get());
  EXPECT_EQ(0u, gotStrides[0]);
  EXPECT_EQ(28u, gotStrides[1]);
  EXPECT_EQ(4u, gotOffsets[1]);
  EXPECT_EQ(before + 1, CountOf(vertices.Get()));

  ComRef<ID3D11Buffer> gotIndices;
  DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
  UINT indexOffset = 0;
  context->IAGetIndexBuffer(gotIndices.Put(), &format, &indexOffset);
  EXPECT_EQ(indices.Get(), gotIndices.Get());
  EXPECT_EQ(DXGI_FORMAT_R32_UINT, format);
  EXPECT_EQ(8u, indexOffset);

  D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
  context->IAGetPrimitiveTopology(&topology);
  EXPECT_EQ(D3D11_PRIMITIVE_TOPOLOGY_LINELIST, topology);

  ComRef<ID3D11InputLayout> gotLayout;
  context->IAGetInputLayout(gotLayout.Put());
  EXPECT_EQ(layout.Get(), gotLayout.Get());
  ComRef<ID3D11VertexShader> gotVertexShader;
  context->VSGetShader(gotVertexShader.Put(), nullptr, nullptr);
  EXPECT_EQ(vertexShader.Get(), gotVertexShader.Get());
  ComRef<ID3D11PixelShader> gotPixelShader;
  UINT instances = 99;
  context->PSGetShader(gotPixelShader.Put(), nullptr, &instances);
  EXPECT_EQ(pixelShader.Get(), gotPixelShader.Get());
  EXPECT_EQ(0u, instances);

  ID3D11Buffer* gotConstants[2] = {};
  context->VSGetConstantBuffers(0, 2, gotConstants);
  ComRef<ID3D11Buffer> b0(gotConstants[0]), b1(gotConstants[1]);
  EXPECT_EQ(nullptr, b0.Get());
  EXPECT_EQ(constants.Get(), b1.Get());
  ComRef<ID3D11Buffer> pixelB1;
  context->PSGetConstantBuffers(1, 1, pixelB1.Put());
  EXPECT_EQ(nullptr, pixelB1.Get());
}

}  // namespace

namespace {

class ReleasedObjects : public D3D11Test {
protected:
  // Binds a green triangle that covers the target, from default buffers.
  void BindGreenCover(ComRef<ID3D11Buffer>& vertices, ComRef<ID3D11Buffer>& indices) {
    const ColorVertex corners[] = {
        {-1, -1, 0.5f, Green}, {-1, 3, 0.5f, Green}, {3, -1, 0.5f, Green}};
    const UINT order[] = {0, 1, 2};
    ASSERT_TRUE(Succeeded(CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, corners,
                                       sizeof corners, vertices)));
    ASSERT_TRUE(Succeeded(
        CreateBuffer(D3D11_BIND_INDEX_BUFFER, D3D11_USAGE_DEFAULT, order, sizeof order, indices)));
    ID3D11Buffer* vertexBuffer = vertices.Get();
    UINT stride = sizeof(ColorVertex), offset = 0;
    context->IASetVertexBuffers(0, 1, &vertexBuffer, &stride, &offset);
    context->IASetIndexBuffer(indices.Get(), DXGI_FORMAT_R32_UINT, 0);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  }
};

// The context keeps a reference to everything bound to it, apart from the
// program's: a program that binds its objects and releases them still draws
// with them, and each Release answers what the program itself holds.
TEST_F(ReleasedObjects, WhileBoundStillDraw) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  ComRef<ID3D11Buffer> vertices, indices;
  ASSERT_NO_FATAL_FAILURE(BindGreenCover(vertices, indices));

  struct Released {
    const char* name;
    unsigned long count;
  };
  const Released released[] = {
      {"vertex buffer", vertices.Reset()},
      {"index buffer", indices.Reset()},
      {"input layout", layout.Reset()},
      {"vertex shader", vertexShader.Reset()},
      {"pixel shader", pixelShader.Reset()},
      {"rasterizer state", rasterizerState.Reset()},
      {"depth-stencil state", depthStencilState.Reset()},
      {"render target view", renderTargetView.Reset()},
      {"depth-stencil view", depthStencilView.Reset()},
  };
  for (const Released& object : released) {
    EXPECT_EQ(0u, object.count) << object.name;
  }

  // The views are gone from the program: clear through the bound ones.
  ComRef<ID3D11RenderTargetView> boundTarget;
  ComRef<ID3D11DepthStencilView> boundDepth;
  context->OMGetRenderTargets(1, boundTarget.Put(), boundDepth.Put());
  ASSERT_TRUE(boundTarget && boundDepth);
  const float black[4] = {0, 0, 0, 1};
  context->ClearRenderTargetView(boundTarget.Get(), black);
  context->ClearDepthStencilView(boundDepth.Get(), D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f,
                                 0);
  boundTarget.Reset();
  boundDepth.Reset();
  context->DrawIndexed(3, 0, 0);
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width, Height}), Green);
}

// Unbound and released after a draw is recorded, before the GPU has run it:
// the draw still lands, since what queued work uses lives until it has run.
// The clears are still pending when their view goes, the draw is not yet
// submitted when its buffers and views go.
TEST_F(ReleasedObjects, BeforeTheirDrawRunsStillDraw) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  ComRef<ID3D11Buffer> vertices, indices;
  ASSERT_NO_FATAL_FAILURE(BindGreenCover(vertices, indices));
  Clear(Red);
  // A second target, cleared and let go of before anything records it.
  ComRef<ID3D11RenderTargetView> other;
  ASSERT_TRUE(Succeeded(device->CreateRenderTargetView(renderTarget.Get(), nullptr, other.Put())));
  const float blue[4] = {0, 0, 1, 1};
  context->ClearRenderTargetView(other.Get(), blue);
  EXPECT_EQ(0u, other.Reset());
  context->DrawIndexed(3, 0, 0);

  context->ClearState();
  EXPECT_EQ(0u, vertices.Reset());
  EXPECT_EQ(0u, indices.Reset());
  EXPECT_EQ(0u, renderTargetView.Reset());
  EXPECT_EQ(0u, depthStencilView.Reset());
  Image image = ReadBack();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width, Height}), Green);
}

// Binding adds nothing to the counts the program sees, of the object or of
// its device; a released object still bound holds no reference to the
// device, and a getter hands it back with one reference, the program's
// again. ClearState lets it go.
TEST_F(D3D11Test, BindingsDoNotShowInThePublicCounts) {
  ComRef<ID3D11Buffer> constants;
  ASSERT_TRUE(Succeeded(
      CreateBuffer(D3D11_BIND_CONSTANT_BUFFER, D3D11_USAGE_DYNAMIC, nullptr, 16, constants)));
  const ULONG deviceWithBuffer = CountOf(device.Get());
  ID3D11Buffer* buffer = constants.Get();
  context->VSSetConstantBuffers(0, 1, &buffer);
  context->PSSetConstantBuffers(2, 1, &buffer);
  EXPECT_EQ(1u, CountOf(buffer));
  EXPECT_EQ(deviceWithBuffer, CountOf(device.Get()));

  EXPECT_EQ(0u, constants.Reset());
  EXPECT_EQ(deviceWithBuffer - 1, CountOf(device.Get()));

  ComRef<ID3D11Buffer> got;
  context->VSGetConstantBuffers(0, 1, got.Put());
  ASSERT_EQ(buffer, got.Get());
  EXPECT_EQ(1u, CountOf(got.Get()));
  EXPECT_EQ(deviceWithBuffer, CountOf(device.Get()));
  EXPECT_EQ(0u, got.Reset());

  // Rebinding one slot leaves the other binding.
  ID3D11Buffer* none = nullptr;
  context->VSSetConstantBuffers(0, 1, &none);
  context->PSGetConstantBuffers(2, 1, got.Put());
  EXPECT_EQ(buffer, got.Get());
  got.Reset();

  context->ClearState();
  context->PSGetConstantBuffers(2, 1, got.Put());
  EXPECT_EQ(nullptr, got.Get());
  EXPECT_EQ(deviceWithBuffer - 1, CountOf(device.Get()));
}

// A view keeps its texture alive without adding to the texture's count, and
// the bindings keep a released view and with it its texture.
TEST_F(D3D11Test, AViewKeepsItsTextureOutOfSight) {
  ID3D11Texture2D* texture = renderTarget.Get();
  EXPECT_EQ(1u, CountOf(texture));
  EXPECT_EQ(0u, renderTarget.Reset());

  EXPECT_EQ(0u, renderTargetView.Reset());
  ComRef<ID3D11RenderTargetView> bound;
  context->OMGetRenderTargets(1, bound.Put(), nullptr);
  ASSERT_TRUE(bound);
  EXPECT_EQ(1u, CountOf(bound.Get()));
  ComRef<ID3D11Resource> resource;
  bound->GetResource(resource.Put());
  EXPECT_EQ(static_cast<ID3D11Resource*>(texture), resource.Get());
  EXPECT_EQ(1u, CountOf(resource.Get()));
}

}  // namespace
