// The Linux platform's own promises, beyond what Direct3D 11 documents and
// the conformance suite checks: named faults, live-object counts, the debug
// flag's validation, and E_NOTIMPL outside the subset.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <d3d11.h>
#include <d3dx11async.h>
#include <dxgi.h>
#include <gtest/gtest.h>
#include <platformtest/faultseam.h>
#include <platformtest/headlessseam.h>
#include <platformtest/pipelinecacheseam.h>
#include <platformtest/validationseam.h>

#include "platformallocation.h"

namespace {

// Drives the platform's Direct3D 11 device through its public interfaces and checks results,
// pixels, object counts and messages. Most tests build a Scene, which makes a device, fills it
// with resources and leaves them bound, so that a test can write the constant buffers, draw, read
// a pixel back through the staging copy and finally release. Tables of cases feed the
// parameterised tests, and helper types add windows, render textures, queries or a private cache
// folder where a group needs them. Faults, live-object counts, the record of calls, validation
// messages and environment variables belong to the process, so fixtures put them back and tests
// compare against a count read earlier. A scene is released before its test ends, and what a test
// made on its device goes first, because the final count must be 0.
const UINT Size = 16;

// Gives back one reference and nulls the caller's pointer, which is taken by reference for that
// purpose. A null pointer is passed over, so a second Drop of the same member, or a Drop of one
// never made, does nothing. Tests rely on this when they drop a scene's member early and Release
// comes to it again later.
template <typename T>
void Drop(T*& object) {
  if (object != nullptr) {
    object->Release();
    object = nullptr;
  }
}

// A small off-screen scene: a target, a depth buffer, a program pair whose
// stages each read a constant buffer, and a triangle over the whole target.
// Everything is released in Release, which returns the device's last count.
struct Scene {
  // The members start out null so that Release can follow a Build that stopped half way: it drops
  // what was made and passes over the rest. Each non-null pointer here stands for one reference
  // owned by the scene.
  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  ID3D11Texture2D* target = nullptr;
  ID3D11RenderTargetView* targetView = nullptr;
  ID3D11Texture2D* depth = nullptr;
  ID3D11DepthStencilView* depthView = nullptr;
  ID3D11DepthStencilState* depthState = nullptr;
  ID3D11RasterizerState* rasterizer = nullptr;
  ID3D11VertexShader* vertexShader = nullptr;
  ID3D11PixelShader* pixelShader = nullptr;
  ID3D11InputLayout* layout = nullptr;
  ID3D11Buffer* vertices = nullptr;
  ID3D11Buffer* indices = nullptr;
  ID3D11Buffer* offset = nullptr;
  ID3D11Buffer* fill = nullptr;
  ID3D11Texture2D* staging = nullptr;

  // Stops at the first failure and returns that call's result. The objects made until then stay in
  // the members, so the caller must call Release after a failed Build too.
  HRESULT Build(UINT flags);
  // Takes four floats, red first, and copies 16 bytes of them; a shorter array would be read past
  // its end.
  HRESULT SetFill(const float color[4]);
  // Moves the triangle right by x and nearer by z (clip space).
  HRESULT SetOffset(float x, float z);
  // Clears, then draws the triangle.
  void Draw();
  // The colour of a pixel of the target, as 0xAABBGGRR.
  UINT32 Pixel(UINT x, UINT y);
  // With Size 16 this is pixel (8, 8), which the triangle covers in its place as built.
  UINT32 CentrePixel() { return Pixel(Size / 2, Size / 2); }
  ULONG Release();
};

// The result code of the compiler is not kept: the caller tells a failure by the null blob. The
// messages are released here, while the code blob belongs to the caller, who must Drop it.
ID3DBlob* Compile(const wchar_t* file, const char* entry, const char* profile) {
  ID3DBlob* code = nullptr;
  ID3DBlob* messages = nullptr;
  D3DX11CompileFromFileW(file, nullptr, nullptr, entry, profile, D3D10_SHADER_ENABLE_STRICTNESS, 0,
                         nullptr, &code, &messages, nullptr);
  Drop(messages);
  return code;
}

// The order matters in three places: views need their textures, the input layout needs the vertex
// program's bytecode, and the bindings at the end need all the objects they name. Everything goes
// straight into the members, so an early return leaks nothing as long as Release follows.
HRESULT Scene::Build(UINT flags) {
  D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
  // One feature level is offered, so the call either gives an 11_0 device or fails. The level
  // reached is not asked for, hence the null before the context.
  HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, flags, &level, 1,
                                 D3D11_SDK_VERSION, &device, nullptr, &context);
  if (FAILED(hr)) return hr;

  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = Size;
  desc.Height = Size;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.BindFlags = D3D11_BIND_RENDER_TARGET;
  if (FAILED(hr = device->CreateTexture2D(&desc, nullptr, &target))) return hr;
  if (FAILED(hr = device->CreateRenderTargetView(target, nullptr, &targetView))) return hr;
  // Copied before desc is turned into the depth description below, so the staging texture has the
  // target's size and format, as CopyResource requires. A staging texture may have no bind flags,
  // and CPU read access is what lets Pixel map it.
  D3D11_TEXTURE2D_DESC stagingDesc = desc;
  stagingDesc.Usage = D3D11_USAGE_STAGING;
  stagingDesc.BindFlags = 0;
  stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  if (FAILED(hr = device->CreateTexture2D(&stagingDesc, nullptr, &staging))) return hr;
  // Width, height and sample count carry over from the colour target, so both can be bound
  // together in one draw.
  desc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
  desc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
  if (FAILED(hr = device->CreateTexture2D(&desc, nullptr, &depth))) return hr;
  if (FAILED(hr = device->CreateDepthStencilView(depth, nullptr, &depthView))) return hr;

  D3D11_DEPTH_STENCIL_DESC depthDesc = {};
  depthDesc.DepthEnable = TRUE;
  depthDesc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
  depthDesc.DepthFunc = D3D11_COMPARISON_LESS;
  depthDesc.StencilEnable = TRUE;
  depthDesc.StencilReadMask = 0xff;
  depthDesc.StencilWriteMask = 0xff;
  // The second of the three operations is the one for a failed depth test. Front faces count up
  // and back faces count down, so the stencil value tells which side failed and how often: a clear
  // to 5 followed by one front-facing failure leaves 6.
  depthDesc.FrontFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_INCR, D3D11_STENCIL_OP_KEEP,
                         D3D11_COMPARISON_ALWAYS};
  depthDesc.BackFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_DECR, D3D11_STENCIL_OP_KEEP,
                        D3D11_COMPARISON_ALWAYS};
  if (FAILED(hr = device->CreateDepthStencilState(&depthDesc, &depthState))) return hr;
  // The values follow the order of the structure's fields: solid fill, back faces culled,
  // FrontCounterClockwise FALSE, no depth bias, depth clipping on, and scissor, multisample and
  // line smoothing off. Since clockwise is the front here, the triangle below must keep its
  // clockwise order or it would be culled.
  D3D11_RASTERIZER_DESC rasterDesc = {
      D3D11_FILL_SOLID, D3D11_CULL_BACK, FALSE, 0, 0.0f, 0.0f, TRUE, FALSE, FALSE, FALSE};
  if (FAILED(hr = device->CreateRasterizerState(&rasterDesc, &rasterizer))) return hr;

  ID3DBlob* vsCode = Compile(L"scene.vs", "SceneVertexShader", "vs_5_0");
  ID3DBlob* psCode = Compile(L"scene.ps", "ScenePixelShader", "ps_5_0");
  // Either program may have compiled while the other did not, so both blobs are dropped; Drop
  // passes over the null one.
  if (vsCode == nullptr || psCode == nullptr) {
    Drop(vsCode);
    Drop(psCode);
    return E_FAIL;
  }
  // From here to the drops below, failures are carried in hr instead of being returned at once, so
  // that both blobs are released on every path. Each later creation runs if the one before it
  // succeeded, and hr keeps the first failure.
  hr = device->CreateVertexShader(vsCode->GetBufferPointer(), vsCode->GetBufferSize(), nullptr,
                                  &vertexShader);
  if (SUCCEEDED(hr)) {
    hr = device->CreatePixelShader(psCode->GetBufferPointer(), psCode->GetBufferSize(), nullptr,
                                   &pixelShader);
  }
  // One attribute of three floats at offset 0 of slot 0, matching the 12-byte stride given to
  // IASetVertexBuffers. Adding an attribute means changing the corners, this element and the
  // stride together.
  const D3D11_INPUT_ELEMENT_DESC element = {
      "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
  if (SUCCEEDED(hr)) {
    // The layout is checked against the vertex program's input signature, so the vertex blob has
    // to outlive this call.
    hr = device->CreateInputLayout(&element, 1, vsCode->GetBufferPointer(), vsCode->GetBufferSize(),
                                   &layout);
  }
  Drop(vsCode);
  Drop(psCode);
  if (FAILED(hr)) return hr;

  // One clockwise triangle that covers the whole target.
  const float corners[] = {-1, 3, 0.5f, 3, -1, 0.5f, -1, -1, 0.5f};
  // The corners are (-1, 3), (3, -1) and (-1, -1) in clip space. The long edge runs along x + y =
  // 2 and so just touches (1, 1): the whole square from -1 to 1 lies inside. The depth is 0.5
  // throughout, which the depth tests count on. These indices are 32 bits wide to match
  // DXGI_FORMAT_R32_UINT in the binding below.
  const UINT order[] = {0, 1, 2};
  D3D11_BUFFER_DESC bufferDesc = {
      sizeof(corners), D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
  D3D11_SUBRESOURCE_DATA data = {corners, 0, 0};
  if (FAILED(hr = device->CreateBuffer(&bufferDesc, &data, &vertices))) return hr;
  bufferDesc = {sizeof(order), D3D11_USAGE_DEFAULT, D3D11_BIND_INDEX_BUFFER, 0, 0, 0};
  data.pSysMem = order;
  if (FAILED(hr = device->CreateBuffer(&bufferDesc, &data, &indices))) return hr;
  // Dynamic with CPU write access is what a write-discard map needs, so SetFill and SetOffset can
  // rewrite these between draws. 16 bytes hold four floats, and a constant buffer's size must be a
  // multiple of 16.
  bufferDesc = {16, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
  if (FAILED(hr = device->CreateBuffer(&bufferDesc, nullptr, &offset))) return hr;
  if (FAILED(hr = device->CreateBuffer(&bufferDesc, nullptr, &fill))) return hr;

  // What is bound here stays bound, so Draw only has to clear and draw. A test that changes a
  // binding therefore changes the later draws of its own scene, until it binds the scene's object
  // again. The context also keeps bound objects alive after the scene drops them.
  context->OMSetRenderTargets(1, &targetView, depthView);
  // The stencil reference 1 has no influence: both faces compare with ALWAYS, and none of their
  // operations writes the reference.
  context->OMSetDepthStencilState(depthState, 1);
  context->RSSetState(rasterizer);
  D3D11_VIEWPORT viewport = {0, 0, Size, Size, 0, 1};
  context->RSSetViewports(1, &viewport);
  // Three floats of four bytes each. IASetVertexBuffers takes arrays, so stride and start are
  // passed by address as arrays of one.
  UINT stride = 12;
  UINT start = 0;
  context->IASetVertexBuffers(0, 1, &vertices, &stride, &start);
  context->IASetIndexBuffer(indices, DXGI_FORMAT_R32_UINT, 0);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  context->IASetInputLayout(layout);
  context->VSSetShader(vertexShader, nullptr, 0);
  context->PSSetShader(pixelShader, nullptr, 0);
  context->VSSetConstantBuffers(0, 1, &offset);
  context->PSSetConstantBuffers(0, 1, &fill);
  return S_OK;
}

// Discarding gives the whole buffer new contents, so all 16 bytes are written. Draws recorded
// earlier keep the colour they were given, which lets a test change the fill between draws without
// waiting for the GPU. A failed map is returned to the caller and nothing is written.
HRESULT Scene::SetFill(const float color[4]) {
  D3D11_MAPPED_SUBRESOURCE mapped = {};
  HRESULT hr = context->Map(fill, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
  if (SUCCEEDED(hr)) {
    std::memcpy(mapped.pData, color, 16);
    context->Unmap(fill, 0);
  }
  return hr;
}

HRESULT Scene::SetOffset(float x, float z) {
  D3D11_MAPPED_SUBRESOURCE mapped = {};
  HRESULT hr = context->Map(offset, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
  if (SUCCEEDED(hr)) {
    // z is negated because a smaller depth is nearer under the LESS test. SetOffset(1, 0.25)
    // writes {1, 0, -0.25, 0}, which brings the triangle from depth 0.5 to 0.25.
    const float shift[4] = {x, 0, -z, 0};
    std::memcpy(mapped.pData, shift, 16);
    context->Unmap(offset, 0);
  }
  return hr;
}

void Scene::Draw() {
  // Opaque black makes an undrawn pixel read as 0xff000000. The depth clear to 1.0 lets the
  // triangle at 0.5 pass LESS; without it a second Draw at the same depth would fail against the
  // first one's depth and leave the old picture. The clears use the scene's own views, so a test
  // that binds another target must clear that one itself.
  const float black[] = {0, 0, 0, 1};
  context->ClearRenderTargetView(targetView, black);
  context->ClearDepthStencilView(depthView, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
  context->DrawIndexed(3, 0, 0);
}

UINT32 Scene::Pixel(UINT x, UINT y) {
  // The target itself cannot be mapped, so it is copied into the staging texture first. The map
  // for reading is asked for without the do-not-wait flag and so waits until the GPU has finished
  // the copy and the draws before it. This makes each call of Pixel a synchronisation point, which
  // the discard test depends on.
  context->CopyResource(staging, target);
  D3D11_MAPPED_SUBRESOURCE mapped = {};
  if (FAILED(context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
    // Zero stands for a failed map. It has alpha 0, so it cannot be taken for the opaque red,
    // green or black that the tests look for.
    return 0;
  }
  UINT32 pixel = 0;
  // Rows may be padded, so the row step is RowPitch and not the width times 4. Pixel (4, 8), for
  // example, lies at 8 * RowPitch + 16. The bytes are copied out before Unmap, after which the
  // pointer is no longer valid.
  std::memcpy(&pixel, static_cast<const BYTE*>(mapped.pData) + y * mapped.RowPitch + x * 4, 4);
  context->Unmap(staging, 0);
  return pixel;
}

// Drops the scene's objects, then the context, then the device. Objects that are still bound live
// on through the context until it goes, so the device comes last and its returned count shows
// whether something still refers to it. A result of 0 also comes back when no device was made,
// which lets the fault tests call this after a failed creation. Calling it twice does nothing
// more.
ULONG Scene::Release() {
  Drop(staging);
  Drop(fill);
  Drop(offset);
  Drop(indices);
  Drop(vertices);
  Drop(layout);
  Drop(pixelShader);
  Drop(vertexShader);
  Drop(rasterizer);
  Drop(depthState);
  Drop(depthView);
  Drop(depth);
  Drop(targetView);
  Drop(target);
  Drop(context);
  ULONG left = 0;
  if (device != nullptr) {
    left = device->Release();
    device = nullptr;
  }
  return left;
}

const float Red[] = {1, 0, 0, 1};
const float Green[] = {0, 1, 0, 1};
// The texture stores red, green, blue and alpha as successive bytes, and a little-endian read puts
// red in the lowest one. Red with full alpha is therefore 0xff0000ff, and green is 0xff00ff00.
const UINT32 RedPixel = 0xff0000ff;
const UINT32 GreenPixel = 0xff00ff00;

class PlatformTest : public ::testing::Test {
protected:
  // Armed faults and the record of calls outlive a test's local variables. Clearing them here also
  // covers a test that an ASSERT left early, so an unspent fault cannot fail a call in the next
  // test. Fixtures that override TearDown must call this one.
  void TearDown() override { platformtest::ClearFaults(); }
};

// ---- Named faults --------------------------------------------------------

struct FaultCase {
  // The text has to be the fault point's own name: the plain function name, or interface and
  // method joined by two colons. It also becomes the test's name once the colons are taken out.
  const char* operation;
};

class FaultTest : public PlatformTest, public ::testing::WithParamInterface<FaultCase> {};

// Building the scene calls each operation at least once; the first call of
// the named one fails with the chosen result, and the scene builds again
// afterwards because the fault is spent.
TEST_P(FaultTest, FailsTheNamedCallOnceWithTheChosenResult) {
  const HRESULT chosen = E_OUTOFMEMORY;
  // Armed before Build, so the first matching call that Build makes is the one that fails. Build
  // makes several buffers and textures, and in those cases it stops at the first of them with the
  // others still null.
  platformtest::FailCall(GetParam().operation, chosen);
  Scene scene;
  HRESULT hr = scene.Build(0);
  // Build maps nothing, so for this case it must succeed with the fault still waiting. SetFill
  // then makes the first map and receives the chosen result.
  if (std::string(GetParam().operation) == "ID3D11DeviceContext::Map") {
    ASSERT_EQ(S_OK, hr);
    hr = scene.SetFill(Red);
  }
  EXPECT_EQ(chosen, hr);
  // Whatever Build had made when it stopped must go with this release: the device's count and the
  // process's live objects both have to reach zero. The second is an absolute check, so objects
  // left over from elsewhere in the process would fail it as well.
  EXPECT_EQ(0u, scene.Release());
  EXPECT_EQ(0, platformtest::LiveObjectCount());

  Scene again;
  EXPECT_EQ(S_OK, again.Build(0));
  EXPECT_EQ(S_OK, again.SetFill(Red));
  EXPECT_EQ(0u, again.Release());
}

INSTANTIATE_TEST_SUITE_P(Platform, FaultTest,
                         ::testing::Values(FaultCase{"D3D11CreateDevice"},
                                           FaultCase{"ID3D11Device::CreateBuffer"},
                                           FaultCase{"ID3D11Device::CreateTexture2D"},
                                           FaultCase{"ID3D11Device::CreateRenderTargetView"},
                                           FaultCase{"ID3D11Device::CreateDepthStencilView"},
                                           FaultCase{"ID3D11Device::CreateDepthStencilState"},
                                           FaultCase{"ID3D11Device::CreateRasterizerState"},
                                           FaultCase{"ID3D11Device::CreateVertexShader"},
                                           FaultCase{"ID3D11Device::CreatePixelShader"},
                                           FaultCase{"ID3D11Device::CreateInputLayout"},
                                           FaultCase{"ID3D11DeviceContext::Map"}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                           // GoogleTest accepts letters, digits and underscores in a parameter's
                           // name, so the colons are removed: ID3D11Device::CreateBuffer becomes
                           // ID3D11DeviceCreateBuffer.
                           std::string name = info.param.operation;
                           std::string clean;
                           for (char c : name) {
                             if (c != ':') clean.push_back(c);
                           }
                           return clean;
                         });

TEST_F(PlatformTest, FailsOnlyTheNthCallAndNullsItsResult) {
  Scene scene;
  ASSERT_EQ(S_OK, scene.Build(0));
  // The 2 counts from this moment, not from the start of the device: the four buffers that Build
  // made are not included. The first call below succeeds, the second fails and the third succeeds
  // again.
  platformtest::FailCall("ID3D11Device::CreateBuffer", E_INVALIDARG, 2);
  D3D11_BUFFER_DESC desc = {16, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
  ID3D11Buffer* buffers[3] = {};
  // An address that is not null and is not followed. It goes into the out parameter of the failing
  // call, so the null found there afterwards must have been written by that call.
  ID3D11Buffer* poison = reinterpret_cast<ID3D11Buffer*>(&desc);
  buffers[1] = poison;
  EXPECT_EQ(S_OK, scene.device->CreateBuffer(&desc, nullptr, &buffers[0]));
  EXPECT_EQ(E_INVALIDARG, scene.device->CreateBuffer(&desc, nullptr, &buffers[1]));
  EXPECT_EQ(nullptr, buffers[1]);
  EXPECT_EQ(S_OK, scene.device->CreateBuffer(&desc, nullptr, &buffers[2]));
  // The middle entry was nulled by the failed call and has nothing to release; the other two must
  // go before the device's count can be 0.
  Drop(buffers[0]);
  Drop(buffers[2]);
  EXPECT_EQ(0u, scene.Release());
}

// The record names each call with a fault point as it begins, with the live
// objects and the time at that moment; clearing the faults forgets it.
TEST_F(PlatformTest, TheRecordNamesAndTimesEachCallAsItBegins) {
  // Taken before recording starts and again after Build returns, so the two times enclose all the
  // recorded ones. The steady clock does not run backwards, which makes the order checks below
  // meaningful.
  const auto before = std::chrono::steady_clock::now();
  platformtest::RecordCalls();
  Scene scene;
  ASSERT_EQ(S_OK, scene.Build(0));
  const auto after = std::chrono::steady_clock::now();
  const std::vector<std::string> calls = platformtest::RecordedCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ("D3D11CreateDevice", calls.front());
  const std::vector<std::chrono::steady_clock::time_point> times =
      platformtest::RecordedCallTimes();
  // The names, times and live counts are parallel lists: entry i of each belongs to the same call.
  // Their sizes are checked before the entries are compared.
  ASSERT_EQ(calls.size(), times.size());
  EXPECT_LE(before, times.front());
  EXPECT_LE(times.back(), after);
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  const std::vector<long> live = platformtest::LiveObjectsAtRecordedCalls();
  ASSERT_EQ(calls.size(), live.size());
  // A call is noted as it begins, so the device that D3D11CreateDevice is about to make is not
  // counted yet. This needs a process with no live objects left over when the test starts.
  EXPECT_EQ(0, live.front());
  EXPECT_EQ(0u, scene.Release());

  platformtest::ClearFaults();
  EXPECT_TRUE(platformtest::RecordedCalls().empty());
  EXPECT_TRUE(platformtest::RecordedCallTimes().empty());
  EXPECT_TRUE(platformtest::LiveObjectsAtRecordedCalls().empty());
}

TEST_F(PlatformTest, AFailedMapHandsOutNoMemory) {
  Scene scene;
  ASSERT_EQ(S_OK, scene.Build(0));
  platformtest::FailCall("ID3D11DeviceContext::Map", E_OUTOFMEMORY);
  // Filled with a real address and pitches beforehand, so a null pointer after the failed map
  // shows that the call cleared it and did not simply leave the structure alone.
  D3D11_MAPPED_SUBRESOURCE mapped = {&scene, 7, 7};
  EXPECT_EQ(E_OUTOFMEMORY, scene.context->Map(scene.fill, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
  EXPECT_EQ(nullptr, mapped.pData);
  EXPECT_EQ(0u, scene.Release());
}

// ---- Live objects ----------------------------------------------------------

TEST_F(PlatformTest, EveryObjectIsGoneOnceEachReferenceIsReleased) {
  // The count covers the whole process, so the test measures the difference from here instead of
  // expecting a fixed number.
  const long before = platformtest::LiveObjectCount();
  Scene scene;
  ASSERT_EQ(S_OK, scene.Build(0));
  ASSERT_EQ(S_OK, scene.SetFill(Green));
  scene.Draw();
  EXPECT_EQ(GreenPixel, scene.CentrePixel());
  // Device, context and the fourteen objects of the scene.
  EXPECT_EQ(before + 16, platformtest::LiveObjectCount());

  // Released while still bound and with GPU work recorded against them.
  scene.Draw();
  // The draw just above has been recorded but not read back, so the context still holds its
  // bindings and its recording when the scene lets go. The device's count and the live-object
  // count must both come down regardless.
  EXPECT_EQ(0u, scene.Release());
  EXPECT_EQ(before, platformtest::LiveObjectCount());
}

TEST_F(PlatformTest, ViewsAndBindingsKeepWhatTheyNeedAlive) {
  Scene scene;
  ASSERT_EQ(S_OK, scene.Build(0));
  // The later checks are written as steps down from this number: 2 fewer when the target and its
  // view go, 4 fewer when the vertex buffer and the layout have gone too.
  const long built = platformtest::LiveObjectCount();
  // The view holds the texture, out of the program's count: releasing the
  // scene's reference leaves it.
  Drop(scene.target);
  EXPECT_EQ(built, platformtest::LiveObjectCount());
  ID3D11Resource* resource = nullptr;
  // GetResource adds a reference for the caller. It is the only one the program holds at this
  // point, so the Release below returns 0 although the texture lives on through its view.
  scene.targetView->GetResource(&resource);
  ASSERT_NE(nullptr, resource);
  EXPECT_EQ(0u, resource->Release());
  EXPECT_EQ(built, platformtest::LiveObjectCount());
  // Bound, the view lives on without the program, and its texture with it.
  Drop(scene.targetView);
  EXPECT_EQ(built, platformtest::LiveObjectCount());
  scene.Draw();
  // Unbinding removes the last hold on the colour view, and the view was the last hold on its
  // texture, hence 2 fewer. The depth view is unbound as well, but the scene still owns a
  // reference to it, so it stays counted.
  scene.context->OMSetRenderTargets(0, nullptr, nullptr);
  EXPECT_EQ(built - 2, platformtest::LiveObjectCount());
  // ClearState lets go of what only the context held.
  Drop(scene.vertices);
  // Like the vertex buffer, the layout is still bound, so dropping the program's reference does
  // not lower the count until ClearState.
  Drop(scene.layout);
  EXPECT_EQ(built - 2, platformtest::LiveObjectCount());
  scene.context->ClearState();
  EXPECT_EQ(built - 4, platformtest::LiveObjectCount());
  EXPECT_EQ(0u, scene.Release());
}

// ---- Validation -------------------------------------------------------------

TEST_F(PlatformTest, TheDebugFlagRunsTheSceneUnderValidationWithoutAMessage) {
  if (!platformtest::ValidationAvailable()) {
    GTEST_SKIP() << "VK_LAYER_KHRONOS_validation is not installed";
  }
  // Read before the device is made and compared after it is released, so messages about creation,
  // drawing and destruction all count against the test.
  const long before = platformtest::ValidationMessageCount();
  Scene scene;
  ASSERT_EQ(S_OK, scene.Build(D3D11_CREATE_DEVICE_DEBUG));
  EXPECT_EQ(UINT(D3D11_CREATE_DEVICE_DEBUG), scene.device->GetCreationFlags());
  // Three frames with a changed fill each time, so the constant buffer is discarded while earlier
  // draws are pending, under validation. The last colour is red, which is what the centre must
  // show.
  for (const float* color : {Red, Green, Red}) {
    ASSERT_EQ(S_OK, scene.SetFill(color));
    scene.Draw();
  }
  EXPECT_EQ(RedPixel, scene.CentrePixel());
  EXPECT_EQ(0u, scene.Release());
  EXPECT_EQ(before, platformtest::ValidationMessageCount());
}

// ---- Discard maps --------------------------------------------------------

// Each draw reads the contents of the discard-maps before it, although the
// GPU runs none of them until the read-back: red over the whole target, then
// green moved right by half the target and nearer, so that it passes LESS.
TEST_F(PlatformTest, DiscardGivesFreshMemoryOnlyWhileEarlierDrawsArePending) {
  Scene scene;
  ASSERT_EQ(S_OK, scene.Build(0));
  // Mapped by hand here instead of through SetFill, because the test compares the addresses that
  // the successive maps hand out.
  D3D11_MAPPED_SUBRESOURCE first = {};
  ASSERT_EQ(S_OK, scene.context->Map(scene.fill, 0, D3D11_MAP_WRITE_DISCARD, 0, &first));
  std::memcpy(first.pData, Red, 16);
  scene.context->Unmap(scene.fill, 0);
  ASSERT_EQ(S_OK, scene.SetOffset(0.0f, 0.0f));
  scene.Draw();

  D3D11_MAPPED_SUBRESOURCE second = {};
  ASSERT_EQ(S_OK, scene.context->Map(scene.fill, 0, D3D11_MAP_WRITE_DISCARD, 0, &second));
  // The first draw has been recorded and still has to read the red fill from the first address.
  // Handing that memory out again would let the green written next change the earlier draw.
  EXPECT_NE(first.pData, second.pData);
  std::memcpy(second.pData, Green, 16);
  scene.context->Unmap(scene.fill, 0);
  // Clip space is 2 wide, so a shift of 1 is half the target, or 8 pixels: the triangle now begins
  // at x = 8. Its depth goes from 0.5 to 0.25 and passes LESS against the red triangle.
  ASSERT_EQ(S_OK, scene.SetOffset(1.0f, 0.25f));
  // Drawn directly and not through Draw, whose clears would wipe out the red triangle that the
  // left half must still show.
  scene.context->DrawIndexed(3, 0, 0);

  // Pixel (4, 8) lies left of the moved triangle and keeps the red one; pixel (12, 8), checked
  // next, lies inside it. Both colours together show that each draw used the contents written just
  // before it.
  EXPECT_EQ(RedPixel, scene.Pixel(Size / 4, Size / 2));
  EXPECT_EQ(GreenPixel, scene.Pixel(3 * Size / 4, Size / 2));

  // The read-back waited for the GPU: nothing reads the memory any more, and
  // the next discard writes over it in place.
  D3D11_MAPPED_SUBRESOURCE third = {};
  ASSERT_EQ(S_OK, scene.context->Map(scene.fill, 0, D3D11_MAP_WRITE_DISCARD, 0, &third));
  EXPECT_EQ(second.pData, third.pData);
  std::memcpy(third.pData, Red, 16);
  scene.context->Unmap(scene.fill, 0);
  scene.Draw();
  // The offset buffer has not been written since, so the triangle is still shifted to the right
  // half. That is why x = 12 is read and not the centre's left side.
  EXPECT_EQ(RedPixel, scene.Pixel(3 * Size / 4, Size / 2));
  EXPECT_EQ(0u, scene.Release());
}

// A long stretch of frames with no read-back between them: the work is
// submitted on the way, and the last frame is what the target holds.
TEST_F(PlatformTest, ManyFramesWithoutAReadBackEndWithTheLastOne) {
  Scene scene;
  ASSERT_EQ(S_OK, scene.Build(0));
  // The count is odd, so the last frame has index 3000, which is even and therefore red. Had the
  // final frame been lost, green would be left in the target.
  for (int frame = 0; frame < 3001; ++frame) {
    ASSERT_EQ(S_OK, scene.SetFill(frame % 2 == 0 ? Red : Green));
    scene.Draw();
  }
  EXPECT_EQ(RedPixel, scene.CentrePixel());
  EXPECT_EQ(0u, scene.Release());
}

// A clear reaches the whole view even when the rendering that follows it
// covers less: here a target twice the depth buffer's size, so the draw's
// area is the depth buffer's.
TEST_F(PlatformTest, AClearCoversAllOfATargetLargerThanTheDrawThatFollows) {
  Scene scene;
  ASSERT_EQ(S_OK, scene.Build(0));
  D3D11_TEXTURE2D_DESC desc = {};
  scene.target->GetDesc(&desc);
  // 32 by 32 against the 16 by 16 depth buffer. The other fields come from the scene's target, so
  // the format stays the one that the pixel program writes.
  desc.Width = desc.Height = 2 * Size;
  ID3D11Texture2D* large = nullptr;
  ID3D11RenderTargetView* largeView = nullptr;
  ID3D11Texture2D* largeStaging = nullptr;
  ASSERT_EQ(S_OK, scene.device->CreateTexture2D(&desc, nullptr, &large));
  ASSERT_EQ(S_OK, scene.device->CreateRenderTargetView(large, nullptr, &largeView));
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  ASSERT_EQ(S_OK, scene.device->CreateTexture2D(&desc, nullptr, &largeStaging));

  // This replaces the binding that Build made, but the viewport stays at 16 by 16, as does the
  // depth view. Scene::Draw would clear the scene's own target, so the clears and the draw are
  // written out below.
  scene.context->OMSetRenderTargets(1, &largeView, scene.depthView);
  ASSERT_EQ(S_OK, scene.SetFill(Green));
  ASSERT_EQ(S_OK, scene.SetOffset(0.0f, 0.0f));
  scene.context->ClearRenderTargetView(largeView, Red);
  scene.context->ClearDepthStencilView(scene.depthView, D3D11_CLEAR_DEPTH, 1.0f, 0);
  scene.context->DrawIndexed(3, 0, 0);

  scene.context->CopyResource(largeStaging, large);
  D3D11_MAPPED_SUBRESOURCE mapped = {};
  ASSERT_EQ(S_OK, scene.context->Map(largeStaging, 0, D3D11_MAP_READ, 0, &mapped));
  // Works as Scene::Pixel does, but on the large staging texture, which stays mapped while several
  // pixels are read.
  auto pixel = [&mapped](UINT x, UINT y) {
    UINT32 value = 0;
    std::memcpy(&value, static_cast<const BYTE*>(mapped.pData) + y * mapped.RowPitch + x * 4, 4);
    return value;
  };
  // With the sizes put in, the three points are (8, 8) inside the drawn area, (24, 8) to its right
  // and (31, 31) in the last corner. The latter two must show the clear's red, which a clear
  // limited to the draw's area would not have given them.
  EXPECT_EQ(GreenPixel, pixel(Size / 2, Size / 2)) << "inside the draw's area";
  EXPECT_EQ(RedPixel, pixel(Size + Size / 2, Size / 2)) << "beside it";
  EXPECT_EQ(RedPixel, pixel(2 * Size - 1, 2 * Size - 1)) << "the far corner";
  scene.context->Unmap(largeStaging, 0);

  Drop(largeStaging);
  Drop(largeView);
  Drop(large);
  EXPECT_EQ(0u, scene.Release());
}

// ---- Depth-stencil formats ---------------------------------------------------

class DepthFormatTest : public PlatformTest, public ::testing::WithParamInterface<bool> {
protected:
  void TearDown() override {
    // The choice of format outlives the device, so it is put back before the base class clears the
    // faults; otherwise later tests would run on the fallback.
    platformtest::UseDepthStencilFallback(false);
    PlatformTest::TearDown();
  }
};

// D24_UNORM_S8_UINT reads back in Direct3D's packing (depth in the low 24
// bits, stencil in the high 8) whether Vulkan holds it as D24S8 or as the
// D32S8 stand-in, and the stencil counts a front face failing the depth test.
TEST_P(DepthFormatTest, ReadsBackPackedAndCountsDepthFailures) {
  // Set before Build, because the scene's depth texture is made there.
  platformtest::UseDepthStencilFallback(GetParam());
  Scene scene;
  ASSERT_EQ(S_OK, scene.Build(0));
  ASSERT_EQ(S_OK, scene.SetFill(Red));
  // Cleared to 0.25, nearer than the triangle's 0.5, so every covered pixel fails the depth test.
  // The stencil starts at 5 so that a count up, a count down and no change can be told apart as 6,
  // 4 and 5.
  scene.context->ClearDepthStencilView(scene.depthView, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL,
                                       0.25f, 5);
  scene.context->DrawIndexed(3, 0, 0);  // at depth 0.5: fails LESS

  D3D11_TEXTURE2D_DESC desc = {};
  scene.depth->GetDesc(&desc);
  // The rest of the description comes from the depth texture itself, so size and format agree and
  // the whole texture can be copied.
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  ID3D11Texture2D* staging = nullptr;
  ASSERT_EQ(S_OK, scene.device->CreateTexture2D(&desc, nullptr, &staging));
  scene.context->CopyResource(staging, scene.depth);
  D3D11_MAPPED_SUBRESOURCE mapped = {};
  ASSERT_EQ(S_OK, scene.context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped));
  EXPECT_EQ(Size * 4, mapped.RowPitch);
  UINT32 texel = 0;
  // Texel (7, 3), at 3 rows and 7 times 4 bytes. The triangle covers the target and the clear was
  // uniform, so another texel would serve as well; one with differing coordinates also exercises
  // the row pitch.
  std::memcpy(&texel, static_cast<const BYTE*>(mapped.pData) + 3 * mapped.RowPitch + 4 * 7, 4);
  scene.context->Unmap(staging, 0);
  Drop(staging);

  // The stencil sits in the top 8 bits. It must be 5 + 1, since one front face failed the depth
  // test once.
  EXPECT_EQ(6u, texel >> 24);
  // 0.25 * 16777215 is 4194303.75, which no 24-bit integer equals. The tolerance of 1 admits the
  // neighbours 4194303 and 4194304, so either rounding passes.
  const double quarter = 0.25 * 0xffffff;
  EXPECT_NEAR(quarter, double(texel & 0xffffff), 1.0);
  // The colour target has not been cleared in this test, so no particular colour is expected, just
  // not the red that the failed draw would have written.
  EXPECT_NE(RedPixel, scene.CentrePixel());
  EXPECT_EQ(0u, scene.Release());
}

INSTANTIATE_TEST_SUITE_P(Platform, DepthFormatTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "D32S8StandIn" : "D24S8");
                         });

// ---- Outside the subset ----------------------------------------------------

// A call outside the subset: what it answers, and whether it left its out
// pointer null.
struct UnimplementedCase {
  // Becomes the test's name as it stands, so it may hold letters, digits and underscores but no
  // spaces.
  const char* name;
  HRESULT expected;
  // Makes the call on the scene; *made is what the call handed out.
  std::function<HRESULT(Scene&, IUnknown** made)> call;
};

void PrintTo(const UnimplementedCase& c, std::ostream* out) {
  *out << c.name;
}

class UnimplementedTest : public PlatformTest,
                          public ::testing::WithParamInterface<UnimplementedCase> {};

// The call's out pointer is passed back through made, so one body can check every case: the
// expected result and no object. An object handed out against expectation fails the test and is
// then released, so that the device's count is not upset as well.
TEST_P(UnimplementedTest, AnswersWithoutHandingOutAnObject) {
  Scene scene;
  ASSERT_EQ(S_OK, scene.Build(0));
  IUnknown* made = nullptr;
  EXPECT_EQ(GetParam().expected, GetParam().call(scene, &made));
  EXPECT_EQ(nullptr, made);
  if (made != nullptr) made->Release();
  EXPECT_EQ(0u, scene.Release());
}

// A texture of a description like the scene's target's, changed by change.
HRESULT CreateTextureLikeTheTarget(Scene& s, void (*change)(D3D11_TEXTURE2D_DESC&),
                                   ID3D11Texture2D** texture) {
  D3D11_TEXTURE2D_DESC desc = {};
  s.target->GetDesc(&desc);
  change(desc);
  return s.device->CreateTexture2D(&desc, nullptr, texture);
}

// This overload serves the table, whose calls give back an IUnknown. The texture is received
// through a pointer of its own type and then assigned, and a null one arrives as null.
HRESULT CreateTextureLikeTheTarget(Scene& s, void (*change)(D3D11_TEXTURE2D_DESC&),
                                   IUnknown** made) {
  ID3D11Texture2D* texture = nullptr;
  const HRESULT hr = CreateTextureLikeTheTarget(s, change, &texture);
  *made = texture;
  return hr;
}

const UnimplementedCase UnimplementedCases[] = {
    {"DeferredContext", E_NOTIMPL,
     [](Scene& s, IUnknown** made) {
       // A typed local receives the result because the interface asks for a pointer to a pointer
       // of that type; assigning it to *made afterwards converts it to the base interface.
       ID3D11DeviceContext* deferred = nullptr;
       const HRESULT hr = s.device->CreateDeferredContext(0, &deferred);
       *made = deferred;
       return hr;
     }},
    {"ExceptionMode", E_NOTIMPL,
     [](Scene& s, IUnknown**) { return s.device->SetExceptionMode(0); }},
    {"CentredMultisamplePattern", E_NOTIMPL,
     [](Scene& s, IUnknown** made) {
       return CreateTextureLikeTheTarget(
           s,
           [](D3D11_TEXTURE2D_DESC& d) {
             d.SampleDesc = {4, D3D11_CENTER_MULTISAMPLE_PATTERN};
           },
           made);
     }},
    // Shaders do not read multisampled textures here.
    {"ViewOfAMultisampledTextureForShaders", E_NOTIMPL,
     [](Scene& s, IUnknown** made) {
       ID3D11Texture2D* texture = nullptr;
       // The multisampled texture itself must be accepted; only the view for shaders is refused.
       // If the texture is missing, E_FAIL comes back, which does not equal the expected
       // E_NOTIMPL, so the case cannot pass by accident.
       EXPECT_EQ(S_OK, CreateTextureLikeTheTarget(
                           s,
                           [](D3D11_TEXTURE2D_DESC& d) {
                             d.SampleDesc.Count = 4;
                             d.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
                           },
                           &texture));
       if (texture == nullptr) return E_FAIL;
       ID3D11ShaderResourceView* view = nullptr;
       const HRESULT hr = s.device->CreateShaderResourceView(texture, nullptr, &view);
       *made = view;
       // The texture is the case's own and goes before it returns, or the scene's final count
       // would not be 0.
       texture->Release();
       return hr;
     }},
    {"DynamicTextureOfTwoMips", E_NOTIMPL,
     [](Scene& s, IUnknown** made) {
       return CreateTextureLikeTheTarget(
           s,
           [](D3D11_TEXTURE2D_DESC& d) {
             // Usage, binding and CPU access form a valid dynamic texture, so the second mip level
             // is the one thing here outside the subset. The target's render-target binding has to
             // be replaced because dynamic resources may not be bound for output.
             d.Usage = D3D11_USAGE_DYNAMIC;
             d.BindFlags = D3D11_BIND_SHADER_RESOURCE;
             d.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
             d.MipLevels = 2;
           },
           made);
     }},
    {"ReadOnlyDepthView", E_NOTIMPL,
     [](Scene& s, IUnknown** made) {
       D3D11_DEPTH_STENCIL_VIEW_DESC readOnly = {};
       // The format is the texture's own, so the read-only flag is what the refusal must be about.
       readOnly.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
       readOnly.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
       readOnly.Flags = D3D11_DSV_READ_ONLY_DEPTH;
       ID3D11DepthStencilView* view = nullptr;
       const HRESULT hr = s.device->CreateDepthStencilView(s.depth, &readOnly, &view);
       *made = view;
       return hr;
     }},
    {"ReferenceDevice", E_NOTIMPL,
     [](Scene&, IUnknown** made) {
       ID3D11Device* other = nullptr;
       D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
       const HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_REFERENCE, nullptr, 0, &level,
                                            1, D3D11_SDK_VERSION, &other, nullptr, nullptr);
       *made = other;
       return hr;
     }},
    // A command list comes only from a deferred context.
    {"CommandListOfTheImmediateContext", DXGI_ERROR_INVALID_CALL,
     [](Scene& s, IUnknown**) {
       // (The platform only names ID3D11CommandList: none is ever made.)
       ID3D11CommandList* list = nullptr;
       const HRESULT hr = s.context->FinishCommandList(FALSE, &list);
       // Checked here and not through made: the interface is only named, so its pointer cannot be
       // converted to IUnknown.
       EXPECT_EQ(nullptr, list);
       return hr;
     }},
};

INSTANTIATE_TEST_SUITE_P(Platform, UnimplementedTest, ::testing::ValuesIn(UnimplementedCases),
                         [](const ::testing::TestParamInfo<UnimplementedCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

// ---- Debug reports --------------------------------------------------------

namespace {

// What the code under test writes to stderr while it runs.
std::string CapturedStderr(const std::function<void()>& run) {
  // Text buffered before the redirection must go to the real stderr, so it is flushed first. The
  // redirection works on file descriptor 2 and thus catches whatever the process writes there,
  // through the C library or not. A failing ASSERT inside run returns from run alone, so stderr is
  // put back even then.
  std::fflush(stderr);
  FILE* file = std::tmpfile();
  // run is not called in this case. The text returned is neither empty nor the start of an
  // expected line, so the comparisons made with it fail and do not pass silently.
  if (file == nullptr) return "(no temporary file)";
  const int saved = dup(2);
  dup2(fileno(file), 2);
  run();
  // Flushed again while descriptor 2 still points at the file; later, the buffered text would land
  // on the real stderr and be missing from the result.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  // The duplicated descriptor shares its position with the file, so after the writes the position
  // is at the end and must go back to the start before reading.
  std::rewind(file);
  char buffer[512];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

// What the DXGI cases present with: a headless window and a factory, and on
// first use a swap chain for the window on the scene's device.
struct Presentation {
  // Headless windows are switched on before the window is made, so no display is needed. An
  // instance lives inside one case's call and thus ends before the test releases the scene, whose
  // final count must be 0.
  explicit Presentation(Scene& scene) : scene(scene) {
    platformtest::UseHeadlessWindows(1024, 768);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"RefusalTest";
    // The result is not looked at: later cases register the same class name again in the same
    // process, and CreateWindowExW needs no more than that the class exists. The name has to match
    // the one used there.
    RegisterClassExW(&wc);
    window = CreateWindowExW(0, L"RefusalTest", L"Refusal test", WS_POPUP, 0, 0, Size, Size,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory));
  }
  ~Presentation() {
    // The swap chain goes before the factory that made it and before the window it presents to.
    Drop(swapChain);
    Drop(factory);
    if (window != nullptr) DestroyWindow(window);
  }
  // Copies are ruled out because the destructor releases raw pointers and destroys the window; a
  // copy would do both a second time.
  Presentation(const Presentation&) = delete;
  Presentation& operator=(const Presentation&) = delete;

  // A description that SwapChain uses as it is. The cases that expect a refusal take a copy and
  // spoil one field. Width and height stay 0, which in DXGI means the size of the window's client
  // area.
  DXGI_SWAP_CHAIN_DESC Desc() const {
    DXGI_SWAP_CHAIN_DESC desc = {};
    desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    return desc;
  }
  IDXGISwapChain* SwapChain() {
    DXGI_SWAP_CHAIN_DESC desc = Desc();
    // Made at the first call and kept, so repeated calls within a case reach the same swap chain.
    // After a failed creation null is returned, which is why callers assert the result before
    // using it.
    if (swapChain == nullptr && factory != nullptr) {
      EXPECT_EQ(S_OK, factory->CreateSwapChain(scene.device, &desc, &swapChain));
    }
    return swapChain;
  }

  Scene& scene;
  HWND window = nullptr;
  IDXGIFactory* factory = nullptr;
  IDXGISwapChain* swapChain = nullptr;
};

// A texture of the scene's size to draw into and read, with both views.
struct RenderTexture {
  explicit RenderTexture(Scene& scene) {
    D3D11_TEXTURE2D_DESC desc = {};
    scene.target->GetDesc(&desc);
    // Bound both as an output and for shaders, which is what the two cases about reading a bound
    // target need: the views refer to one resource, so binding both at once is a conflict.
    desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    EXPECT_EQ(S_OK, scene.device->CreateTexture2D(&desc, nullptr, &texture));
    if (texture != nullptr) {
      EXPECT_EQ(S_OK, scene.device->CreateRenderTargetView(texture, nullptr, &target));
      EXPECT_EQ(S_OK, scene.device->CreateShaderResourceView(texture, nullptr, &view));
    }
  }
  ~RenderTexture() {
    // These are the program's own references. What a case left bound stays alive through the
    // context until the scene is released.
    Drop(view);
    Drop(target);
    Drop(texture);
  }
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  ID3D11Texture2D* texture = nullptr;
  ID3D11RenderTargetView* target = nullptr;
  ID3D11ShaderResourceView* view = nullptr;
};

// call runs once on a debug device and once on one without the flag, so the results it expects
// must hold on both. line is compared with the start of the output, so it may stop in the middle
// of a message; one that ends in a newline fixes the whole line.
struct RefusalCase {
  const char* name;
  std::function<void(Scene&)> call;
  const char* line;  // the start of the one line a debug device writes
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

class RefusalTest : public PlatformTest, public ::testing::WithParamInterface<RefusalCase> {};

// A debug device writes one line naming the call and the broken rule, for
// the device's, the context's and DXGI's calls alike; a device without the
// flag does the same calls in silence.
TEST_P(RefusalTest, ADebugDeviceSaysWhyInOneLine) {
  for (const UINT flags : {UINT(D3D11_CREATE_DEVICE_DEBUG), 0u}) {
    SCOPED_TRACE(flags != 0 ? "debug device" : "release device");
    Scene scene;
    ASSERT_EQ(S_OK, scene.Build(flags));
    // Build stays outside the capture, so what is caught comes from the case's call, including the
    // release of objects it made.
    const std::string written = CapturedStderr([&] { GetParam().call(scene); });
    if (flags == 0) {
      EXPECT_EQ("", written);
    } else {
      // Position 0 means that the output begins with the expected text. This also fails for empty
      // output, which matters for the next check: there size() - 1 wraps round to the value that
      // find returns for nothing found.
      EXPECT_EQ(0u, written.find(GetParam().line)) << written;
      // The first newline must be the last character, so there is exactly one line, and it is
      // complete.
      EXPECT_EQ(written.size() - 1, written.find('\n')) << written;
    }
    EXPECT_EQ(0u, scene.Release());
  }
}

// An 8x8 texture of format to sample, of one mip level.
D3D11_TEXTURE2D_DESC SampledDesc(DXGI_FORMAT format) {
  // A valid description from which the cases change single fields, so that the refusal can be
  // traced to the change. Usage stays at the default, which is the zero value.
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = 8;
  desc.Height = 8;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc.Count = 1;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  return desc;
}

// GenerateMips through a view of viewFormat (the texture's own format for
// DXGI_FORMAT_UNKNOWN) of a two-mip texture of textureFormat made with misc.
void GenerateMipsThrough(Scene& s, DXGI_FORMAT textureFormat, UINT misc, DXGI_FORMAT viewFormat) {
  D3D11_TEXTURE2D_DESC desc = SampledDesc(textureFormat);
  // Two levels of 8 by 8 and 4 by 4, so there is one level to generate. Direct3D asks for both the
  // shader and the render-target binding on a texture made with the generate-mips flag, hence the
  // extra bind flag.
  desc.MipLevels = 2;
  desc.BindFlags |= D3D11_BIND_RENDER_TARGET;
  desc.MiscFlags = misc;
  ID3D11Texture2D* texture = nullptr;
  ASSERT_EQ(S_OK, s.device->CreateTexture2D(&desc, nullptr, &texture));
  D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc = {};
  viewDesc.Format = viewFormat;
  viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  // The most detailed level is 0 and the view spans 2 levels, the whole texture.
  viewDesc.Texture2D = {0, 2};
  ID3D11ShaderResourceView* view = nullptr;
  EXPECT_EQ(S_OK, s.device->CreateShaderResourceView(
                      texture, viewFormat == DXGI_FORMAT_UNKNOWN ? nullptr : &viewDesc, &view));
  // The creations before this must succeed, so the one line written comes from here.
  s.context->GenerateMips(view);
  Drop(view);
  texture->Release();
}

// A case starts from a freshly built scene with everything bound, breaks a rule and names the line
// expected for it. The texts pin the messages' wording, so a message changed in the platform has
// to be changed here too. Objects that a case makes are released inside its call, because the
// scene's count is checked right after it.
const RefusalCase RefusalCases[] = {
    {"DrawWithoutIndices",
     [](Scene& s) {
       s.context->IASetIndexBuffer(nullptr, DXGI_FORMAT_R32_UINT, 0);
       s.context->DrawIndexed(3, 0, 0);
     },
     "D3D11 ERROR: ID3D11DeviceContext::DrawIndexed: no index buffer is bound"},
    {"DrawWithoutVertexShader",
     [](Scene& s) {
       s.context->VSSetShader(nullptr, nullptr, 0);
       s.context->Draw(3, 0);
     },
     "D3D11 ERROR: ID3D11DeviceContext::Draw: no vertex shader is bound"},
    {"DrawWithAnEmptyViewport",
     [](Scene& s) {
       // The width is 0 and the height is not, so one empty dimension is enough to have the draw
       // refused.
       D3D11_VIEWPORT empty = {0, 0, 0, Size, 0, 1};
       s.context->RSSetViewports(1, &empty);
       s.context->DrawIndexed(3, 0, 0);
     },
     "D3D11 ERROR: ID3D11DeviceContext::DrawIndexed: no viewport of positive size"},
    {"DrawWithAnInputTheLayoutLacks",
     [](Scene& s) {
       s.context->IASetInputLayout(nullptr);
       s.context->DrawIndexed(3, 0, 0);
     },
     "D3D11 ERROR: ID3D11DeviceContext::DrawIndexed: the vertex program reads inputs but no "
     "input layout"},
    {"DrawWithAnUnknownTopology",
     [](Scene& s) {
       s.context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED);
       s.context->DrawIndexed(3, 0, 0);
     },
     "D3D11 ERROR: ID3D11DeviceContext::DrawIndexed: no primitive topology"},
    {"MapOfNothing",
     [](Scene& s) {
       D3D11_MAPPED_SUBRESOURCE mapped;
       EXPECT_EQ(E_INVALIDARG, s.context->Map(nullptr, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
     },
     "D3D11 ERROR: ID3D11DeviceContext::Map: pResource is null"},
    {"MapForAWayTheUsageForbids",
     [](Scene& s) {
       D3D11_MAPPED_SUBRESOURCE mapped;
       // The vertex buffer was made with default usage and without CPU access, so it cannot be
       // mapped for writing.
       EXPECT_EQ(E_INVALIDARG, s.context->Map(s.vertices, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
     },
     "D3D11 ERROR: ID3D11DeviceContext::Map: the resource's usage"},
    {"CopyBetweenBuffersOfOtherSizes",
     [](Scene& s) { s.context->CopyResource(s.vertices, s.indices); },
     "D3D11 ERROR: ID3D11DeviceContext::CopyResource: the buffers differ in size"},
    {"TooManyVertexBuffers",
     [](Scene& s) {
       ID3D11Buffer* buffers[2] = {s.vertices, s.vertices};
       UINT strides[2] = {12, 12}, offsets[2] = {0, 0};
       // 31 + 2 is 33, one more than the 32 input slots. The first of the two buffers would have
       // fitted, but the sum is what the rule looks at.
       s.context->IASetVertexBuffers(31, 2, buffers, strides, offsets);
     },
     "D3D11 ERROR: ID3D11DeviceContext::IASetVertexBuffers: StartSlot + NumBuffers"},
    {"RasterizerStateOfAnUnknownFill",
     [](Scene& s) {
       D3D11_RASTERIZER_DESC desc = {};
       desc.FillMode = static_cast<D3D11_FILL_MODE>(1);  // no fill mode
       desc.CullMode = D3D11_CULL_BACK;
       ID3D11RasterizerState* state = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreateRasterizerState(&desc, &state));
     },
     "D3D11 ERROR: ID3D11Device::CreateRasterizerState: FillMode"},
    {"DepthStencilStateOfAnUnknownComparison",
     [](Scene& s) {
       D3D11_DEPTH_STENCIL_DESC desc = {};
       desc.DepthFunc = static_cast<D3D11_COMPARISON_FUNC>(0);
       ID3D11DepthStencilState* state = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreateDepthStencilState(&desc, &state));
     },
     "D3D11 ERROR: ID3D11Device::CreateDepthStencilState: DepthFunc"},
    {"InputLayoutWithOneSemanticTwice",
     [](Scene& s) {
       // The names differ in case alone and both have index 0; semantics are compared without
       // case, so they are the same one. The bytecode passed is null, so the duplicate must be
       // reported ahead of any complaint about that.
       const D3D11_INPUT_ELEMENT_DESC twice[] = {
           {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
           {"position", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0}};
       ID3D11InputLayout* layout = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreateInputLayout(twice, 2, nullptr, 0, &layout));
     },
     "D3D11 ERROR: ID3D11Device::CreateInputLayout: two elements have the same semantic"},
    {"BufferOfNoBytes",
     [](Scene& s) {
       D3D11_BUFFER_DESC desc = {0, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
       ID3D11Buffer* buffer = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreateBuffer(&desc, nullptr, &buffer));
     },
     "D3D11 ERROR: ID3D11Device::CreateBuffer: ByteWidth is 0"},
    {"ImmutableBufferWithoutContents",
     [](Scene& s) {
       D3D11_BUFFER_DESC desc = {16, D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
       ID3D11Buffer* buffer = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreateBuffer(&desc, nullptr, &buffer));
     },
     "D3D11 ERROR: ID3D11Device::CreateBuffer: a D3D11_USAGE_IMMUTABLE resource has no "
     "pInitialData"},
    {"TextureOfNoWidth",
     [](Scene& s) {
       D3D11_TEXTURE2D_DESC desc = {};
       s.target->GetDesc(&desc);
       desc.Width = 0;
       ID3D11Texture2D* texture = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreateTexture2D(&desc, nullptr, &texture));
     },
     "D3D11 ERROR: ID3D11Device::CreateTexture2D: Width or Height is 0"},
    {"RenderTargetViewOfADepthTexture",
     [](Scene& s) {
       ID3D11RenderTargetView* view = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreateRenderTargetView(s.depth, nullptr, &view));
     },
     "D3D11 ERROR: ID3D11Device::CreateRenderTargetView: pResource is not"},
    {"DepthStencilViewOfAnotherFormat",
     [](Scene& s) {
       D3D11_DEPTH_STENCIL_VIEW_DESC desc = {};
       desc.Format = DXGI_FORMAT_D32_FLOAT;
       desc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
       ID3D11DepthStencilView* view = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreateDepthStencilView(s.depth, &desc, &view));
     },
     "D3D11 ERROR: ID3D11Device::CreateDepthStencilView: Format is not the texture's"},
    {"VertexShaderOfNoCode",
     [](Scene& s) {
       ID3D11VertexShader* shader = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreateVertexShader(nullptr, 0, nullptr, &shader));
     },
     "D3D11 ERROR: ID3D11Device::CreateVertexShader: pShaderBytecode is null"},
    {"PixelShaderOfNoProgram",
     [](Scene& s) {
       // 24 bytes of plain numbers: the first word is the start mark of neither container format,
       // so the code is refused by its beginning.
       const UINT32 words[] = {1, 2, 3, 4, 5, 6};
       ID3D11PixelShader* shader = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreatePixelShader(words, sizeof words, nullptr, &shader));
     },
     "D3D11 ERROR: ID3D11Device::CreatePixelShader: the bytecode is neither DXBC nor SPIR-V"},
    {"RasterizerStateOfNoDescription",
     [](Scene& s) {
       ID3D11RasterizerState* state = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreateRasterizerState(nullptr, &state));
     },
     "D3D11 ERROR: ID3D11Device::CreateRasterizerState: pRasterizerDesc is null"},
    {"DeferredContext",
     [](Scene& s) {
       ID3D11DeviceContext* deferred = nullptr;
       EXPECT_EQ(E_NOTIMPL, s.device->CreateDeferredContext(0, &deferred));
     },
     "D3D11 ERROR: ID3D11Device::CreateDeferredContext: deferred contexts are not done here"},
    {"AdapterToNowhere",
     [](Scene& s) {
       IDXGIDevice* dxgi = nullptr;
       ASSERT_EQ(S_OK,
                 s.device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgi)));
       EXPECT_EQ(DXGI_ERROR_INVALID_CALL, dxgi->GetAdapter(nullptr));
       Drop(dxgi);
     },
     "DXGI ERROR: IDXGIDevice::GetAdapter: ppAdapter is null"},
    {"SwapChainOfNoDescription",
     [](Scene& s) {
       Presentation shown(s);
       IDXGISwapChain* swapChain = nullptr;
       EXPECT_EQ(DXGI_ERROR_INVALID_CALL,
                 shown.factory->CreateSwapChain(s.device, nullptr, &swapChain));
     },
     "DXGI ERROR: IDXGIFactory::CreateSwapChain: pDesc is null"},
    {"SwapChainOfNoBuffers",
     [](Scene& s) {
       Presentation shown(s);
       DXGI_SWAP_CHAIN_DESC desc = shown.Desc();
       desc.BufferCount = 0;
       IDXGISwapChain* swapChain = nullptr;
       EXPECT_EQ(DXGI_ERROR_INVALID_CALL,
                 shown.factory->CreateSwapChain(s.device, &desc, &swapChain));
     },
     "DXGI ERROR: IDXGIFactory::CreateSwapChain: BufferCount is 0"},
    {"SwapChainForNoWindow",
     [](Scene& s) {
       Presentation shown(s);
       DXGI_SWAP_CHAIN_DESC desc = shown.Desc();
       // The rest of the description is valid, so the refusal is about the window. The headless
       // window of shown still exists; it is just not named.
       desc.OutputWindow = nullptr;
       IDXGISwapChain* swapChain = nullptr;
       EXPECT_EQ(DXGI_ERROR_INVALID_CALL,
                 shown.factory->CreateSwapChain(s.device, &desc, &swapChain));
     },
     "DXGI ERROR: IDXGIFactory::CreateSwapChain: OutputWindow is no window"},
    {"PresentAfterTooManyBlanks",
     [](Scene& s) {
       Presentation shown(s);
       ASSERT_NE(nullptr, shown.SwapChain());
       EXPECT_EQ(DXGI_ERROR_INVALID_CALL, shown.SwapChain()->Present(5, 0));
     },
     "DXGI ERROR: IDXGISwapChain::Present: SyncInterval is more than 4"},
    {"BufferBeyondTheFirst",
     [](Scene& s) {
       Presentation shown(s);
       ASSERT_NE(nullptr, shown.SwapChain());
       ID3D11Texture2D* buffer = nullptr;
       EXPECT_EQ(DXGI_ERROR_INVALID_CALL,
                 shown.SwapChain()->GetBuffer(1, __uuidof(ID3D11Texture2D),
                                              reinterpret_cast<void**>(&buffer)));
     },
     "DXGI ERROR: IDXGISwapChain::GetBuffer: Buffer is not 0"},
    {"SamplerWithoutADescription",
     [](Scene& s) {
       ID3D11SamplerState* sampler = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreateSamplerState(nullptr, &sampler));
     },
     "D3D11 ERROR: ID3D11Device::CreateSamplerState: pSamplerDesc is null"},
    {"DualSourceBlending",
     [](Scene& s) {
       D3D11_BLEND_DESC desc = {};
       desc.RenderTarget[0] = {TRUE,
                               D3D11_BLEND_SRC1_COLOR,
                               D3D11_BLEND_ZERO,
                               D3D11_BLEND_OP_ADD,
                               D3D11_BLEND_ONE,
                               D3D11_BLEND_ZERO,
                               D3D11_BLEND_OP_ADD,
                               D3D11_COLOR_WRITE_ENABLE_ALL};
       ID3D11BlendState* state = nullptr;
       EXPECT_EQ(E_NOTIMPL, s.device->CreateBlendState(&desc, &state));
     },
     "D3D11 ERROR: ID3D11Device::CreateBlendState: dual-source blend factors are not done here"},
    {"ViewOfATextureNotMadeForShaders",
     [](Scene& s) {
       ID3D11ShaderResourceView* view = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreateShaderResourceView(s.target, nullptr, &view));
     },
     "D3D11 ERROR: ID3D11Device::CreateShaderResourceView: the texture was made without "
     "D3D11_BIND_SHADER_RESOURCE"},
    {"ViewOfABuffer",
     [](Scene& s) {
       ID3D11ShaderResourceView* view = nullptr;
       EXPECT_EQ(E_NOTIMPL, s.device->CreateShaderResourceView(s.vertices, nullptr, &view));
     },
     "D3D11 ERROR: ID3D11Device::CreateShaderResourceView: views of buffers are not done here"},
    {"ShaderResourcesPastTheLastSlot",
     [](Scene& s) {
       ID3D11ShaderResourceView* views[2] = {};
       // 127 + 2 is 129, past the 128 slots. The views are null, which is a valid way to unbind,
       // so the range is the rule that is broken.
       s.context->PSSetShaderResources(127, 2, views);
     },
     "D3D11 ERROR: ID3D11DeviceContext::PSSetShaderResources: StartSlot + NumViews is more than "
     "the 128 shader resource slots"},
    {"SamplersPastTheLastSlot",
     [](Scene& s) {
       ID3D11SamplerState* samplers[1] = {};
       s.context->VSSetSamplers(16, 1, samplers);
     },
     "D3D11 ERROR: ID3D11DeviceContext::VSSetSamplers: StartSlot + NumSamplers is more than the "
     "16 sampler slots"},
    {"TargetThatShadersRead",
     [](Scene& s) {
       RenderTexture texture(s);
       ID3D11ShaderResourceView* views[] = {texture.view};
       // The order sets this case apart from the next one. Bound to a shader first and for output
       // second, the shader's slot gives way; in the case below the output is bound first, and the
       // new shader binding is the one turned to null. Both are warnings, since the call itself
       // still takes effect.
       s.context->PSSetShaderResources(0, 1, views);
       s.context->OMSetRenderTargets(1, &texture.target, nullptr);
     },
     "D3D11 WARNING: ID3D11DeviceContext::OMSetRenderTargets: a resource bound for output was "
     "bound to a shader stage: it is unbound there"},
    {"ReadingATarget",
     [](Scene& s) {
       RenderTexture texture(s);
       s.context->OMSetRenderTargets(1, &texture.target, nullptr);
       ID3D11ShaderResourceView* views[] = {texture.view};
       s.context->VSSetShaderResources(0, 1, views);
     },
     "D3D11 WARNING: ID3D11DeviceContext::VSSetShaderResources: a view's resource is bound for "
     "output: the slot is set to null"},
    {"ResizeBuffersWhileTheBackBufferIsHeld",
     [](Scene& s) {
       Presentation shown(s);
       ASSERT_NE(nullptr, shown.SwapChain());
       ID3D11Texture2D* buffer = nullptr;
       // The buffer's reference is taken by the program and held on purpose during ResizeBuffers.
       // It is dropped afterwards so that the swap chain can go at the end of the case.
       ASSERT_EQ(S_OK, shown.SwapChain()->GetBuffer(0, __uuidof(ID3D11Texture2D),
                                                    reinterpret_cast<void**>(&buffer)));
       EXPECT_EQ(DXGI_ERROR_INVALID_CALL,
                 shown.SwapChain()->ResizeBuffers(1, Size * 2, Size * 2, DXGI_FORMAT_UNKNOWN, 0));
       Drop(buffer);
     },
     "DXGI ERROR: IDXGISwapChain::ResizeBuffers: the program still holds a back buffer"},
    {"ReferenceDriver",
     [](Scene& s) {
       ID3D11Device* other = nullptr;
       // No device comes out of this call, so whether it reports can only follow from the flags
       // passed in. The scene's own flags are used, which makes the call silent on the run without
       // the debug flag.
       EXPECT_EQ(E_NOTIMPL, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_REFERENCE, nullptr,
                                              s.device->GetCreationFlags(), nullptr, 0,
                                              D3D11_SDK_VERSION, &other, nullptr, nullptr));
     },
     "D3D11 ERROR: D3D11CreateDevice: the reference, null and software driver types are not "
     "done here"},
    {"QualityLevelsWithoutAPlace",
     [](Scene& s) {
       EXPECT_EQ(E_INVALIDARG,
                 s.device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 4, nullptr));
     },
     "D3D11 ERROR: ID3D11Device::CheckMultisampleQualityLevels: pNumQualityLevels is null"},
    {"MultisampledTargetWithASingleSampledDepthBuffer",
     [](Scene& s) {
       D3D11_TEXTURE2D_DESC desc = {};
       s.target->GetDesc(&desc);
       desc.SampleDesc.Count = 4;
       ID3D11Texture2D* texture = nullptr;
       ASSERT_EQ(S_OK, s.device->CreateTexture2D(&desc, nullptr, &texture));
       ID3D11RenderTargetView* view = nullptr;
       ASSERT_EQ(S_OK, s.device->CreateRenderTargetView(texture, nullptr, &view));
       s.context->OMSetRenderTargets(1, &view, s.depthView);
       s.context->DrawIndexed(3, 0, 0);
       // The scene's target is bound again so that the context lets go of the multisampled view
       // before the drops. The depth buffer has one sample against the target's four, which is
       // what the draw above is refused for.
       s.context->OMSetRenderTargets(1, &s.targetView, s.depthView);
       Drop(view);
       Drop(texture);
     },
     "D3D11 ERROR: ID3D11DeviceContext::DrawIndexed: the bound render targets and depth-stencil "
     "view differ in sample count; the draw is dropped"},
    {"ResolveThroughAnotherMemberOfTheFamily",
     [](Scene& s) {
       D3D11_TEXTURE2D_DESC desc = {};
       s.target->GetDesc(&desc);
       desc.Format = DXGI_FORMAT_R8G8B8A8_TYPELESS;
       ID3D11Texture2D* resolved = nullptr;
       ASSERT_EQ(S_OK, s.device->CreateTexture2D(&desc, nullptr, &resolved));
       desc.SampleDesc.Count = 4;
       ID3D11Texture2D* texture = nullptr;
       ASSERT_EQ(S_OK, s.device->CreateTexture2D(&desc, nullptr, &texture));
       // Both textures are typeless of the same family and differ in sample count as a resolve
       // needs, so the SNORM format given here is the point in question.
       s.context->ResolveSubresource(resolved, 0, texture, 0, DXGI_FORMAT_R8G8B8A8_SNORM);
       Drop(texture);
       Drop(resolved);
     },
     "D3D11 ERROR: ID3D11DeviceContext::ResolveSubresource: resolving through a format other "
     "than the one a typeless texture is stored in is not done here"},
    {"FormatSupportWithoutAPlace",
     [](Scene& s) {
       EXPECT_EQ(E_INVALIDARG, s.device->CheckFormatSupport(DXGI_FORMAT_R8G8B8A8_UNORM, nullptr));
     },
     "D3D11 ERROR: ID3D11Device::CheckFormatSupport: pFormatSupport is null"},
    {"FeatureSupportOfTheWrongSize",
     [](Scene& s) {
       D3D11_FEATURE_DATA_THREADING threading = {};
       EXPECT_EQ(E_INVALIDARG,
                 s.device->CheckFeatureSupport(D3D11_FEATURE_THREADING, &threading, 4));
     },
     "D3D11 ERROR: ID3D11Device::CheckFeatureSupport: FeatureSupportDataSize is not the size"},
    {"FeatureSupportNotDone",
     [](Scene& s) {
       D3D11_FEATURE_DATA_FORMAT_SUPPORT2 data = {DXGI_FORMAT_R8G8B8A8_UNORM, 0};
       EXPECT_EQ(E_NOTIMPL,
                 s.device->CheckFeatureSupport(D3D11_FEATURE_FORMAT_SUPPORT2, &data, sizeof(data)));
     },
     "D3D11 ERROR: ID3D11Device::CheckFeatureSupport: not done here"},
    {"BeginOfAnEvent",
     [](Scene& s) {
       const D3D11_QUERY_DESC desc = {D3D11_QUERY_EVENT, 0};
       ID3D11Query* query = nullptr;
       ASSERT_EQ(S_OK, s.device->CreateQuery(&desc, &query));
       s.context->Begin(query);
       Drop(query);
     },
     "D3D11 ERROR: ID3D11DeviceContext::Begin: event and timestamp queries have no Begin"},
    {"EndOfAnOcclusionQueryNeverBegun",
     [](Scene& s) {
       const D3D11_QUERY_DESC desc = {D3D11_QUERY_OCCLUSION, 0};
       ID3D11Query* query = nullptr;
       ASSERT_EQ(S_OK, s.device->CreateQuery(&desc, &query));
       s.context->End(query);
       Drop(query);
     },
     "D3D11 ERROR: ID3D11DeviceContext::End: the query was not begun"},
    {"DataOfAQueryNeverEnded",
     [](Scene& s) {
       const D3D11_QUERY_DESC desc = {D3D11_QUERY_OCCLUSION, 0};
       ID3D11Query* query = nullptr;
       ASSERT_EQ(S_OK, s.device->CreateQuery(&desc, &query));
       s.context->Begin(query);
       UINT64 samples = 0;
       // The query is begun but not ended, so there is no result to wait for: the answer is an
       // error and not S_FALSE, which would leave a polling program waiting.
       EXPECT_EQ(DXGI_ERROR_INVALID_CALL, s.context->GetData(query, &samples, 8, 0));
       Drop(query);
     },
     "D3D11 ERROR: ID3D11DeviceContext::GetData: the query has not been ended"},
    {"DataOfTheWrongSize",
     [](Scene& s) {
       const D3D11_QUERY_DESC desc = {D3D11_QUERY_EVENT, 0};
       ID3D11Query* query = nullptr;
       ASSERT_EQ(S_OK, s.device->CreateQuery(&desc, &query));
       s.context->End(query);
       UINT64 done = 0;
       // An event query's result is a BOOL of 4 bytes, so the size 8 is refused. The query was
       // ended properly, which leaves the size as the fault.
       EXPECT_EQ(E_INVALIDARG, s.context->GetData(query, &done, 8, 0));
       Drop(query);
     },
     "D3D11 ERROR: ID3D11DeviceContext::GetData: DataSize is not the query's GetDataSize"},
    {"PipelineStatistics",
     [](Scene& s) {
       const D3D11_QUERY_DESC desc = {D3D11_QUERY_PIPELINE_STATISTICS, 0};
       ID3D11Query* query = nullptr;
       EXPECT_EQ(E_NOTIMPL, s.device->CreateQuery(&desc, &query));
     },
     "D3D11 ERROR: ID3D11Device::CreateQuery: pipeline-statistics and stream-output queries"},
    {"RefusalOfANamedObject",
     [](Scene& s) {
       const D3D11_QUERY_DESC desc = {D3D11_QUERY_TIMESTAMP, 0};
       ID3D11Query* query = nullptr;
       ASSERT_EQ(S_OK, s.device->CreateQuery(&desc, &query));
       // The length 11 is that of "frame timer" without a terminating zero. The name must appear
       // at the end of the message, and the expected line includes the newline so that nothing may
       // follow it.
       ASSERT_EQ(S_OK, query->SetPrivateData(WKPDID_D3DDebugObjectName, 11, "frame timer"));
       s.context->Begin(query);
       Drop(query);
     },
     "D3D11 ERROR: ID3D11DeviceContext::Begin: event and timestamp queries have no Begin; only "
     "End issues them (object \"frame timer\")\n"},
    {"BeginOfAPredicateInUse",
     [](Scene& s) {
       const D3D11_QUERY_DESC desc = {D3D11_QUERY_OCCLUSION_PREDICATE, 0};
       ID3D11Predicate* predicate = nullptr;
       ASSERT_EQ(S_OK, s.device->CreatePredicate(&desc, &predicate));
       s.context->SetPredication(predicate, FALSE);
       s.context->Begin(predicate);
       // Predication is switched off so that the context no longer holds the predicate when it is
       // dropped.
       s.context->SetPredication(nullptr, FALSE);
       Drop(predicate);
     },
     "D3D11 ERROR: ID3D11DeviceContext::Begin: the predicate is set for predication "
     "(SetPredication)\n"},
    {"NonSquareCubeTexture",
     [](Scene& s) {
       D3D11_TEXTURE2D_DESC desc = SampledDesc(DXGI_FORMAT_R8G8B8A8_UNORM);
       // 8 by 4 with six faces: the number of faces is right for a cube, and the unequal sides are
       // what is refused.
       desc.Height = 4;
       desc.ArraySize = 6;
       desc.MiscFlags = D3D11_RESOURCE_MISC_TEXTURECUBE;
       ID3D11Texture2D* texture = nullptr;
       EXPECT_EQ(E_NOTIMPL, s.device->CreateTexture2D(&desc, nullptr, &texture));
     },
     "D3D11 ERROR: ID3D11Device::CreateTexture2D: a cube texture whose Width is not its Height is "
     "not done here"},
    {"TypelessDepthTextureOnlySampled",
     [](Scene& s) {
       D3D11_TEXTURE2D_DESC desc = SampledDesc(DXGI_FORMAT_R24G8_TYPELESS);
       ID3D11Texture2D* texture = nullptr;
       EXPECT_EQ(E_NOTIMPL, s.device->CreateTexture2D(&desc, nullptr, &texture));
     },
     "D3D11 ERROR: ID3D11Device::CreateTexture2D: a typeless depth texture without "
     "D3D11_BIND_DEPTH_STENCIL is not done here"},
    {"SrgbRenderTarget",
     [](Scene& s) {
       D3D11_TEXTURE2D_DESC desc = SampledDesc(DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
       desc.BindFlags |= D3D11_BIND_RENDER_TARGET;
       ID3D11Texture2D* texture = nullptr;
       EXPECT_EQ(E_NOTIMPL, s.device->CreateTexture2D(&desc, nullptr, &texture));
     },
     "D3D11 ERROR: ID3D11Device::CreateTexture2D: a render target of this format is not done "
     "here"},
    // Wine's d3d11 makes these three.
    {"TypedDepthTextureSampled",
     [](Scene& s) {
       D3D11_TEXTURE2D_DESC desc = SampledDesc(DXGI_FORMAT_D24_UNORM_S8_UINT);
       desc.BindFlags |= D3D11_BIND_DEPTH_STENCIL;
       ID3D11Texture2D* texture = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreateTexture2D(&desc, nullptr, &texture));
     },
     "D3D11 ERROR: ID3D11Device::CreateTexture2D: D3D11_BIND_SHADER_RESOURCE with a typed depth "
     "format (a typeless one is sampled)"},
    {"TextureOfAViewFormat",
     [](Scene& s) {
       D3D11_TEXTURE2D_DESC desc = SampledDesc(DXGI_FORMAT_R24_UNORM_X8_TYPELESS);
       desc.BindFlags |= D3D11_BIND_DEPTH_STENCIL;
       ID3D11Texture2D* texture = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreateTexture2D(&desc, nullptr, &texture));
     },
     "D3D11 ERROR: ID3D11Device::CreateTexture2D: Format is only a view's format"},
    {"ViewOfTypelessTextureOutsideItsFamily",
     [](Scene& s) {
       D3D11_TEXTURE2D_DESC desc = SampledDesc(DXGI_FORMAT_R8G8B8A8_TYPELESS);
       desc.BindFlags |= D3D11_BIND_RENDER_TARGET;
       ID3D11Texture2D* texture = nullptr;
       ASSERT_EQ(S_OK, s.device->CreateTexture2D(&desc, nullptr, &texture));
       D3D11_RENDER_TARGET_VIEW_DESC viewDesc = {};
       viewDesc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
       viewDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
       ID3D11RenderTargetView* view = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreateRenderTargetView(texture, &viewDesc, &view));
       texture->Release();
     },
     "D3D11 ERROR: ID3D11Device::CreateRenderTargetView: Format is not a typed format of the "
     "typeless texture's family"},
    {"UpdateOfADynamicBuffer",
     [](Scene& s) {
       const float zeros[4] = {};
       s.context->UpdateSubresource(s.fill, 0, nullptr, zeros, 0, 0);
     },
     "D3D11 ERROR: ID3D11DeviceContext::UpdateSubresource: the destination is immutable or "
     "dynamic"},
    {"UpdateOfABoxOutsideTheTexture",
     [](Scene& s) {
       // The right edge is 17 on a target 16 wide, one texel too far. The source row is made 17
       // texels long to match, so the box's data is there in full.
       const D3D11_BOX box{0, 0, 0, Size + 1, 1, 1};
       std::vector<UINT32> row(Size + 1);
       s.context->UpdateSubresource(s.target, 0, &box, row.data(), 0, 0);
     },
     "D3D11 ERROR: ID3D11DeviceContext::UpdateSubresource: the box is outside the subresource"},
    {"UpdateOfADepthTexture",
     [](Scene& s) {
       std::vector<UINT32> texels(Size * Size);
       s.context->UpdateSubresource(s.depth, 0, nullptr, texels.data(), Size * 4, 0);
     },
     "D3D11 ERROR: ID3D11DeviceContext::UpdateSubresource: the destination is a depth-stencil "
     "texture"},
    {"UpdateOfASubresourceTheTextureLacks",
     [](Scene& s) {
       std::vector<UINT32> texels(Size * Size);
       s.context->UpdateSubresource(s.target, 1, nullptr, texels.data(), Size * 4, 0);
     },
     "D3D11 ERROR: ID3D11DeviceContext::UpdateSubresource: the subresource is not one of the "
     "texture's"},
    {"CopyBetweenFormatFamilies",
     [](Scene& s) {
       D3D11_TEXTURE2D_DESC desc = SampledDesc(DXGI_FORMAT_B8G8R8A8_UNORM);
       ID3D11Texture2D* other = nullptr;
       ASSERT_EQ(S_OK, s.device->CreateTexture2D(&desc, nullptr, &other));
       s.context->CopySubresourceRegion(s.target, 0, 0, 0, 0, other, 0, nullptr);
       other->Release();
     },
     "D3D11 ERROR: ID3D11DeviceContext::CopySubresourceRegion: the textures' formats are not of "
     "one family"},
    {"CopyBeyondTheDestination",
     [](Scene& s) {
       const D3D11_BOX box{0, 0, 0, 4, 4, 1};
       // The destination starts at x = 13 and the box is 4 wide, so the copy would end at 17 in a
       // texture 16 wide.
       s.context->CopySubresourceRegion(s.staging, 0, Size - 3, 0, 0, s.target, 0, &box);
     },
     "D3D11 ERROR: ID3D11DeviceContext::CopySubresourceRegion: the copy does not fit in the "
     "destination subresource"},
    {"CopyOfPartOfADepthTexture",
     [](Scene& s) {
       D3D11_TEXTURE2D_DESC desc = {};
       s.depth->GetDesc(&desc);
       ID3D11Texture2D* other = nullptr;
       ASSERT_EQ(S_OK, s.device->CreateTexture2D(&desc, nullptr, &other));
       const D3D11_BOX box{0, 0, 0, 4, 4, 1};
       s.context->CopySubresourceRegion(other, 0, 0, 0, 0, s.depth, 0, &box);
       other->Release();
     },
     "D3D11 ERROR: ID3D11DeviceContext::CopySubresourceRegion: a depth-stencil texture is copied "
     "whole, without a box, to 0, 0"},
    {"CopyWithinOneSubresource",
     [](Scene& s) {
       const D3D11_BOX box{0, 0, 0, 4, 4, 1};
       // The source covers 0 to 4 and the destination 8 to 12, so the two areas do not overlap;
       // being one subresource is enough for the refusal. The buffer case below does overlap,
       // bytes 0 to 8 onto 4 to 12, and gets the same answer.
       s.context->CopySubresourceRegion(s.target, 0, 8, 8, 0, s.target, 0, &box);
     },
     "D3D11 ERROR: ID3D11DeviceContext::CopySubresourceRegion: the source and the destination "
     "are one subresource"},
    {"CopyWithinOneBuffer",
     [](Scene& s) {
       const D3D11_BOX box{0, 0, 0, 8, 1, 1};
       s.context->CopySubresourceRegion(s.vertices, 0, 4, 0, 0, s.vertices, 0, &box);
     },
     "D3D11 ERROR: ID3D11DeviceContext::CopySubresourceRegion: the source and the destination "
     "are one subresource"},
    {"GenerateMipsOfATextureMadeWithoutTheFlag",
     [](Scene& s) { GenerateMipsThrough(s, DXGI_FORMAT_R8G8B8A8_UNORM, 0, DXGI_FORMAT_UNKNOWN); },
     "D3D11 ERROR: ID3D11DeviceContext::GenerateMips: the view's resource was not made with "
     "D3D11_RESOURCE_MISC_GENERATE_MIPS"},
    {"GenerateMipsOfNoView", [](Scene& s) { s.context->GenerateMips(nullptr); },
     "D3D11 ERROR: ID3D11DeviceContext::GenerateMips: pShaderResourceView is null"},
    {"GenerateMipsThroughAnIntegerView",
     [](Scene& s) {
       GenerateMipsThrough(s, DXGI_FORMAT_R8G8B8A8_TYPELESS, D3D11_RESOURCE_MISC_GENERATE_MIPS,
                           DXGI_FORMAT_R8G8B8A8_UINT);
     },
     "D3D11 ERROR: ID3D11DeviceContext::GenerateMips: the view's format cannot have its mips "
     "generated (an integer format)"},
    {"GenerateMipsThroughAnSrgbViewOfATypelessTexture",
     [](Scene& s) {
       GenerateMipsThrough(s, DXGI_FORMAT_R8G8B8A8_TYPELESS, D3D11_RESOURCE_MISC_GENERATE_MIPS,
                           DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
     },
     "D3D11 ERROR: ID3D11DeviceContext::GenerateMips: the mips of a typeless texture seen "
     "through a view of another format are not generated here"},
    {"GeneratedMipsOfAnIntegerFormat",
     [](Scene& s) {
       D3D11_TEXTURE2D_DESC desc = SampledDesc(DXGI_FORMAT_R8G8B8A8_UINT);
       desc.BindFlags |= D3D11_BIND_RENDER_TARGET;
       desc.MiscFlags = D3D11_RESOURCE_MISC_GENERATE_MIPS;
       ID3D11Texture2D* texture = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreateTexture2D(&desc, nullptr, &texture));
     },
     "D3D11 ERROR: ID3D11Device::CreateTexture2D: D3D11_RESOURCE_MISC_GENERATE_MIPS with an "
     "integer format, whose mips are not generated"},
    {"DynamicTextureReadMap",
     [](Scene& s) {
       D3D11_TEXTURE2D_DESC desc = SampledDesc(DXGI_FORMAT_R8G8B8A8_UNORM);
       desc.Usage = D3D11_USAGE_DYNAMIC;
       desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
       ID3D11Texture2D* texture = nullptr;
       ASSERT_EQ(S_OK, s.device->CreateTexture2D(&desc, nullptr, &texture));
       D3D11_MAPPED_SUBRESOURCE mapped = {};
       // The texture allows writing by discard and was made without CPU read access, so a read map
       // is refused. The creation before it succeeds, and the texture is never mapped.
       EXPECT_EQ(E_INVALIDARG, s.context->Map(texture, 0, D3D11_MAP_READ, 0, &mapped));
       texture->Release();
     },
     "D3D11 ERROR: ID3D11DeviceContext::Map: the resource's usage and CPU access do not allow "
     "this map type or subresource"},
    {"UnmapOfADynamicTextureNotMapped",
     [](Scene& s) {
       D3D11_TEXTURE2D_DESC desc = SampledDesc(DXGI_FORMAT_R8G8B8A8_UNORM);
       desc.Usage = D3D11_USAGE_DYNAMIC;
       desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
       ID3D11Texture2D* texture = nullptr;
       ASSERT_EQ(S_OK, s.device->CreateTexture2D(&desc, nullptr, &texture));
       s.context->Unmap(texture, 0);
       texture->Release();
     },
     "D3D11 ERROR: ID3D11DeviceContext::Unmap: the texture is not mapped"},
    {"DynamicRenderTarget",
     [](Scene& s) {
       D3D11_TEXTURE2D_DESC desc = SampledDesc(DXGI_FORMAT_R8G8B8A8_UNORM);
       desc.Usage = D3D11_USAGE_DYNAMIC;
       desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
       desc.BindFlags |= D3D11_BIND_RENDER_TARGET;
       ID3D11Texture2D* texture = nullptr;
       EXPECT_EQ(E_INVALIDARG, s.device->CreateTexture2D(&desc, nullptr, &texture));
     },
     "D3D11 ERROR: ID3D11Device::CreateTexture2D: a D3D11_USAGE_DYNAMIC texture is bound as a "
     "render target or depth stencil"},
    {"DynamicTextureOfTwoMips",
     [](Scene& s) {
       D3D11_TEXTURE2D_DESC desc = SampledDesc(DXGI_FORMAT_R8G8B8A8_UNORM);
       desc.Usage = D3D11_USAGE_DYNAMIC;
       desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
       desc.MipLevels = 2;
       ID3D11Texture2D* texture = nullptr;
       EXPECT_EQ(E_NOTIMPL, s.device->CreateTexture2D(&desc, nullptr, &texture));
     },
     "D3D11 ERROR: ID3D11Device::CreateTexture2D: a D3D11_USAGE_DYNAMIC texture of more than one "
     "subresource is not done here"},
    {"SrgbViewOfTypelessRenderTarget",
     [](Scene& s) {
       D3D11_TEXTURE2D_DESC desc = SampledDesc(DXGI_FORMAT_R8G8B8A8_TYPELESS);
       desc.BindFlags |= D3D11_BIND_RENDER_TARGET;
       ID3D11Texture2D* texture = nullptr;
       ASSERT_EQ(S_OK, s.device->CreateTexture2D(&desc, nullptr, &texture));
       D3D11_RENDER_TARGET_VIEW_DESC viewDesc = {};
       viewDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
       viewDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
       ID3D11RenderTargetView* view = nullptr;
       EXPECT_EQ(E_NOTIMPL, s.device->CreateRenderTargetView(texture, &viewDesc, &view));
       texture->Release();
     },
     "D3D11 ERROR: ID3D11Device::CreateRenderTargetView: a render target of this format is not "
     "done here"},
};

INSTANTIATE_TEST_SUITE_P(Platform, RefusalTest, ::testing::ValuesIn(RefusalCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                           return info.param.name;
                         });

// A draw the bound state cannot make is dropped, with its line, each time it
// is asked for while nothing changes; binding what it lacked draws again.
TEST_F(PlatformTest, ADroppedDrawStaysDroppedWhileNothingChanges) {
  Scene scene;
  ASSERT_EQ(S_OK, scene.Build(D3D11_CREATE_DEVICE_DEBUG));
  ASSERT_EQ(S_OK, scene.SetFill(Green));
  const UINT32 black = 0xff000000;
  const std::string line =
      "D3D11 ERROR: ID3D11DeviceContext::DrawIndexed: the vertex program reads inputs but no "
      "input layout";
  scene.context->IASetInputLayout(nullptr);
  // Twice on purpose: before the second draw no state has changed, so a context that skips its
  // checks for unchanged state must still remember that the draw is broken. Draw's clears do take
  // effect, which is why the centre is black both times and not left over from earlier.
  for (int draw = 1; draw <= 2; ++draw) {
    SCOPED_TRACE("draw " + std::to_string(draw));
    const std::string written = CapturedStderr([&] { scene.Draw(); });
    EXPECT_EQ(0u, written.find(line)) << written;
    EXPECT_EQ(black, scene.CentrePixel());
  }
  scene.context->IASetInputLayout(scene.layout);
  // Binding the layout again is the only change. The draw must be checked afresh, give no message
  // and reach the target.
  EXPECT_EQ("", CapturedStderr([&] { scene.Draw(); }));
  EXPECT_EQ(GreenPixel, scene.CentrePixel());
  EXPECT_EQ(0u, scene.Release());
}

// A draw the state allows says nothing, on a debug device too.
TEST_F(PlatformTest, ADebugDeviceIsSilentAboutWhatItDoes) {
  Scene scene;
  ASSERT_EQ(S_OK, scene.Build(D3D11_CREATE_DEVICE_DEBUG));
  // The read-back is inside the capture as well, so the copy and the map must be as silent as the
  // draw.
  const std::string written = CapturedStderr([&] {
    ASSERT_EQ(S_OK, scene.SetFill(Green));
    scene.Draw();
    EXPECT_EQ(GreenPixel, scene.CentrePixel());
  });
  EXPECT_EQ("", written);
  EXPECT_EQ(0u, scene.Release());
}

}  // namespace

// ---- Failed allocations ---------------------------------------------------

// On a fresh device a frame's calls allocate (a pipeline, the lists of what
// each recording keeps alive, upload memory), and so do a first update,
// copy and query. Each of those allocations fails in turn: nothing is
// thrown out of the calls, and once memory is there again the same calls
// draw.
TEST_F(PlatformTest, AFailedAllocationThrowsNothingOutOfTheContext) {
  int failures = 0;
  // The loop normally ends at the break, when a run meets fewer allocations than nth. The limit of
  // 500 bounds the test should that not happen. Each round uses a new device, since a warm one
  // would already have its pipeline and memory and would allocate less.
  for (int nth = 1; nth <= 500; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    Scene scene;
    ASSERT_EQ(S_OK, scene.Build(0));
    bool thrown = false;
    // Armed after Build, so that the creation of the scene is not disturbed and nth counts
    // allocations of the calls below alone.
    platformallocation::FailAny(nth);
    try {
      ID3D11Query* query = nullptr;
      D3D11_QUERY_DESC desc = {D3D11_QUERY_OCCLUSION, 0};
      scene.device->CreateQuery(&desc, &query);
      scene.context->Begin(query);
      // Results inside the try block are ignored: a call may well fail for lack of memory, and
      // after that the next ones run all the same, as a program without checks would do. What
      // counts is that no exception comes out.
      scene.SetFill(Red);
      scene.Draw();
      scene.context->End(query);
      UINT64 samples = 0;
      scene.context->GetData(query, &samples, sizeof(samples), 0);
      Drop(query);
      const UINT order[3] = {0, 1, 2};
      scene.context->UpdateSubresource(scene.indices, 0, nullptr, order, 0, 0);
      scene.context->CopySubresourceRegion(scene.staging, 0, 0, 0, 0, scene.target, 0, nullptr);
      scene.CentrePixel();
      scene.context->Flush();
    } catch (...) {
      thrown = true;
    }
    // Asked before Stop and kept, since it decides both whether the loop goes on and whether the
    // round counts as a failure.
    const bool failed = platformallocation::Failed();
    platformallocation::Stop();
    EXPECT_FALSE(thrown);
    // The same device goes on after the failure, now with memory available. A full frame must come
    // out green, so the failed round may not have left the context in a state that drops draws.
    ASSERT_EQ(S_OK, scene.SetFill(Green));
    scene.Draw();
    EXPECT_EQ(GreenPixel, scene.CentrePixel());
    EXPECT_EQ(0u, scene.Release());
    if (!failed) {
      break;  // every allocation of the calls has failed once
    }
    ++failures;
  }
  // Guards against a sweep that ends in its first round because nothing was allocated, which would
  // pass without having tested anything.
  EXPECT_GT(failures, 0) << "the calls allocated nothing: the sweep reached none";
}

// The context's calls that allocate do so inside the platform call they
// enter, where a failed allocation is the call's own failure and the sweep
// above reaches it: a fresh device's first draws (their pipelines), its
// first copies and its first query. (A map, and an update of a buffer,
// allocate nothing of their own.)
TEST_F(PlatformTest, TheContextsCallsAllocateInsideTheirPlatformCall) {
  // before prepares the device outside the counted stretch, for example by drawing what is to be
  // copied; run holds the calls whose allocations are counted.
  struct Case {
    const char* call;
    std::function<void(Scene&)> before;
    std::function<void(Scene&)> run;
  };
  // Lives outside the table because two lambdas of one case share it by reference: before makes
  // the query, and run uses it and drops it. Drop nulls it again.
  ID3D11Query* query = nullptr;
  const Case cases[] = {
      {"DrawIndexed", [](Scene&) {}, [](Scene& scene) { scene.Draw(); }},
      {"Draw", [](Scene&) {}, [](Scene& scene) { scene.context->Draw(3, 0); }},
      {"CopyResource", [](Scene& scene) { scene.Draw(); },
       [](Scene& scene) { scene.context->CopyResource(scene.staging, scene.target); }},
      {"CopySubresourceRegion", [](Scene& scene) { scene.Draw(); },
       [](Scene& scene) {
         scene.context->CopySubresourceRegion(scene.staging, 0, 0, 0, 0, scene.target, 0, nullptr);
       }},
      {"BeginAndEnd",
       [&query](Scene& scene) {
         D3D11_QUERY_DESC desc = {D3D11_QUERY_OCCLUSION, 0};
         ASSERT_EQ(S_OK, scene.device->CreateQuery(&desc, &query));
       },
       [&query](Scene& scene) {
         scene.context->Begin(query);
         scene.context->End(query);
         Drop(query);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    Scene scene;
    ASSERT_EQ(S_OK, scene.Build(0));
    c.before(scene);
    platformallocation::Count();
    c.run(scene);
    const platformallocation::Counted counted = platformallocation::Counts();
    platformallocation::Stop();
    // Adds up the two parts of the count, what came before the first platform call and what came
    // in each of them. Anything above 0 means that the sweep has something to fail.
    int made = counted.beforeFirstCall;
    for (int count : counted.perCall) made += count;
    EXPECT_GT(made, 0) << "no allocation inside the call: the sweep cannot reach it";
    EXPECT_EQ(0u, scene.Release());
  }
}

// ---- Queries ----------------------------------------------------------------

namespace {

// Owns the queries made through it and releases them when it goes out of scope. The tests put it
// in an inner block for that reason: the queries must be gone before the scene's Release is
// expected to return 0.
struct Queries {
  explicit Queries(Scene& scene) : scene(scene) {}
  ~Queries() {
    for (ID3D11Query* query : made) Drop(query);
  }
  Queries(const Queries&) = delete;
  Queries& operator=(const Queries&) = delete;

  ID3D11Query* Make(D3D11_QUERY kind) {
    const D3D11_QUERY_DESC desc = {kind, 0};
    ID3D11Query* query = nullptr;
    EXPECT_EQ(S_OK, scene.device->CreateQuery(&desc, &query));
    made.push_back(query);
    return query;
  }
  // Asks again while the answer is S_FALSE, which means not ready yet. The flags are 0, so asking
  // may submit the pending recording and the result can arrive. The number of tries is bounded, so
  // a query that is never answered gives S_FALSE back and fails the caller's check instead of
  // hanging.
  HRESULT Wait(ID3D11Query* query, void* data, UINT size) {
    HRESULT hr = S_FALSE;
    for (int i = 0; i < 10000000 && hr == S_FALSE; ++i) {
      hr = scene.context->GetData(query, data, size, 0);
    }
    return hr;
  }
  UINT64 Samples(ID3D11Query* query) {
    // Starts at the largest value, so a result that was not written cannot be mistaken for a
    // count, least of all for 0.
    UINT64 samples = ~0ull;
    EXPECT_EQ(S_OK, Wait(query, &samples, sizeof(samples)));
    return samples;
  }

  Scene& scene;
  std::vector<ID3D11Query*> made;
};

// Vulkan runs one occlusion query at a time in a command buffer; Direct3D's
// overlap (Wine 8's do not), and a long one may hold more short ones than
// the counter has slots, in one recording or across many.
TEST_F(PlatformTest, OcclusionQueriesOverlapAndOutlastTheCountersSlots) {
  const long messages = platformtest::ValidationMessageCount();
  Scene scene;
  ASSERT_EQ(S_OK, scene.Build(D3D11_CREATE_DEVICE_DEBUG));
  {
    Queries queries(scene);
    ID3D11Query* outer = queries.Make(D3D11_QUERY_OCCLUSION);
    ID3D11Query* once = queries.Make(D3D11_QUERY_OCCLUSION);
    scene.context->Begin(once);
    scene.Draw();
    scene.context->End(once);
    const UINT64 triangle = queries.Samples(once);
    // The triangle covers the target, which gives 16 * 16 = 256 samples. This is measured alone
    // first because both the inner and the outer results are checked against it.
    ASSERT_EQ(UINT64(Size) * Size, triangle);

    const int inner = 150;  // more than two segments each, in one recording
    std::vector<ID3D11Query*> each;
    scene.context->Begin(outer);
    for (int i = 0; i < inner; ++i) {
      each.push_back(queries.Make(D3D11_QUERY_OCCLUSION));
      scene.context->Begin(each.back());
      scene.Draw();
      scene.context->End(each.back());
      // Submits at i = 0, 40, 80 and 120, while the outer query is still open, so its count has to
      // be gathered across several recordings. The 40 draws in between share one recording and use
      // up slots.
      if (i % 40 == 0) scene.context->Flush();
    }
    scene.context->End(outer);
    // 150 * 256 = 38400 samples. Draw clears the depth before each triangle, so every one passes
    // in full and the sum is exact; a stretch that was lost or counted twice would show up.
    EXPECT_EQ(inner * triangle, queries.Samples(outer));
    for (int i = 0; i < inner; ++i) {
      EXPECT_EQ(triangle, queries.Samples(each[i])) << "inner query " << i;
    }
  }
  EXPECT_EQ(0u, scene.Release());
  EXPECT_EQ(messages, platformtest::ValidationMessageCount());
}

// The result of a query waits for its recording's submission: with
// D3D11_ASYNC_GETDATA_DONOTFLUSH asking never submits it.
TEST_F(PlatformTest, DoNotFlushLeavesTheRecordingUnsubmitted) {
  Scene scene;
  ASSERT_EQ(S_OK, scene.Build(0));
  {
    Queries queries(scene);
    ID3D11Query* event = queries.Make(D3D11_QUERY_EVENT);
    scene.Draw();
    scene.context->End(event);
    BOOL done = FALSE;
    // Repeated so that a result arriving late would be noticed: without a submission the GPU has
    // nothing to run, however long the program keeps asking.
    for (int i = 0; i < 1000; ++i) {
      ASSERT_EQ(S_FALSE,
                scene.context->GetData(event, &done, sizeof(done), D3D11_ASYNC_GETDATA_DONOTFLUSH));
    }
    // Asked without the flag, the result comes.
    EXPECT_EQ(S_OK, queries.Wait(event, &done, sizeof(done)));
    EXPECT_EQ(TRUE, done);
  }
  EXPECT_EQ(0u, scene.Release());
}

}  // namespace

// ---- The device's answers ---------------------------------------------------

namespace {

// What the conformance suite cannot ask of Wine 8, which differs: a format
// that can be mapped and shown says so, an integer one is not blendable,
// and the features are what this platform does.
TEST_F(PlatformTest, TheDeviceAnswersForWhatThePlatformDoes) {
  Scene scene;
  ASSERT_EQ(S_OK, scene.Build(0));
  UINT support = 0;
  ASSERT_EQ(S_OK, scene.device->CheckFormatSupport(DXGI_FORMAT_R8G8B8A8_UNORM, &support));
  const UINT shown = D3D11_FORMAT_SUPPORT_CPU_LOCKABLE | D3D11_FORMAT_SUPPORT_DISPLAY;
  // Both bits must be set at once, so the mask is compared with itself and not just tested for
  // being non-zero.
  EXPECT_EQ(shown, support & shown);
  ASSERT_EQ(S_OK, scene.device->CheckFormatSupport(DXGI_FORMAT_R32G32B32A32_UINT, &support));
  EXPECT_EQ(0u, support & (D3D11_FORMAT_SUPPORT_BLENDABLE | D3D11_FORMAT_SUPPORT_DISPLAY));
  // Vertex data only.
  ASSERT_EQ(S_OK, scene.device->CheckFormatSupport(DXGI_FORMAT_R32G32B32_FLOAT, &support));
  EXPECT_EQ(UINT(D3D11_FORMAT_SUPPORT_IA_VERTEX_BUFFER), support);

  // Preset to TRUE, so the FALSE checked below must have been written by the call. The options
  // structure further down is preset for the same reason.
  D3D11_FEATURE_DATA_THREADING threading = {TRUE, TRUE};
  ASSERT_EQ(S_OK, scene.device->CheckFeatureSupport(D3D11_FEATURE_THREADING, &threading,
                                                    sizeof(threading)));
  EXPECT_EQ(FALSE, threading.DriverCommandLists);  // no deferred contexts
  D3D11_FEATURE_DATA_D3D10_X_HARDWARE_OPTIONS options = {TRUE};
  ASSERT_EQ(S_OK, scene.device->CheckFeatureSupport(D3D11_FEATURE_D3D10_X_HARDWARE_OPTIONS,
                                                    &options, sizeof(options)));
  EXPECT_EQ(FALSE, options.ComputeShaders_Plus_RawAndStructuredBuffers_Via_Shader_4_x);
  EXPECT_EQ(0u, scene.Release());
}

// ---- The pipeline cache on disk ---------------------------------------------

using platformtest::PipelineCacheRead;

// The file's layout: "ENGPSOC1", vendor, device (32 bits each), the driver's
// pipeline-cache UUID, the data's size and its FNV-1a checksum (64 bits
// each), then the data the driver gave.
const std::size_t VendorAt = 8, DeviceAt = 12, UuidAt = 16, SizeAt = 32, ChecksumAt = 40,
                  DataAt = 48;

// A file that cannot be opened gives an empty vector, just as an empty file does, so callers check
// that the path was found before they rely on the contents.
std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    unsigned char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
      bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
  }
  return bytes;
}

// Opening for writing cuts the file to nothing first, so a shorter damaged version leaves no tail
// of the old one. A failed ASSERT here ends this function, not the calling test.
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// opendir tells folders from the rest: what it cannot open as a folder is unlinked, which also
// removes a FIFO without opening it for reading. A folder is emptied first, since rmdir refuses
// one with contents. A path that does not exist is passed over without complaint.
void RemoveTree(const std::string& path) {
  if (DIR* folder = opendir(path.c_str())) {
    while (dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      // Without this test the folder itself and its parent would be entered, and the recursion
      // would leave the tree.
      if (name != "." && name != "..") RemoveTree(path + "/" + name);
    }
    closedir(folder);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// Each test gets a cache folder of its own in XDG_CACHE_HOME (and HOME),
// so that no test reads or writes the user's.
class PipelineCacheTest : public PlatformTest {
protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char made[] = "/tmp/pipelinecache-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(made));
    root = made;
    // Both variables are saved before either is changed. They are then pointed at folders inside
    // root that do not exist yet, so the tests start without a cache file and the platform has to
    // make the folders itself.
    Keep("XDG_CACHE_HOME", &savedCache);
    Keep("HOME", &savedHome);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    setenv("HOME", (root + "/home").c_str(), 1);
  }
  void TearDown() override {
    // The environment is put back first and the folder removed afterwards. The devices of the test
    // are gone by then, since DrawOnce releases them, so nothing writes into the folder again.
    Restore("XDG_CACHE_HOME", savedCache);
    Restore("HOME", savedHome);
    RemoveTree(root);
    PlatformTest::TearDown();
  }

  // A device made, drawing the scene (one pipeline) and released: it reads
  // the file when made and writes it when it goes. Returns the read.
  PipelineCacheRead DrawOnce(const char* label) {
    Scene scene;
    EXPECT_EQ(S_OK, scene.Build(0)) << label;
    // Asked right after Build, since the file is read when the device is made. The value is kept
    // in a local because the answer is about the latest read in the process.
    const PipelineCacheRead read = platformtest::LastPipelineCacheRead();
    if (scene.device != nullptr && scene.context != nullptr) {
      EXPECT_EQ(S_OK, scene.SetFill(Green)) << label;
      scene.Draw();
      EXPECT_EQ(GreenPixel, scene.CentrePixel()) << label;
    }
    // The release makes the device write the file, so the caller can examine it as soon as this
    // function returns.
    EXPECT_EQ(0u, scene.Release()) << label;
    return read;
  }

  // The one file in the cache's folder under base; empty when there is none.
  std::string CacheFile(const std::string& base) const {
    std::string found;
    if (DIR* folder = opendir((base + "/engine").c_str())) {
      while (dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        // rfind with start 0 can match at the very beginning alone, so this is a test for the
        // prefix. With several matching files the last one listed would be returned; the tests
        // here expect a single one.
        if (name.rfind("pipelines-", 0) == 0) found = base + "/engine/" + name;
      }
      closedir(folder);
    }
    return found;
  }
  std::string CacheFile() const { return CacheFile(root + "/cache"); }

  std::string root;

private:
  // A leading '=' marks a variable that was set, so one set to nothing is kept as "=" and one not
  // set as an empty string. Restore reads the difference: it unsets for the empty string and
  // otherwise skips the '=' and sets the rest.
  static void Keep(const char* name, std::string* saved) {
    const char* value = std::getenv(name);
    *saved = value != nullptr ? std::string(1, '=') + value : std::string();
  }
  static void Restore(const char* name, const std::string& saved) {
    if (saved.empty()) {
      unsetenv(name);
    } else {
      setenv(name, saved.c_str() + 1, 1);
    }
  }
  std::string savedCache, savedHome;
};

TEST_F(PipelineCacheTest, ADeviceWritesTheFileThatTheNextDeviceStartsFrom) {
  // The folder is new, so the first device finds no file. The file examined below is the one it
  // wrote when it was released.
  EXPECT_EQ(PipelineCacheRead::None, DrawOnce("first"));
  const std::string path = CacheFile();
  ASSERT_FALSE(path.empty()) << "no file in " << root << "/cache/engine";
  const std::vector<unsigned char> bytes = ReadBytes(path);
  ASSERT_GE(bytes.size(), DataAt);
  EXPECT_EQ(0, std::memcmp(bytes.data(), "ENGPSOC1", 8));
  std::uint64_t size = 0;
  std::memcpy(&size, bytes.data() + SizeAt, 8);
  // The size field counts the data alone, so it must equal the file's length less the 48 bytes of
  // header. It is copied out with memcpy because the byte vector gives no promise of alignment for
  // a 64-bit read.
  EXPECT_EQ(bytes.size() - DataAt, size);
  EXPECT_EQ(PipelineCacheRead::Loaded, DrawOnce("second"));
  // A device that learnt nothing new leaves the file as it was.
  EXPECT_EQ(bytes, ReadBytes(path));
  EXPECT_EQ(PipelineCacheRead::Loaded, DrawOnce("third"));
}

// apply edits a copy of a good file in memory, and read is the verdict expected from the device
// that finds the result on disk.
struct CacheDamage {
  const char* name;
  void (*apply)(std::vector<unsigned char>& bytes);
  PipelineCacheRead read;
};

// Two kinds of verdict are told apart. Corrupt is for a file whose length, size field or checksum
// does not fit, including one too short for its header. Foreign is for a whole header that names
// another device, driver or program. The edits to vendor, device and UUID flip a single bit and
// leave size and checksum alone, so nothing but the identity is wrong.
const CacheDamage CacheDamages[] = {
    {"empty", [](std::vector<unsigned char>& b) { b.clear(); }, PipelineCacheRead::Corrupt},
    {"cut inside the header", [](std::vector<unsigned char>& b) { b.resize(20); },
     PipelineCacheRead::Corrupt},
    {"data cut by a byte", [](std::vector<unsigned char>& b) { b.pop_back(); },
     PipelineCacheRead::Corrupt},
    {"a byte more", [](std::vector<unsigned char>& b) { b.push_back(0); },
     PipelineCacheRead::Corrupt},
    {"a byte of data changed", [](std::vector<unsigned char>& b) { b[b.size() - 1] ^= 0x40; },
     PipelineCacheRead::Corrupt},
    {"checksum changed", [](std::vector<unsigned char>& b) { b[ChecksumAt] ^= 1; },
     PipelineCacheRead::Corrupt},
    {"size larger than the data", [](std::vector<unsigned char>& b) { b[SizeAt] += 1; },
     PipelineCacheRead::Corrupt},
    {"size beyond any cache", [](std::vector<unsigned char>& b) { b[SizeAt + 6] = 0x7f; },
     PipelineCacheRead::Corrupt},
    {"another vendor", [](std::vector<unsigned char>& b) { b[VendorAt] ^= 1; },
     PipelineCacheRead::Foreign},
    {"another device", [](std::vector<unsigned char>& b) { b[DeviceAt] ^= 1; },
     PipelineCacheRead::Foreign},
    {"another driver's cache UUID", [](std::vector<unsigned char>& b) { b[UuidAt + 15] ^= 1; },
     PipelineCacheRead::Foreign},
    {"not this program's file",
     [](std::vector<unsigned char>& b) {
       // Replaces the eight-byte signature. The literal is split after \x7f because a hexadecimal
       // escape runs on as long as hexadecimal digits follow, and A, B, C and D are such digits.
       std::memcpy(b.data(),
                   "ELF\x7f"
                   "ABCD",
                   8);
     },
     PipelineCacheRead::Foreign},
};

// A damaged or foreign file is never handed to the driver; the device draws
// as without one, and leaves a whole file behind for the next.
TEST_F(PipelineCacheTest, ADamagedOrForeignFileIsIgnoredAndReplaced) {
  EXPECT_EQ(PipelineCacheRead::None, DrawOnce("first"));
  const std::string path = CacheFile();
  ASSERT_FALSE(path.empty());
  const std::vector<unsigned char> good = ReadBytes(path);
  // With a header and no data, the cases that change the last byte would hit the header instead,
  // so the test stops here if the driver gave nothing to store.
  ASSERT_GT(good.size(), DataAt) << "the driver gave no data: nothing to damage";
  for (const CacheDamage& damage : CacheDamages) {
    std::vector<unsigned char> bytes = good;
    damage.apply(bytes);
    WriteBytes(path, bytes);
    // DrawOnce also checks that the scene comes out green, so this line covers the verdict and the
    // drawing. Its release then writes the replacement.
    EXPECT_EQ(damage.read, DrawOnce(damage.name)) << damage.name;
    EXPECT_EQ(good, ReadBytes(path)) << damage.name << ": the file was not written whole again";
    // Reads the replacement with another device, which also leaves the good file in place for the
    // next round.
    EXPECT_EQ(PipelineCacheRead::Loaded, DrawOnce(damage.name)) << damage.name;
  }
}

TEST_F(PipelineCacheTest, WithoutXdgCacheHomeTheFileGoesUnderHome) {
  // An empty value counts as not set, and a relative path is ignored as the XDG base directory
  // rules say. In both cases the file must appear under .cache in HOME.
  for (const char* relative : {"", "relative/cache"}) {
    setenv("XDG_CACHE_HOME", relative, 1);
    EXPECT_EQ(PipelineCacheRead::None, DrawOnce(relative));
    EXPECT_TRUE(CacheFile(root + "/cache").empty()) << "XDG_CACHE_HOME=" << relative;
    EXPECT_FALSE(CacheFile(root + "/home/.cache").empty()) << "XDG_CACHE_HOME=" << relative;
    EXPECT_EQ(PipelineCacheRead::Loaded, DrawOnce(relative));
    // Removes the file just written, so the next value starts without one and its first device
    // reports None again.
    RemoveTree(root + "/home");
  }
  // With neither, there is no file, and the devices draw as ever.
  unsetenv("XDG_CACHE_HOME");
  // With no place for the file, the second device below must report None just like the first:
  // nothing was stored in between. TearDown gives both variables their old values back.
  unsetenv("HOME");
  EXPECT_EQ(PipelineCacheRead::None, DrawOnce("no home"));
  EXPECT_EQ(PipelineCacheRead::None, DrawOnce("no home again"));
}

// No file but something else in its place: not read (a FIFO would block),
// and the device draws.
TEST_F(PipelineCacheTest, SomethingOtherThanAFileIsNotRead) {
  // Run for the sake of the file's name, which the test learns from the folder and then reuses for
  // other kinds of entries.
  EXPECT_EQ(PipelineCacheRead::None, DrawOnce("first"));
  const std::string path = CacheFile();
  ASSERT_FALSE(path.empty());
  // The file has to go first, because mkfifo fails when the name is taken.
  ASSERT_EQ(0, unlink(path.c_str()));
  ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
  EXPECT_EQ(PipelineCacheRead::None, DrawOnce("a FIFO"));
  // Replaced by a file as it went.
  EXPECT_EQ(PipelineCacheRead::Loaded, DrawOnce("after the FIFO"));
  ASSERT_EQ(0, unlink(path.c_str()));
  ASSERT_EQ(0, mkdir(path.c_str(), 0700));
  // Unlike the FIFO, the folder stays where it is when the device goes, so the second device finds
  // it again and reports None as well. Both must still draw, which DrawOnce checks.
  EXPECT_EQ(PipelineCacheRead::None, DrawOnce("a folder"));
  EXPECT_EQ(PipelineCacheRead::None, DrawOnce("a folder still"));
}

}  // namespace
