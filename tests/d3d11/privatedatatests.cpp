// Private data, on the device, its context and each kind of object it
// makes: bytes by GUID, interfaces held by reference, and the debug name.

#include <cstring>
#include <string>

#include "d3d11fixture.h"

namespace {

// Two GUIDs of the test's own.
constexpr GUID First = {
    0x6a3c9f0e, 0x2b1d, 0x4c7a, {0x9e, 0x51, 0x0d, 0x33, 0x82, 0x4f, 0xa1, 0x07}};
constexpr GUID Second = {
    0x0f4e2d71, 0x5c8b, 0x4e19, {0xb2, 0x6a, 0x77, 0x10, 0xc4, 0x3e, 0x95, 0xd8}};

ULONG CountOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// The same checks for any object with the three calls.
template <typename T>
void CheckPrivateData(T* object, IUnknown* held) {
  ASSERT_NE(nullptr, object);
  UINT size = 99;
  char data[16] = {};
  EXPECT_EQ(DXGI_ERROR_NOT_FOUND, object->GetPrivateData(First, &size, data));
  EXPECT_EQ(0u, size);

  ASSERT_EQ(S_OK, object->SetPrivateData(First, 5, "floor"));
  ASSERT_EQ(S_OK, object->SetPrivateData(Second, 3, "sky"));
  size = 0;
  EXPECT_EQ(S_OK, object->GetPrivateData(First, &size, nullptr));
  EXPECT_EQ(5u, size);
  size = 2;
  EXPECT_EQ(DXGI_ERROR_MORE_DATA, object->GetPrivateData(First, &size, data));
  EXPECT_EQ(5u, size);
  size = sizeof(data);
  EXPECT_EQ(S_OK, object->GetPrivateData(First, &size, data));
  EXPECT_EQ(5u, size);
  EXPECT_EQ("floor", std::string(data, size));
  size = sizeof(data);
  EXPECT_EQ(S_OK, object->GetPrivateData(Second, &size, data));
  EXPECT_EQ("sky", std::string(data, size));

  // Set again, it is replaced; set to nothing, it is gone.
  ASSERT_EQ(S_OK, object->SetPrivateData(First, 4, "wall"));
  size = sizeof(data);
  EXPECT_EQ(S_OK, object->GetPrivateData(First, &size, data));
  EXPECT_EQ("wall", std::string(data, size));
  EXPECT_EQ(S_OK, object->SetPrivateData(First, 0, nullptr));
  size = sizeof(data);
  EXPECT_EQ(DXGI_ERROR_NOT_FOUND, object->GetPrivateData(First, &size, data));

  // An interface is held by a reference, handed out with one more, and let
  // go of when it is replaced.
  const ULONG before = CountOf(held);
  ASSERT_EQ(S_OK, object->SetPrivateDataInterface(Second, held));
  EXPECT_EQ(before + 1, CountOf(held));
  IUnknown* got = nullptr;
  size = sizeof(got);
  ASSERT_EQ(S_OK, object->GetPrivateData(Second, &size, &got));
  EXPECT_EQ(sizeof(IUnknown*), size);
  EXPECT_EQ(held, got);
  EXPECT_EQ(before + 2, CountOf(held));
  got->Release();
  ASSERT_EQ(S_OK, object->SetPrivateData(Second, 3, "sky"));
  EXPECT_EQ(before, CountOf(held));
  EXPECT_EQ(S_OK, object->SetPrivateData(Second, 0, nullptr));
}

TEST_F(D3D11Test, EveryObjectKeepsPrivateDataOfItsOwn) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  ComRef<ID3D11Buffer> buffer;
  const float data[4] = {};
  ASSERT_TRUE(Succeeded(
      CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, data, sizeof(data), buffer)));
  D3D11_QUERY_DESC queryDesc = {D3D11_QUERY_EVENT, 0};
  ComRef<ID3D11Query> query;
  ASSERT_TRUE(Succeeded(device->CreateQuery(&queryDesc, query.Put())));
  // What each holds: an object of its own kind would make a cycle.
  IUnknown* held = buffer.Get();
  {
    SCOPED_TRACE("device");
    CheckPrivateData(device.Get(), held);
  }
  ID3D11DeviceChild* const children[] = {
      context.Get(),
      renderTarget.Get(),
      renderTargetView.Get(),
      depthBuffer.Get(),
      depthStencilView.Get(),
      depthStencilState.Get(),
      rasterizerState.Get(),
      vertexShader.Get(),
      pixelShader.Get(),
      layout.Get(),
      query.Get(),
  };
  for (std::size_t i = 0; i < sizeof(children) / sizeof(children[0]); ++i) {
    SCOPED_TRACE(::testing::Message() << "child " << i);
    CheckPrivateData(children[i], held);
  }
  SCOPED_TRACE("buffer");
  CheckPrivateData(buffer.Get(), query.Get());
}

// Each object's data is its own: the same GUID on two objects holds two
// values, and an object keeps what it holds until it goes.
TEST_F(D3D11Test, PrivateDataIsPerObjectAndGoesWithIt) {
  ComRef<ID3D11Buffer> one, two;
  const float data[4] = {};
  ASSERT_TRUE(Succeeded(
      CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, data, sizeof(data), one)));
  ASSERT_TRUE(Succeeded(
      CreateBuffer(D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, data, sizeof(data), two)));
  ASSERT_EQ(S_OK, one->SetPrivateData(WKPDID_D3DDebugObjectName, 3, "one"));
  ASSERT_EQ(S_OK, two->SetPrivateData(WKPDID_D3DDebugObjectName, 3, "two"));
  char name[8] = {};
  UINT size = sizeof(name);
  ASSERT_EQ(S_OK, one->GetPrivateData(WKPDID_D3DDebugObjectName, &size, name));
  EXPECT_EQ("one", std::string(name, size));
  // The second buffer holds the first, which outlives the program's
  // reference until the second goes.
  const ULONG before = CountOf(one.Get());
  ASSERT_EQ(S_OK, two->SetPrivateDataInterface(First, one.Get()));
  EXPECT_EQ(before + 1, CountOf(one.Get()));
  two.Reset();
  EXPECT_EQ(before, CountOf(one.Get()));
}

}  // namespace
