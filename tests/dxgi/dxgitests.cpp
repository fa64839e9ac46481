/*
 * Drives DXGI and Direct3D 11 through their COM interfaces and compares result codes, pointer
 * identity and descriptions with exact expected values. One fixture holds a 1.1 factory; the other
 * holds a window with a device, context and swap chain made for it in one call. References that
 * tests obtain go back through one helper that also clears the pointer, because a back buffer that
 * is still held blocks a resize. Teardown first unbinds the context's state, then releases the
 * swap chain, context and device, and destroys the window last.
 */
#include <cstring>

#include <d3d11.h>
#include <dxgi.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <platformtest/headlessseam.h>
#endif

#include "d3d11implementation.h"

// DXGI as programs find it first: the 1.1 factory and its adapters. The
// Windows build runs the same checks against Wine's DXGI.
namespace {

// Takes the pointer by reference and nulls it after the Release, so a second call on the same
// variable does nothing. Teardown relies on this after a setup that stopped half way.
template <typename T>
void Drop(T*& object) {
  if (object != nullptr) {
    object->Release();
    object = nullptr;
  }
}

class DxgiFactory1Test : public ::testing::Test {
protected:
  // A failed ASSERT here skips the test body, but TearDown still runs, which is why the factory
  // pointer starts as null.
  void SetUp() override {
    ASSERT_EQ(S_OK,
              CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)));
    ASSERT_NE(nullptr, factory);
  }
  void TearDown() override { Drop(factory); }

  IDXGIFactory1* factory = nullptr;
};

// Walks the indices upwards until the factory reports the end. With two adapters, 0 and 1 succeed,
// 2 is not found, and count is left at 2 for the checks after the loop.
TEST_F(DxgiFactory1Test, ListsTheFirstFactorysAdaptersWithTheirFlags) {
  EXPECT_TRUE(factory->IsCurrent());
  UINT count = 0;
  for (;; count++) {
    SCOPED_TRACE(count);
    IDXGIAdapter1* adapter = nullptr;
    const HRESULT hr = factory->EnumAdapters1(count, &adapter);
    // This is the one passing way out of the loop, and it must come without an object in the out
    // pointer.
    if (hr == DXGI_ERROR_NOT_FOUND) {
      EXPECT_EQ(nullptr, adapter);
      break;
    }
    ASSERT_EQ(S_OK, hr);
    // Keeps a factory that never reports the end from looping for good: reaching an adapter at
    // index 16 fails the test, so at most sixteen can pass.
    ASSERT_LT(count, 16u);
    // Both structures start zeroed because the comparison below is bytewise and would also see
    // anything the calls left unwritten.
    DXGI_ADAPTER_DESC1 desc1 = {};
    DXGI_ADAPTER_DESC desc = {};
    ASSERT_EQ(S_OK, adapter->GetDesc1(&desc1));
    ASSERT_EQ(S_OK, adapter->GetDesc(&desc));
    // The first description begins the second.
    EXPECT_EQ(0, std::memcmp(&desc, &desc1, sizeof(desc)));
    // Masks off the two accepted flags, so any other bit leaves a non-zero rest and fails.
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
    // GetParent hands out a reference of its own, so the parent is dropped even though it is the
    // fixture's factory.
    ASSERT_EQ(S_OK, adapter->GetParent(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&parent)));
    EXPECT_EQ(factory, parent);
    Drop(parent);
    Drop(adapter);
  }
  EXPECT_GE(count, 1u);

  // The first interface lists as many.
  IDXGIAdapter* adapter = nullptr;
  // Probes both sides of the end instead of walking again: for a count of 2, index 1 must succeed
  // and index 2 must not.
  EXPECT_EQ(S_OK, factory->EnumAdapters(count - 1, &adapter));
  Drop(adapter);
  EXPECT_EQ(DXGI_ERROR_NOT_FOUND, factory->EnumAdapters(count, &adapter));
  // Index 0 is valid here, so the refusal can only come from the null out pointer.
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
  // A non-null start value shows that the failing call itself writes null. It is never
  // dereferenced.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, CreateDXGIFactory1(__uuidof(IDXGIAdapter), &object));
  EXPECT_EQ(nullptr, object);
}

// A device and a swap chain for a window of its own, made in one call.
class SwapChainTest : public ::testing::Test {
protected:
  void SetUp() override {
#ifndef _WIN32
    platformtest::UseHeadlessWindows(1280, 1024);
#endif
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"DxgiSwapChainTest";
    RegisterClassExW(&wc);
    window =
        CreateWindowExW(0, L"DxgiSwapChainTest", L"DXGI swap chain test", WS_OVERLAPPEDWINDOW, 40,
                        40, 400, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    RECT client;
    // The 400 by 300 passed above is the outer size. What the frame and caption leave is read back
    // rather than computed.
    GetClientRect(window, &client);
    clientWidth = static_cast<UINT>(client.right);
    clientHeight = static_cast<UINT>(client.bottom);
    // Width and height stay 0, which asks for the client area's size; the first test compares the
    // outcome with the two stored values.
    DXGI_SWAP_CHAIN_DESC desc = {};
    desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
    ASSERT_EQ(S_OK, D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0,
                                                  &level, 1, D3D11_SDK_VERSION, &desc, &swapChain,
                                                  &device, nullptr, &context));
  }
  void TearDown() override {
    // Bound views hold references to the back buffer, so they are unbound before the swap chain is
    // released.
    if (context != nullptr) context->ClearState();
    Drop(swapChain);
    Drop(context);
    Drop(device);
    if (window != nullptr) DestroyWindow(window);
    // A class can be unregistered only when no window of it is left, so this follows
    // DestroyWindow. SetUp registers it again for the next test.
    UnregisterClassW(L"DxgiSwapChainTest", GetModuleHandleW(nullptr));
#ifndef _WIN32
    platformtest::UseDisplayWindows();
#endif
  }

  // Gives its buffer reference back before returning, so a caller can resize straight afterwards.
  // If GetBuffer fails, the failure is recorded and the description comes back all zero.
  D3D11_TEXTURE2D_DESC BufferDesc() {
    D3D11_TEXTURE2D_DESC desc = {};
    ID3D11Texture2D* buffer = nullptr;
    EXPECT_EQ(S_OK, swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D),
                                         reinterpret_cast<void**>(&buffer)));
    if (buffer != nullptr) buffer->GetDesc(&desc);
    Drop(buffer);
    return desc;
  }

  HWND window = nullptr;
  // Measured once in SetUp; these do not follow a window that a test resizes later.
  UINT clientWidth = 0, clientHeight = 0;
  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  IDXGISwapChain* swapChain = nullptr;
};

TEST_F(SwapChainTest, OneCallMakesTheDeviceAndASwapChainOfTheClientAreasSize) {
  ASSERT_NE(nullptr, device);
  ASSERT_NE(nullptr, context);
  ID3D11Device* owner = nullptr;
  ASSERT_EQ(S_OK, swapChain->GetDevice(__uuidof(ID3D11Device), reinterpret_cast<void**>(&owner)));
  EXPECT_EQ(device, owner);
  Drop(owner);
  DXGI_SWAP_CHAIN_DESC desc = {};
  ASSERT_EQ(S_OK, swapChain->GetDesc(&desc));
  EXPECT_EQ(clientWidth, desc.BufferDesc.Width);
  EXPECT_EQ(clientHeight, desc.BufferDesc.Height);
  EXPECT_EQ(window, desc.OutputWindow);
  // The window is never shown in this test, so an occluded status is accepted as well as S_OK.
  const HRESULT shown = swapChain->Present(0, 0);
  EXPECT_TRUE(shown == S_OK || shown == DXGI_STATUS_OCCLUDED) << std::hex << shown;

#ifndef _WIN32
  // Without a description there is no swap chain to make (Wine 8 crashes).
  IDXGISwapChain* none = reinterpret_cast<IDXGISwapChain*>(1);
  EXPECT_EQ(E_INVALIDARG, D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr,
                                                        0, nullptr, 0, D3D11_SDK_VERSION, nullptr,
                                                        &none, nullptr, nullptr, nullptr));
  EXPECT_EQ(nullptr, none);
#endif
}

TEST_F(SwapChainTest, ResizeBuffersWaitsForTheProgramToLetGoOfTheBackBuffer) {
  if (DxvkResizesBuffersThatAreHeld()) {
    GTEST_SKIP() << "DXVK resizes buffers the program still holds";
  }
  ID3D11Texture2D* buffer = nullptr;
  ASSERT_EQ(S_OK,
            swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&buffer)));
  EXPECT_EQ(DXGI_ERROR_INVALID_CALL, swapChain->ResizeBuffers(0, 320, 200, DXGI_FORMAT_UNKNOWN, 0));
  ID3D11RenderTargetView* view = nullptr;
  // The view keeps the texture alive by itself, which allows the direct buffer reference to be
  // dropped while the back buffer stays held.
  ASSERT_EQ(S_OK, device->CreateRenderTargetView(buffer, nullptr, &view));
  Drop(buffer);
  context->OMSetRenderTargets(1, &view, nullptr);
  const float color[4] = {0.1f, 0.2f, 0.3f, 1.0f};
  context->ClearRenderTargetView(view, color);
#ifndef _WIN32
  // A view of it is a reference too, bound or not, as Windows documents
  // (Wine 8 lets these pass).
  EXPECT_EQ(DXGI_ERROR_INVALID_CALL, swapChain->ResizeBuffers(0, 320, 200, DXGI_FORMAT_UNKNOWN, 0));
  // Takes away the context's hold on the view. The test's own reference remains and must still be
  // enough to block the resize.
  context->OMSetRenderTargets(0, nullptr, nullptr);
  EXPECT_EQ(DXGI_ERROR_INVALID_CALL, swapChain->ResizeBuffers(0, 320, 200, DXGI_FORMAT_UNKNOWN, 0));
#endif
  // Needed where the block above is not compiled; elsewhere it unbinds a second time without
  // effect.
  context->OMSetRenderTargets(0, nullptr, nullptr);
  Drop(view);
  // Nothing holds the buffer any more, so the same call now succeeds. The unknown format keeps
  // R8G8B8A8, as checked below.
  ASSERT_EQ(S_OK, swapChain->ResizeBuffers(0, 320, 200, DXGI_FORMAT_UNKNOWN, 0));
  D3D11_TEXTURE2D_DESC desc = BufferDesc();
  EXPECT_EQ(320u, desc.Width);
  EXPECT_EQ(200u, desc.Height);
  EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, desc.Format);
}

TEST_F(SwapChainTest, ResizeBuffersTakesTheSizeFormatAndCountAndZeroKeepsOrFollowsTheWindow) {
  // Changes count, size and format at once: the fixture made one R8G8B8A8 buffer of the client
  // area's size.
  ASSERT_EQ(S_OK, swapChain->ResizeBuffers(2, 256, 128, DXGI_FORMAT_B8G8R8A8_UNORM, 0));
  DXGI_SWAP_CHAIN_DESC desc = {};
  ASSERT_EQ(S_OK, swapChain->GetDesc(&desc));
  // Wine 8 keeps the count it was made with.
  const UINT count = desc.BufferCount;
#ifndef _WIN32
  EXPECT_EQ(2u, count);
#endif
  EXPECT_EQ(256u, desc.BufferDesc.Width);
  EXPECT_EQ(128u, desc.BufferDesc.Height);
  EXPECT_EQ(DXGI_FORMAT_B8G8R8A8_UNORM, desc.BufferDesc.Format);
  D3D11_TEXTURE2D_DESC buffer = BufferDesc();
  EXPECT_EQ(256u, buffer.Width);
  EXPECT_EQ(DXGI_FORMAT_B8G8R8A8_UNORM, buffer.Format);

  // 0 keeps the count and the format; (0, 0) is the client area's size.
  ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 500, 350, SWP_NOMOVE | SWP_NOZORDER));
  RECT client;
  ASSERT_TRUE(GetClientRect(window, &client));
  ASSERT_EQ(S_OK, swapChain->ResizeBuffers(0, 0, 0, DXGI_FORMAT_UNKNOWN, 0));
  ASSERT_EQ(S_OK, swapChain->GetDesc(&desc));
  // Compares with the count read earlier rather than with 2, so the check also holds where the
  // first resize left the count alone.
  EXPECT_EQ(count, desc.BufferCount);
  EXPECT_EQ(static_cast<UINT>(client.right), desc.BufferDesc.Width);
  EXPECT_EQ(static_cast<UINT>(client.bottom), desc.BufferDesc.Height);
  EXPECT_EQ(DXGI_FORMAT_B8G8R8A8_UNORM, desc.BufferDesc.Format);
  buffer = BufferDesc();
  EXPECT_EQ(static_cast<UINT>(client.right), buffer.Width);
  EXPECT_EQ(static_cast<UINT>(client.bottom), buffer.Height);
  const HRESULT shown = swapChain->Present(0, 0);
  EXPECT_TRUE(shown == S_OK || shown == DXGI_STATUS_OCCLUDED) << std::hex << shown;

#ifndef _WIN32
  // What no swap chain can have is refused and changes nothing (Wine 8
  // takes it).
  EXPECT_EQ(DXGI_ERROR_INVALID_CALL, swapChain->ResizeBuffers(DXGI_MAX_SWAP_CHAIN_BUFFERS + 1, 0, 0,
                                                              DXGI_FORMAT_UNKNOWN, 0));
  ASSERT_EQ(S_OK, swapChain->GetDesc(&desc));
  EXPECT_EQ(2u, desc.BufferCount);
#endif
}

TEST_F(SwapChainTest, ResizeTargetSizesTheClientArea) {
  DXGI_MODE_DESC mode = {};
  mode.Width = 300;
  mode.Height = 220;
  mode.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  ASSERT_EQ(S_OK, swapChain->ResizeTarget(&mode));
  RECT client;
  ASSERT_TRUE(GetClientRect(window, &client));
  // A client rectangle starts at (0, 0), so right and bottom are its width and height.
  EXPECT_EQ(300, client.right);
  EXPECT_EQ(220, client.bottom);
  EXPECT_EQ(DXGI_ERROR_INVALID_CALL, swapChain->ResizeTarget(nullptr));
}

TEST_F(SwapChainTest, TheContainingOutputIsOneOfTheDevicesAdapter) {
  IDXGIOutput* output = reinterpret_cast<IDXGIOutput*>(1);
  const HRESULT hr = swapChain->GetContainingOutput(&output);
  if (hr == DXGI_ERROR_NOT_FOUND) {
    // Headless: no display shows the window.
    EXPECT_EQ(nullptr, output);
    return;
  }
  ASSERT_EQ(S_OK, hr);
  ASSERT_NE(nullptr, output);
  DXGI_OUTPUT_DESC desc = {};
  EXPECT_EQ(S_OK, output->GetDesc(&desc));
  // An output that is handed out must have a real width on the desktop.
  EXPECT_GT(desc.DesktopCoordinates.right, desc.DesktopCoordinates.left);
  Drop(output);
}

}  // namespace
