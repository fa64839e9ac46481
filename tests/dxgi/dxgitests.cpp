#include <cstring>

#include <dxgi.h>
#include <gtest/gtest.h>

// DXGI as programs find it first: the 1.1 factory and its adapters. The
// Windows build runs the same checks against Wine's DXGI.
namespace {

template <typename T>
void Drop(T*& object) {
  if (object != nullptr) {
    object->Release();
    object = nullptr;
  }
}

class DxgiFactory1Test : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(S_OK,
              CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)));
    ASSERT_NE(nullptr, factory);
  }
  void TearDown() override { Drop(factory); }

  IDXGIFactory1* factory = nullptr;
};

TEST_F(DxgiFactory1Test, ListsTheFirstFactorysAdaptersWithTheirFlags) {
  EXPECT_TRUE(factory->IsCurrent());
  UINT count = 0;
  for (;; count++) {
    SCOPED_TRACE(count);
    IDXGIAdapter1* adapter = nullptr;
    const HRESULT hr = factory->EnumAdapters1(count, &adapter);
    if (hr == DXGI_ERROR_NOT_FOUND) {
      EXPECT_EQ(nullptr, adapter);
      break;
    }
    ASSERT_EQ(S_OK, hr);
    ASSERT_LT(count, 16u);
    DXGI_ADAPTER_DESC1 desc1 = {};
    DXGI_ADAPTER_DESC desc = {};
    ASSERT_EQ(S_OK, adapter->GetDesc1(&desc1));
    ASSERT_EQ(S_OK, adapter->GetDesc(&desc));
    // The first description begins the second.
    EXPECT_EQ(0, std::memcmp(&desc, &desc1, sizeof(desc)));
    EXPECT_EQ(0u, desc1.Flags & ~UINT(DXGI_ADAPTER_FLAG_REMOTE | DXGI_ADAPTER_FLAG_SOFTWARE));
    EXPECT_NE(L'\0', desc1.Description[0]);

    // The same object through the first interface, and the factory its
    // parent.
    IDXGIAdapter* plain = nullptr;
    ASSERT_EQ(S_OK,
              adapter->QueryInterface(__uuidof(IDXGIAdapter), reinterpret_cast<void**>(&plain)));
    EXPECT_EQ(static_cast<IDXGIAdapter*>(adapter), plain);
    Drop(plain);
    IDXGIFactory1* parent = nullptr;
    ASSERT_EQ(S_OK, adapter->GetParent(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&parent)));
    EXPECT_EQ(factory, parent);
    Drop(parent);
    Drop(adapter);
  }
  EXPECT_GE(count, 1u);

  // The first interface lists as many.
  IDXGIAdapter* adapter = nullptr;
  EXPECT_EQ(S_OK, factory->EnumAdapters(count - 1, &adapter));
  Drop(adapter);
  EXPECT_EQ(DXGI_ERROR_NOT_FOUND, factory->EnumAdapters(count, &adapter));
  EXPECT_EQ(DXGI_ERROR_INVALID_CALL, factory->EnumAdapters1(0, nullptr));
}

TEST_F(DxgiFactory1Test, AnAdapterOfTheFirstFactoryIsAFirstAdapterToo) {
  IDXGIFactory* first = nullptr;
  ASSERT_EQ(S_OK, CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&first)));
  IDXGIAdapter* adapter = nullptr;
  ASSERT_EQ(S_OK, first->EnumAdapters(0, &adapter));
  IDXGIAdapter1* adapter1 = nullptr;
  EXPECT_EQ(S_OK,
            adapter->QueryInterface(__uuidof(IDXGIAdapter1), reinterpret_cast<void**>(&adapter1)));
  EXPECT_NE(nullptr, adapter1);
  Drop(adapter1);
  Drop(adapter);
  // The factory is the same object through either interface.
  IDXGIFactory* plain = nullptr;
  ASSERT_EQ(S_OK,
            factory->QueryInterface(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&plain)));
  EXPECT_EQ(static_cast<IDXGIFactory*>(factory), plain);
  Drop(plain);
  Drop(first);
}

TEST(DxgiFactory1, IsNotMadeForAnInterfaceThatIsNoFactory) {
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, CreateDXGIFactory1(__uuidof(IDXGIAdapter), &object));
  EXPECT_EQ(nullptr, object);
}

}  // namespace
