// DXGI on the Linux platform, with headless windows and the virtual display:
// adapters, outputs and their modes, swap chains and what they present, the
// pacing of vsync, and the context's getters that read back what was bound.

#include <chrono>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include <d3d11.h>
#include <dxgi.h>
#include <gtest/gtest.h>
#include <platformtest/displayseam.h>
#include <platformtest/faultseam.h>
#include <platformtest/headlessseam.h>

#include "dxgitestsupport.h"

namespace {

// The references an object has, seen through an AddRef and Release.
ULONG References(IUnknown* object) {
  // The pair leaves the count as it was, and Release returns the count after its decrement. An
  // object with 3 references goes to 4 and back, and 3 is returned.
  object->AddRef();
  return object->Release();
}

// Takes the refresh rate as a fraction, so that rates such as 60000/1001, about 59.94 Hz, stay
// exact.
DXGI_MODE_DESC Mode(UINT width, UINT height, UINT numerator, UINT denominator) {
  DXGI_MODE_DESC mode = {};
  mode.Width = width;
  mode.Height = height;
  mode.RefreshRate = {numerator, denominator};
  mode.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  return mode;
}

// A headless popup window, whose client area is its whole rectangle.
HWND MakeWindow(int width, int height) {
  // The class is registered once and then kept for the whole process, across tests. If
  // registration fails, the flag stays false and the next call tries again.
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"DxgiTest";
    registered = RegisterClassExW(&wc) != 0;
  }
  return CreateWindowExW(0, L"DxgiTest", L"DXGI test", WS_POPUP, 0, 0, width, height, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The valid starting point for the swap chain tests. A width and height of 0 may be passed to ask
// for the window's client size. One buffer is enough for the discard effect used here, but not for
// a flip effect.
DXGI_SWAP_CHAIN_DESC SwapChainDesc(HWND window, UINT width, UINT height,
                                   DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM) {
  DXGI_SWAP_CHAIN_DESC desc = {};
  desc.BufferDesc.Width = width;
  desc.BufferDesc.Height = height;
  desc.BufferDesc.Format = format;
  desc.SampleDesc.Count = 1;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 1;
  desc.OutputWindow = window;
  desc.Windowed = TRUE;
  desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  desc.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
  return desc;
}

// What the system builds: factory, adapter 0, its output 0 where there is
// one, a device on the adapter and a swap chain for a headless window.
struct Chain {
  // Everything starts as null, so Release can clean up after a Build that failed at any step, and
  // tests may fill in single members without calling Build.
  IDXGIFactory* factory = nullptr;
  IDXGIAdapter* adapter = nullptr;
  IDXGIOutput* output = nullptr;
  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  IDXGISwapChain* swapChain = nullptr;
  HWND window = nullptr;

  // Returns the first failing result and leaves what was already made in the members. The caller
  // does not clean up; the fixture's TearDown does that through Release.
  HRESULT Build(UINT width, UINT height, DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM) {
    HRESULT hr = CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    if (FAILED(hr = factory->EnumAdapters(0, &adapter))) return hr;
    // Headless without the virtual display there is no output to take.
    hr = adapter->EnumOutputs(0, &output);
    // A missing output is accepted and leaves output null, so only tests that switched on the
    // virtual display may use that member.
    if (FAILED(hr) && hr != DXGI_ERROR_NOT_FOUND) return hr;
    const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
    // An explicit adapter goes with the unknown driver type; naming the hardware type together
    // with an adapter is refused, as a later test checks.
    hr = D3D11CreateDevice(adapter, D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, &level, 1,
                           D3D11_SDK_VERSION, &device, nullptr, &context);
    if (FAILED(hr)) return hr;
    // The window is 200 by 150 whatever size the swap chain is given, so a test can tell a size
    // taken from the window from one that was asked for.
    window = MakeWindow(200, 150);
    DXGI_SWAP_CHAIN_DESC desc = SwapChainDesc(window, width, height, format);
    return factory->CreateSwapChain(device, &desc, &swapChain);
  }

  // Clears the back buffer through a view on it and presents.
  HRESULT ClearAndPresent(const float color[4], UINT syncInterval = 0) {
    ID3D11Texture2D* buffer = nullptr;
    HRESULT hr =
        swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&buffer));
    if (FAILED(hr)) return hr;
    ID3D11RenderTargetView* view = nullptr;
    hr = device->CreateRenderTargetView(buffer, nullptr, &view);
    // Dropped before the result is looked at, because the reference has to go back whether or not
    // the view was made.
    Drop(buffer);
    if (FAILED(hr)) return hr;
    context->ClearRenderTargetView(view, color);
    // The clear has been issued by now, so the view can go before the present, and no reference to
    // the back buffer is left behind for the caller.
    Drop(view);
    return swapChain->Present(syncInterval, 0);
  }

  // Releases the swap chain first and destroys the window it presents to last. Each member is
  // nulled, so a test may drop some of them, or call this, before TearDown does it again.
  void Release() {
    Drop(swapChain);
    Drop(context);
    Drop(device);
    Drop(output);
    Drop(adapter);
    Drop(factory);
    if (window != nullptr) {
      DestroyWindow(window);
      window = nullptr;
    }
  }
};

// Each test gets an empty chain and a prepared but inactive virtual display. Tests that need an
// output adjust the display first and then pass it to UseVirtualDisplay.
class DxgiTest : public ::testing::Test {
protected:
  void SetUp() override {
    platformtest::UseHeadlessWindows(1280, 1024);
    // Faults and the swap chain record live outside the fixture object, so they are cleared here
    // to keep one test from seeing what another left.
    platformtest::ClearFaults();
    platformtest::ClearSwapChainRecord();
    // The modes are not sorted by size and two differ only in refresh rate, so a list that was
    // sorted or merged would fail the comparison of modes.
    display.modes = {Mode(1024, 768, 60, 1), Mode(640, 480, 75, 1), Mode(800, 600, 60000, 1001),
                     Mode(800, 600, 60, 1)};
    display.refreshRate = {100, 1};
    display.adapterDescription = L"Virtual test adapter";
    // The 7 odd bytes on top of 512 MiB make the value 536870919, so any rounding on its way into
    // the description would show.
    display.dedicatedVideoMemory = 512u * 1024u * 1024u + 7u;
  }
  void TearDown() override {
    // The chain goes before the live object count is read below; its own references would
    // otherwise be counted as leaks.
    chain.Release();
    // These switches also outlive the fixture, so they are put back even though few tests change
    // them.
    platformtest::KeepPresentedFrames(true);
    platformtest::PacePresents(true);
    platformtest::UseRealDisplay();
    platformtest::ClearFaults();
    // Makes every test in this fixture a leak check too: a forgotten reference in a test body
    // shows up as a failure here.
    EXPECT_EQ(0, platformtest::LiveObjectCount());
  }

  platformtest::VirtualDisplay display;
  Chain chain;
};

TEST_F(DxgiTest, ListsTheVulkanDevicesAsAdaptersUntilNotFound) {
  ASSERT_EQ(S_OK,
            CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&chain.factory)));
  EXPECT_EQ(DXGI_ERROR_INVALID_CALL, chain.factory->EnumAdapters(0, nullptr));
  UINT count = 0;
  IDXGIAdapter* adapter = nullptr;
  HRESULT hr = S_OK;
  // The result is tested before the index, so if the limit of 64 ends the loop, hr is still S_OK
  // and the not-found check below fails.
  while ((hr = chain.factory->EnumAdapters(count, &adapter)) == S_OK && count < 64) {
    DXGI_ADAPTER_DESC desc = {};
    ASSERT_EQ(S_OK, adapter->GetDesc(&desc));
    EXPECT_NE(L'\0', desc.Description[0]) << "adapter " << count;
    // Only the sum must be positive, since an adapter may have no dedicated memory and report
    // shared memory alone.
    EXPECT_GT(desc.DedicatedVideoMemory + desc.SharedSystemMemory, 0u);
    IDXGIFactory* parent = nullptr;
    ASSERT_EQ(S_OK, adapter->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&parent)));
    EXPECT_EQ(chain.factory, parent);
    Drop(parent);
    Drop(adapter);
    ++count;
  }
  EXPECT_EQ(DXGI_ERROR_NOT_FOUND, hr);
  // Drop nulled the pointer at the end of the last pass, so this shows that the failing call
  // handed out no adapter.
  EXPECT_EQ(nullptr, adapter);
  EXPECT_GE(count, 1u);
}

// The platform is DXGI 1.1: the later factories and adapters are refused
// as interfaces the objects do not have, and a CPU device is a software
// adapter.
TEST_F(DxgiTest, TheFactoryAndAdaptersAreDxgi11AndNoLater) {
  IDXGIFactory1* factory = nullptr;
  ASSERT_EQ(S_OK, CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)));
  // The name is carried only for failure messages, as an interface id alone would not tell which
  // row failed.
  const struct {
    const char* name;
    IID id;
  } later[] = {{"IDXGIFactory2", __uuidof(IDXGIFactory2)},
               {"IDXGIFactory3", __uuidof(IDXGIFactory3)},
               {"IDXGIFactory4", __uuidof(IDXGIFactory4)},
               {"IDXGIFactory5", __uuidof(IDXGIFactory5)},
               {"IDXGIFactory6", __uuidof(IDXGIFactory6)}};
  for (const auto& c : later) {
    // Seeded with a non-null value so that null afterwards must have been written by the call. It
    // is set again before the second call for the same reason.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, factory->QueryInterface(c.id, &object)) << c.name;
    EXPECT_EQ(nullptr, object) << c.name;
    object = reinterpret_cast<void*>(1);
    // The creation function is asked directly too, because it could accept an id that
    // QueryInterface on a finished factory refuses.
    EXPECT_EQ(E_NOINTERFACE, CreateDXGIFactory1(c.id, &object)) << c.name;
    EXPECT_EQ(nullptr, object) << c.name;
  }
  IDXGIAdapter1* adapter = nullptr;
  ASSERT_EQ(S_OK, factory->EnumAdapters1(0, &adapter));
  for (const IID& id : {__uuidof(IDXGIAdapter2), __uuidof(IDXGIAdapter3)}) {
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, adapter->QueryInterface(id, &object));
    EXPECT_EQ(nullptr, object);
  }
  DXGI_ADAPTER_DESC1 desc = {};
  ASSERT_EQ(S_OK, adapter->GetDesc1(&desc));
  EXPECT_EQ(E_INVALIDARG, adapter->GetDesc1(nullptr));
  // Lavapipe (whose device is named llvmpipe) runs on the CPU.
  const bool cpu = std::wstring(desc.Description).find(L"llvmpipe") != std::wstring::npos;
  EXPECT_EQ(static_cast<UINT>(cpu ? DXGI_ADAPTER_FLAG_SOFTWARE : DXGI_ADAPTER_FLAG_NONE),
            desc.Flags)
      << "no adapter flags beyond software";
  Drop(adapter);
  Drop(factory);
}

// SetUp chose headless windows but no virtual display, so the adapter has nothing to list at index
// 0.
TEST_F(DxgiTest, WithoutADisplayTheAdapterHasNoOutput) {
  ASSERT_EQ(S_OK,
            CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&chain.factory)));
  ASSERT_EQ(S_OK, chain.factory->EnumAdapters(0, &chain.adapter));
  EXPECT_EQ(DXGI_ERROR_NOT_FOUND, chain.adapter->EnumOutputs(0, &chain.output));
  EXPECT_EQ(nullptr, chain.output);
}

// These tests run with no X display, where SDL may still start on a
// fallback driver that offers a display of no size: that is no output.
TEST_F(DxgiTest, WithoutADisplayServerTheAdapterHasNoOutput) {
  // Undoes the headless choice made in SetUp, so that the real display path is the one asked for
  // outputs.
  platformtest::UseDisplayWindows();
  ASSERT_EQ(S_OK,
            CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&chain.factory)));
  ASSERT_EQ(S_OK, chain.factory->EnumAdapters(0, &chain.adapter));
  EXPECT_EQ(DXGI_ERROR_NOT_FOUND, chain.adapter->EnumOutputs(0, &chain.output));
  EXPECT_EQ(nullptr, chain.output);
}

TEST_F(DxgiTest, TheVirtualDisplayDescribesAdapterZeroAndIsItsOneOutput) {
  // Exactly 128 characters fill the Description array and leave no room for a terminator. The
  // comparisons below therefore pass a length of 128 and never treat the array as a terminated
  // string.
  display.adapterDescription = std::wstring(128, L'x');
  platformtest::UseVirtualDisplay(display);
  ASSERT_EQ(S_OK,
            CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&chain.factory)));
  ASSERT_EQ(S_OK, chain.factory->EnumAdapters(0, &chain.adapter));
  DXGI_ADAPTER_DESC desc = {};
  ASSERT_EQ(S_OK, chain.adapter->GetDesc(&desc));
  EXPECT_EQ(0, std::wmemcmp(display.adapterDescription.c_str(), desc.Description, 128));
  EXPECT_EQ(display.dedicatedVideoMemory, desc.DedicatedVideoMemory);

  ASSERT_EQ(S_OK, chain.adapter->EnumOutputs(0, &chain.output));
  // Any non-null address would do as a start value; the description is borrowed only for that and
  // is not used through this pointer.
  IDXGIOutput* second = reinterpret_cast<IDXGIOutput*>(&desc);
  EXPECT_EQ(DXGI_ERROR_NOT_FOUND, chain.adapter->EnumOutputs(1, &second));
  EXPECT_EQ(nullptr, second);
  DXGI_OUTPUT_DESC outputDesc = {};
  ASSERT_EQ(S_OK, chain.output->GetDesc(&outputDesc));
  EXPECT_TRUE(outputDesc.AttachedToDesktop);
  // 1280 is the desktop width given to UseHeadlessWindows in SetUp, not the 1024 of the display's
  // first mode.
  EXPECT_EQ(1280, outputDesc.DesktopCoordinates.right - outputDesc.DesktopCoordinates.left);

  // Back to the device's own name once the virtual display is gone.
  platformtest::UseRealDisplay();
  // The same adapter object is asked again, so the description must be looked up on each call and
  // not fixed when the adapter was enumerated.
  ASSERT_EQ(S_OK, chain.adapter->GetDesc(&desc));
  EXPECT_NE(std::wstring(128, L'x'), std::wstring(desc.Description, 128));
}

TEST_F(DxgiTest, ModeListsFollowTheTwoCallProtocol) {
  platformtest::UseVirtualDisplay(display);
  ASSERT_EQ(S_OK,
            CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&chain.factory)));
  ASSERT_EQ(S_OK, chain.factory->EnumAdapters(0, &chain.adapter));
  ASSERT_EQ(S_OK, chain.adapter->EnumOutputs(0, &chain.output));
  const UINT flags = DXGI_ENUM_MODES_INTERLACED;

  // The list may be null, as in the next call, but the count may not: without it there is nowhere
  // to put the answer.
  EXPECT_EQ(DXGI_ERROR_INVALID_CALL,
            chain.output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, flags, nullptr, nullptr));
  UINT count = 0;
  // First of the two calls: a null list asks only for the number of modes, here the 4 set up in
  // the fixture.
  ASSERT_EQ(S_OK,
            chain.output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, flags, &count, nullptr));
  ASSERT_EQ(display.modes.size(), count);

  // The whole list, in the display's order, in the format asked for.
  std::vector<DXGI_MODE_DESC> modes(count + 2);
  // On the way in this is the room in the array, on the way out the number written. Two spare
  // entries make the difference visible: 6 goes in and 4 must come back.
  UINT room = count + 2;
  ASSERT_EQ(S_OK, chain.output->GetDisplayModeList(DXGI_FORMAT_B8G8R8A8_UNORM, flags, &room,
                                                   modes.data()));
  EXPECT_EQ(count, room);
  for (UINT i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(display.modes[i].Width, modes[i].Width);
    EXPECT_EQ(display.modes[i].Height, modes[i].Height);
    EXPECT_EQ(display.modes[i].RefreshRate.Numerator, modes[i].RefreshRate.Numerator);
    EXPECT_EQ(display.modes[i].RefreshRate.Denominator, modes[i].RefreshRate.Denominator);
    EXPECT_EQ(DXGI_FORMAT_B8G8R8A8_UNORM, modes[i].Format);
  }

  // A short array: what fits, and word that there is more.
  std::vector<DXGI_MODE_DESC> shortList(2);
  // With room for 2 of the 4 modes the call fills both entries and still returns an error code.
  // Entry 1 must be the 640 wide mode.
  room = 2;
  EXPECT_EQ(DXGI_ERROR_MORE_DATA, chain.output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM,
                                                                   flags, &room, shortList.data()));
  EXPECT_EQ(display.modes[1].Width, shortList[1].Width);

  // A format no swap chain can show has no modes.
  count = 99;
  // The count was set to 99 beforehand, so the 0 checked next must have been written by a call
  // that succeeds.
  EXPECT_EQ(S_OK, chain.output->GetDisplayModeList(DXGI_FORMAT_R32_UINT, flags, &count, nullptr));
  EXPECT_EQ(0u, count);
}

// One faulted operation. The name both selects the call to fail and becomes the test's name, while
// the function repeats that same call on a built chain.
struct FaultCase {
  const char* operation;
  // Makes the call that the fault hits; returns its result and sets out to
  // the pointer it handed out (null for calls without one).
  std::function<HRESULT(Chain&, void** out)> call;
};

// Joins the chain and display fixture with a fault case as parameter, so SetUp and TearDown run
// around each case.
class DxgiFaultTest : public DxgiTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DxgiFaultTest, FailsTheNamedCallOnceAndHandsOutNothing) {
  platformtest::UseVirtualDisplay(display);
  // The chain is built before the fault is set, because Build itself makes several of the calls
  // that can be named and would use the fault up.
  ASSERT_EQ(S_OK, chain.Build(32, 24));
  const HRESULT chosen = DXGI_ERROR_DEVICE_REMOVED;
  platformtest::FailCall(GetParam().operation, chosen);
  int sentinel = 0;
  // Points at a real local so that it is non-null without being an object. The failing call, or
  // the case's own function, must replace it with null.
  void* out = &sentinel;
  EXPECT_EQ(chosen, GetParam().call(chain, &out));
  EXPECT_EQ(nullptr, out);
  // The same call again must succeed, which shows that the fault was spent by the first call and
  // left the chain usable.
  EXPECT_TRUE(SUCCEEDED(GetParam().call(chain, &out)));
  // Calls that hand out an object leave a reference to give back here. Those that only fill a
  // description leave null.
  if (out != nullptr) {
    static_cast<IUnknown*>(out)->Release();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dxgi, DxgiFaultTest,
    ::testing::Values(
        FaultCase{
            "CreateDXGIFactory",
            [](Chain&, void** out) { return CreateDXGIFactory(__uuidof(IDXGIFactory), out); }},
        FaultCase{"IDXGIFactory::EnumAdapters",
                  [](Chain& chain, void** out) {
                    return chain.factory->EnumAdapters(0, reinterpret_cast<IDXGIAdapter**>(out));
                  }},
        FaultCase{"IDXGIAdapter::EnumOutputs",
                  [](Chain& chain, void** out) {
                    return chain.adapter->EnumOutputs(0, reinterpret_cast<IDXGIOutput**>(out));
                  }},
        FaultCase{"IDXGIAdapter::GetDesc",
                  [](Chain& chain, void** out) {
                    // This call has no object to hand out, so the function nulls out itself and
                    // the shared null check still holds.
                    DXGI_ADAPTER_DESC desc = {};
                    *out = nullptr;
                    return chain.adapter->GetDesc(&desc);
                  }},
        FaultCase{"IDXGIOutput::GetDisplayModeList",
                  [](Chain& chain, void** out) {
                    UINT count = 0;
                    *out = nullptr;
                    return chain.output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &count,
                                                            nullptr);
                  }},
        FaultCase{"IDXGIFactory::CreateSwapChain",
                  [](Chain& chain, void** out) {
                    // Makes a further swap chain on the window that already has the chain's own.
                    // It is released by the test body, not through the chain.
                    DXGI_SWAP_CHAIN_DESC desc = SwapChainDesc(chain.window, 8, 8);
                    return chain.factory->CreateSwapChain(chain.device, &desc,
                                                          reinterpret_cast<IDXGISwapChain**>(out));
                  }},
        FaultCase{"IDXGISwapChain::GetBuffer",
                  [](Chain& chain, void** out) {
                    return chain.swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), out);
                  }}),
    [](const ::testing::TestParamInfo<FaultCase>& info) {
      // Test names may hold only letters, digits and underscores, so the colons are left out:
      // IDXGIAdapter::GetDesc becomes IDXGIAdapterGetDesc.
      std::string clean;
      for (const char* c = info.param.operation; *c != '\0'; ++c) {
        if (*c != ':') clean.push_back(*c);
      }
      return clean;
    });

// A clear colour and the pixel it must be presented as. Each component is scaled by 255: 0.2, 0.4,
// 0.6 and 1.0 give 0x33, 0x66, 0x99 and 0xFF.
struct ColorCase {
  const char* name;
  DXGI_FORMAT format;
  float color[4];
  // Read as a little-endian word, red is the lowest byte, so that example is 0xFF996633. The
  // B8G8R8A8 case expects the same word, as kept frames are in R, G, B, A order whatever the back
  // buffer's format.
  std::uint32_t expected;  // bytes R, G, B, A in memory
};

class PresentTest : public DxgiTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(PresentTest, AHeadlessPresentShowsTheClearedBackBuffer) {
  const ColorCase& param = GetParam();
  ASSERT_EQ(S_OK, chain.Build(40, 30, param.format));
  platformtest::PresentedFrame frame;
  // Before the first present there must be no frame for the window, so a frame found later comes
  // from this test.
  EXPECT_FALSE(platformtest::LastPresentedFrame(chain.window, &frame));

  // Red would be kept as 0xFF0000FF, which none of the cases expects. This rules out a frame that
  // merely happens to match before the real colour is presented.
  const float other[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  ASSERT_EQ(S_OK, chain.ClearAndPresent(other));
  ASSERT_TRUE(platformtest::LastPresentedFrame(chain.window, &frame));
  ASSERT_EQ(40u * 30u, frame.pixels.size());
  EXPECT_NE(param.expected, frame.pixels[0]) << "the first frame is another colour";

  // The counter may already stand above zero from other presents, so only its increase by one is
  // checked.
  const long before = platformtest::PresentCount();
  // A sync interval of 1, unlike the 0 used for the first present, lets the frame show that it
  // recorded the interval of this call.
  ASSERT_EQ(S_OK, chain.ClearAndPresent(param.color, 1));
  EXPECT_EQ(before + 1, platformtest::PresentCount());
  ASSERT_TRUE(platformtest::LastPresentedFrame(chain.window, &frame));
  EXPECT_EQ(40u, frame.width);
  EXPECT_EQ(30u, frame.height);
  EXPECT_EQ(1u, frame.syncInterval);
  ASSERT_EQ(40u * 30u, frame.pixels.size());
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    // Stops at the first wrong pixel instead of reporting up to 1200 failures for one bad frame.
    ASSERT_EQ(param.expected, frame.pixels[i]) << "pixel " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dxgi, PresentTest,
    ::testing::Values(
        ColorCase{"Rgba", DXGI_FORMAT_R8G8B8A8_UNORM, {0.2f, 0.4f, 0.6f, 1.0f}, 0xFF996633u},
        ColorCase{"Bgra", DXGI_FORMAT_B8G8R8A8_UNORM, {0.2f, 0.4f, 0.6f, 1.0f}, 0xFF996633u},
        ColorCase{"BlueHalf", DXGI_FORMAT_R8G8B8A8_UNORM, {0.0f, 0.0f, 1.0f, 0.2f}, 0x33FF0000u}),
    [](const ::testing::TestParamInfo<ColorCase>& info) { return std::string(info.param.name); });

TEST_F(DxgiTest, AHeadlessPresentThatKeepsNoFrameShowsNothingAndLeavesTheBackBuffer) {
  ASSERT_EQ(S_OK, chain.Build(8, 8));
  // The present still succeeds and is still counted; only the copy that LastPresentedFrame would
  // return is left out. TearDown turns keeping on again.
  platformtest::KeepPresentedFrames(false);
  const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  const long before = platformtest::PresentCount();
  ASSERT_EQ(S_OK, chain.ClearAndPresent(green));
  EXPECT_EQ(before + 1, platformtest::PresentCount());
  // A null frame asks only whether one exists, without copying it.
  EXPECT_FALSE(platformtest::LastPresentedFrame(chain.window, nullptr));

  // The clear ran into the back buffer: a kept present without a clear of
  // its own shows it.
  platformtest::KeepPresentedFrames(true);
  ASSERT_EQ(S_OK, chain.swapChain->Present(0, 0));
  platformtest::PresentedFrame frame;
  ASSERT_TRUE(platformtest::LastPresentedFrame(chain.window, &frame));
  ASSERT_EQ(64u, frame.pixels.size());
  // Opaque green, checked in the first and the last of the 64 pixels to cover both ends of the 8
  // by 8 buffer.
  EXPECT_EQ(0xFF00FF00u, frame.pixels[0]);
  EXPECT_EQ(0xFF00FF00u, frame.pixels[63]);
}

TEST_F(DxgiTest, TheBackBufferIsARenderTargetOfTheDescribedSize) {
  ASSERT_EQ(S_OK, chain.Build(64, 48));
  ID3D11Texture2D* buffer = nullptr;
  ASSERT_EQ(S_OK, chain.swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D),
                                             reinterpret_cast<void**>(&buffer)));
  D3D11_TEXTURE2D_DESC desc = {};
  buffer->GetDesc(&desc);
  EXPECT_EQ(64u, desc.Width);
  EXPECT_EQ(48u, desc.Height);
  EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, desc.Format);
  EXPECT_NE(0u, desc.BindFlags & D3D11_BIND_RENDER_TARGET);

  // The same buffer each time, with a reference for each.
  ID3D11Resource* again = nullptr;
  // Asks through the base interface this time; the pointer must still be the same object as the
  // texture.
  ASSERT_EQ(S_OK, chain.swapChain->GetBuffer(0, __uuidof(ID3D11Resource),
                                             reinterpret_cast<void**>(&again)));
  EXPECT_EQ(static_cast<ID3D11Resource*>(buffer), again);
  // Counted while both references are held, so dropping one of them must lower the count by
  // exactly one.
  const ULONG held = References(buffer);
  Drop(again);
  EXPECT_EQ(held - 1, References(buffer));
  Drop(buffer);

  // The chain was described with one buffer, so index 1 is out of range, and the non-null start
  // value must be replaced by null.
  void* other = &desc;
  EXPECT_EQ(DXGI_ERROR_INVALID_CALL,
            chain.swapChain->GetBuffer(1, __uuidof(ID3D11Texture2D), &other));
  EXPECT_EQ(nullptr, other);
}

TEST_F(DxgiTest, ASizeOfZeroTakesTheWindowsClientSize) {
  ASSERT_EQ(S_OK, chain.Build(0, 0));
  DXGI_SWAP_CHAIN_DESC desc = {};
  ASSERT_EQ(S_OK, chain.swapChain->GetDesc(&desc));
  // 200 by 150 is the client area of the popup that Build makes. GetDesc reports this resolved
  // size and not the zeros that were passed in.
  EXPECT_EQ(200u, desc.BufferDesc.Width);
  EXPECT_EQ(150u, desc.BufferDesc.Height);
  EXPECT_EQ(chain.window, desc.OutputWindow);
  // The record keeps the description as it was asked for.
  std::vector<DXGI_SWAP_CHAIN_DESC> asked = platformtest::CreatedSwapChains();
  // Build makes one swap chain and SetUp emptied the record, so a single entry is expected.
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ(0u, asked[0].BufferDesc.Width);
  EXPECT_EQ(DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH, asked[0].Flags);
  EXPECT_EQ(chain.window, asked[0].OutputWindow);
}

// One way to break a description that is otherwise valid, with the result it must give.
struct BadDesc {
  const char* name;
  // Applied to a fresh description from SwapChainDesc, so that the changed field is the sole
  // reason for the refusal.
  std::function<void(DXGI_SWAP_CHAIN_DESC&)> spoil;
  HRESULT expected;
};

class BadDescTest : public DxgiTest, public ::testing::WithParamInterface<BadDesc> {};

TEST_P(BadDescTest, IsRefusedAndStillRecorded) {
  ASSERT_EQ(S_OK, chain.Build(16, 16));
  // Build has already made a swap chain of its own. The record is emptied so that the one entry
  // expected below belongs to the refused call.
  platformtest::ClearSwapChainRecord();
  DXGI_SWAP_CHAIN_DESC desc = SwapChainDesc(chain.window, 16, 16);
  GetParam().spoil(desc);
  IDXGISwapChain* made = reinterpret_cast<IDXGISwapChain*>(&desc);
  EXPECT_EQ(GetParam().expected, chain.factory->CreateSwapChain(chain.device, &desc, &made));
  EXPECT_EQ(nullptr, made);
  // Does nothing when the test passes; it avoids a second failure from the leak check if a swap
  // chain was made after all.
  Drop(made);
  std::vector<DXGI_SWAP_CHAIN_DESC> asked = platformtest::CreatedSwapChains();
  ASSERT_EQ(1u, asked.size());
  // A bytewise match means the description is recorded as it came in, even when the call goes on
  // to refuse it.
  EXPECT_EQ(0, std::memcmp(&desc, &asked[0], sizeof(desc)));
}

// Multisampling gets E_NOTIMPL, which sets it apart from the descriptions that are simply invalid.
// NotAWindow passes the description's own address as a handle, non-null but naming no window.
// FlipWithOneBuffer changes only the swap effect, because the starting description already has one
// buffer and flip effects need at least two.
INSTANTIATE_TEST_SUITE_P(
    Dxgi, BadDescTest,
    ::testing::Values(
        BadDesc{"NoBuffers", [](DXGI_SWAP_CHAIN_DESC& d) { d.BufferCount = 0; },
                DXGI_ERROR_INVALID_CALL},
        BadDesc{"NoSamples", [](DXGI_SWAP_CHAIN_DESC& d) { d.SampleDesc.Count = 0; },
                DXGI_ERROR_INVALID_CALL},
        BadDesc{"Multisampled", [](DXGI_SWAP_CHAIN_DESC& d) { d.SampleDesc.Count = 4; }, E_NOTIMPL},
        BadDesc{
            "DepthFormat",
            [](DXGI_SWAP_CHAIN_DESC& d) { d.BufferDesc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT; },
            DXGI_ERROR_INVALID_CALL},
        BadDesc{"NotAnOutput",
                [](DXGI_SWAP_CHAIN_DESC& d) { d.BufferUsage = DXGI_USAGE_SHADER_INPUT; },
                DXGI_ERROR_INVALID_CALL},
        BadDesc{"NoWindow", [](DXGI_SWAP_CHAIN_DESC& d) { d.OutputWindow = nullptr; },
                DXGI_ERROR_INVALID_CALL},
        BadDesc{"NotAWindow",
                [](DXGI_SWAP_CHAIN_DESC& d) { d.OutputWindow = reinterpret_cast<HWND>(&d); },
                DXGI_ERROR_INVALID_CALL},
        BadDesc{"FlipWithOneBuffer",
                [](DXGI_SWAP_CHAIN_DESC& d) { d.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD; },
                DXGI_ERROR_INVALID_CALL}),
    [](const ::testing::TestParamInfo<BadDesc>& info) { return std::string(info.param.name); });

TEST_F(DxgiTest, TheSwapChainKeepsItsDeviceAliveUntilItGoes) {
  ASSERT_EQ(S_OK, chain.Build(16, 16));
  // The system releases the device before the swap chain.
  Drop(chain.context);
  // From here on the swap chain holds the only way to the device: the test has no pointer to it
  // left.
  Drop(chain.device);
  Drop(chain.output);
  Drop(chain.adapter);
  Drop(chain.factory);
  EXPECT_GT(platformtest::LiveObjectCount(), 0);
  // Presenting needs the device, so success shows that it still works and has not merely stayed in
  // memory.
  EXPECT_EQ(S_OK, chain.swapChain->Present(0, 0));
  ID3D11Device* device = nullptr;
  ASSERT_EQ(S_OK,
            chain.swapChain->GetDevice(__uuidof(ID3D11Device), reinterpret_cast<void**>(&device)));
  Drop(device);
  // The last reference. Everything the swap chain held must go with it, which the live count
  // checks while the window still exists.
  Drop(chain.swapChain);
  EXPECT_EQ(0, platformtest::LiveObjectCount());
  // The present above was kept as a frame for this window, and that frame must disappear together
  // with the swap chain.
  EXPECT_FALSE(platformtest::LastPresentedFrame(chain.window, nullptr));
}

TEST_F(DxgiTest, ObjectsThatAreNotTheRightKindAreRefusedWithoutAnythingLeft) {
  ASSERT_EQ(S_OK, chain.Build(16, 16));
  // Taken after Build, so each refused call below can be held to having left no extra object
  // alive.
  const long live = platformtest::LiveObjectCount();
  // A swap chain is made only for a Direct3D device: not for the factory,
  // the adapter or the device's own context.
  const struct {
    const char* what;
    IUnknown* device;
  } notDevices[] = {
      {"factory", chain.factory},
      {"adapter", chain.adapter},
      {"context", chain.context},
  };
  // All three are valid COM objects, so the call has to find out what kind of object it was given
  // and cannot rely on a null check.
  for (const auto& notDevice : notDevices) {
    SCOPED_TRACE(notDevice.what);
    DXGI_SWAP_CHAIN_DESC desc = SwapChainDesc(chain.window, 16, 16, DXGI_FORMAT_R8G8B8A8_UNORM);
    IDXGISwapChain* made = reinterpret_cast<IDXGISwapChain*>(&desc);
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL,
              chain.factory->CreateSwapChain(notDevice.device, &desc, &made));
    EXPECT_EQ(nullptr, made);
    EXPECT_EQ(live, platformtest::LiveObjectCount());
  }
  // A device is made only on one of this platform's adapters: an object
  // that is not one, seen through an adapter pointer, is refused.
  const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
  // A borrowed pointer that serves as a non-null start value. It holds no reference of its own, so
  // overwriting it with null loses nothing.
  ID3D11Device* device = chain.device;
  EXPECT_EQ(E_INVALIDARG, D3D11CreateDevice(reinterpret_cast<IDXGIAdapter*>(chain.factory),
                                            D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, &level, 1,
                                            D3D11_SDK_VERSION, &device, nullptr, nullptr));
  EXPECT_EQ(nullptr, device);
  EXPECT_EQ(live, platformtest::LiveObjectCount());
}

TEST_F(DxgiTest, ADeviceOnAnAdapterTakesTheUnknownDriverTypeAndKnowsItsAdapter) {
  ASSERT_EQ(S_OK,
            CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&chain.factory)));
  ASSERT_EQ(S_OK, chain.factory->EnumAdapters(0, &chain.adapter));
  const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
  // An adapter already decides which device is used, so asking for the hardware type as well is
  // refused and no device is handed out.
  EXPECT_EQ(E_INVALIDARG,
            D3D11CreateDevice(chain.adapter, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1,
                              D3D11_SDK_VERSION, &chain.device, nullptr, &chain.context));
  EXPECT_EQ(nullptr, chain.device);
  // The same call with the unknown type succeeds. The debug flag is passed as well and must not
  // make creation fail.
  ASSERT_EQ(S_OK, D3D11CreateDevice(chain.adapter, D3D_DRIVER_TYPE_UNKNOWN, nullptr,
                                    D3D11_CREATE_DEVICE_DEBUG, &level, 1, D3D11_SDK_VERSION,
                                    &chain.device, nullptr, &chain.context));

  IDXGIDevice* dxgiDevice = nullptr;
  ASSERT_EQ(S_OK, chain.device->QueryInterface(__uuidof(IDXGIDevice),
                                               reinterpret_cast<void**>(&dxgiDevice)));
  IDXGIAdapter* adapter = nullptr;
  ASSERT_EQ(S_OK, dxgiDevice->GetAdapter(&adapter));
  // Compares pointers: the device must lead back to the very adapter object it was made on, not to
  // an equal copy.
  EXPECT_EQ(chain.adapter, adapter);
  Drop(adapter);
  // One object: the DXGI side leads back to the same device.
  ID3D11Device* same = nullptr;
  ASSERT_EQ(S_OK,
            dxgiDevice->QueryInterface(__uuidof(ID3D11Device), reinterpret_cast<void**>(&same)));
  EXPECT_EQ(chain.device, same);
  Drop(same);
  Drop(dxgiDevice);
}

TEST_F(DxgiTest, ADeviceMadeWithoutAnAdapterFindsTheFirstOne) {
  const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
  ASSERT_EQ(S_OK, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1,
                                    D3D11_SDK_VERSION, &chain.device, nullptr, &chain.context));
  IDXGIDevice* dxgiDevice = nullptr;
  ASSERT_EQ(S_OK, chain.device->QueryInterface(__uuidof(IDXGIDevice),
                                               reinterpret_cast<void**>(&dxgiDevice)));
  // Stored in the chain so that TearDown releases it; this test never calls Build.
  ASSERT_EQ(S_OK, dxgiDevice->GetAdapter(&chain.adapter));
  Drop(dxgiDevice);
  ASSERT_EQ(S_OK,
            CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&chain.factory)));
  IDXGIAdapter* first = nullptr;
  ASSERT_EQ(S_OK, chain.factory->EnumAdapters(0, &first));
  DXGI_ADAPTER_DESC expected = {}, got = {};
  first->GetDesc(&expected);
  chain.adapter->GetDesc(&got);
  Drop(first);
  // The device's adapter does not come from this factory, so the two are compared by their full
  // description and by LUID rather than by pointer.
  EXPECT_EQ(0, std::wmemcmp(expected.Description, got.Description, 128));
  EXPECT_EQ(0, std::memcmp(&expected.AdapterLuid, &got.AdapterLuid, sizeof(LUID)));
}

// Measures the wall time of a run of presents, including the clears between them. The result can
// therefore exceed the pure waiting time, and callers that check pacing use it only as a lower
// bound.
double SecondsFor(Chain& chain, int presents, UINT syncInterval) {
  const float color[4] = {0.0f, 0.0f, 0.5f, 1.0f};
  // A steady clock is not moved by changes to the system time, which could otherwise make an
  // interval too short.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < presents; ++i) {
    EXPECT_EQ(S_OK, chain.ClearAndPresent(color, syncInterval));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A display rate and sync interval with the presents per second they allow. An interval of 2 at
// 100 Hz shows every second refresh, so hz is 50.
struct PaceCase {
  const char* name;
  DXGI_RATIONAL refresh;
  UINT syncInterval;
  double hz;  // the rate the presents keep to at most
};

class PacingTest : public DxgiTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(PacingTest, VsyncNeverRunsFasterThanTheRefreshRate) {
  // The rate has to be set before the display is passed on in the next line.
  display.refreshRate = GetParam().refresh;
  platformtest::UseVirtualDisplay(display);
  ASSERT_EQ(S_OK, chain.Build(16, 16));
  // The first present need not wait, so 11 presents are sure of only 10 intervals: at 100 Hz that
  // is 0.1 s, and at 50 per second 0.2 s. The factor 0.999 leaves a little slack for rounding.
  const int presents = 11;
  const double least = (presents - 1) / GetParam().hz;
  EXPECT_GE(SecondsFor(chain, presents, GetParam().syncInterval), least * 0.999);
}

INSTANTIATE_TEST_SUITE_P(Dxgi, PacingTest,
                         ::testing::Values(PaceCase{"Hz100", {100, 1}, 1, 100.0},
                                           PaceCase{"NtscHz", {60000, 1001}, 1, 60000.0 / 1001},
                                           PaceCase{"NoRateIs60Hz", {0, 0}, 1, 60.0},
                                           PaceCase{"IntervalTwo", {100, 1}, 2, 50.0}),
                         [](const ::testing::TestParamInfo<PaceCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(DxgiTest, IntervalZeroDoesNotWaitForTheRefresh) {
  // A slow 10 Hz makes waiting stand out: 6 presents have five intervals between them, which is
  // 0.5 s.
  display.refreshRate = {10, 1};
  platformtest::UseVirtualDisplay(display);
  ASSERT_EQ(S_OK, chain.Build(16, 16));
  const double paced = SecondsFor(chain, 6, 1);
  const double free = SecondsFor(chain, 6, 0);
  EXPECT_GE(paced, 0.5 * 0.999);
  // Compares the two runs with each other instead of with a fixed limit, so a slow machine does
  // not fail the test by itself.
  EXPECT_LT(free, paced);
}

TEST_F(DxgiTest, UnpacedPresentsDoNotWaitForTheRefreshWhateverTheInterval) {
  display.refreshRate = {10, 1};
  platformtest::UseVirtualDisplay(display);
  ASSERT_EQ(S_OK, chain.Build(16, 16));
  const double paced = SecondsFor(chain, 6, 1);
  // Switched off only after the paced run, so both runs use the same chain and the same interval
  // of 1 and differ in this switch alone.
  platformtest::PacePresents(false);
  const double free = SecondsFor(chain, 6, 1);
  EXPECT_GE(paced, 0.5 * 0.999);
  EXPECT_LT(free, paced);
  EXPECT_LT(free, 0.5) << "five refreshes at 10 Hz were waited for";
}

TEST_F(DxgiTest, AMinimisedWindowIsOccludedWithoutAnError) {
  ASSERT_EQ(S_OK, chain.Build(16, 16));
  // The popup is created without being visible, so it is shown first; the later change is then
  // from a visible window to a minimised one.
  ShowWindow(chain.window, SW_SHOW);
  const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  ASSERT_EQ(S_OK, chain.ClearAndPresent(red));
  // A minimised window has no client area: nothing is shown, and that is
  // a success code, not an error.
  ShowWindow(chain.window, SW_MINIMIZE);
  // ClearAndPresent passes the status through from Present. The helper's own steps must still
  // succeed, since a window without a client area does not affect the back buffer.
  EXPECT_EQ(DXGI_STATUS_OCCLUDED, chain.ClearAndPresent(green));
  // A test present shows nothing and only reports the state, which must be the same occluded
  // status.
  EXPECT_EQ(DXGI_STATUS_OCCLUDED, chain.swapChain->Present(0, DXGI_PRESENT_TEST));
  platformtest::PresentedFrame frame;
  ASSERT_TRUE(platformtest::LastPresentedFrame(chain.window, &frame));
  // Still the red frame from before: an occluded present must not replace the last one shown.
  EXPECT_EQ(0xFF0000FFu, frame.pixels[0]);
  ShowWindow(chain.window, SW_RESTORE);
  EXPECT_EQ(S_OK, chain.ClearAndPresent(green));
  ASSERT_TRUE(platformtest::LastPresentedFrame(chain.window, &frame));
  EXPECT_EQ(0xFF00FF00u, frame.pixels[0]);
  // The swap chain is already windowed, so leaving fullscreen changes nothing and still counts as
  // success.
  EXPECT_EQ(S_OK, chain.swapChain->SetFullscreenState(FALSE, nullptr));
  EXPECT_EQ(S_OK, chain.factory->MakeWindowAssociation(
                      chain.window, DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER));
  // 0x80 lies outside the flags this call defines, so it is refused.
  EXPECT_EQ(DXGI_ERROR_INVALID_CALL, chain.factory->MakeWindowAssociation(chain.window, 0x80));
  // Both are recorded as asked, the refused one too.
  const std::vector<platformtest::WindowAssociation> associations =
      platformtest::WindowAssociations();
  ASSERT_EQ(2u, associations.size());
  EXPECT_EQ(chain.window, associations[0].window);
  EXPECT_EQ(static_cast<UINT>(DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER),
            associations[0].flags);
  EXPECT_EQ(0x80u, associations[1].flags);
}

TEST_F(DxgiTest, ContextGettersHandOutWhatWasBoundWithAReference) {
  ASSERT_EQ(S_OK, chain.Build(16, 16));
  ID3D11Texture2D* buffer = nullptr;
  ASSERT_EQ(S_OK, chain.swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D),
                                             reinterpret_cast<void**>(&buffer)));
  ID3D11RenderTargetView* view = nullptr;
  ASSERT_EQ(S_OK, chain.device->CreateRenderTargetView(buffer, nullptr, &view));
  Drop(buffer);
  // 16 by 16 with one sample matches the back buffer, as a depth view bound together with a render
  // target must fit it.
  D3D11_TEXTURE2D_DESC depthDesc = {16,
                                    16,
                                    1,
                                    1,
                                    DXGI_FORMAT_D24_UNORM_S8_UINT,
                                    {1, 0},
                                    D3D11_USAGE_DEFAULT,
                                    D3D11_BIND_DEPTH_STENCIL,
                                    0,
                                    0};
  ID3D11Texture2D* depth = nullptr;
  ASSERT_EQ(S_OK, chain.device->CreateTexture2D(&depthDesc, nullptr, &depth));
  ID3D11DepthStencilView* depthView = nullptr;
  ASSERT_EQ(S_OK, chain.device->CreateDepthStencilView(depth, nullptr, &depthView));
  Drop(depth);
  D3D11_DEPTH_STENCIL_DESC stateDesc = {};
  stateDesc.DepthEnable = TRUE;
  stateDesc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
  stateDesc.DepthFunc = D3D11_COMPARISON_LESS;
  stateDesc.FrontFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP,
                         D3D11_COMPARISON_ALWAYS};
  stateDesc.BackFace = stateDesc.FrontFace;
  ID3D11DepthStencilState* state = nullptr;
  ASSERT_EQ(S_OK, chain.device->CreateDepthStencilState(&stateDesc, &state));
  D3D11_RASTERIZER_DESC rasterDesc = {
      D3D11_FILL_SOLID, D3D11_CULL_BACK, FALSE, 0, 0.0f, 0.0f, TRUE, FALSE, FALSE, FALSE};
  ID3D11RasterizerState* raster = nullptr;
  ASSERT_EQ(S_OK, chain.device->CreateRasterizerState(&rasterDesc, &raster));
  // A height of 12 differs from the 16 of the targets, so a viewport made up from the target's
  // size would not match.
  const D3D11_VIEWPORT viewport = {0.0f, 0.0f, 16.0f, 12.0f, 0.0f, 1.0f};

  ID3D11DeviceContext* context = chain.context;
  // The stencil reference is 1 because the default of 0 would read back correctly even if it had
  // never been stored.
  context->OMSetDepthStencilState(state, 1);
  context->OMSetRenderTargets(1, &view, depthView);
  context->RSSetState(raster);
  context->RSSetViewports(1, &viewport);
  // Counted after binding, so whatever the context itself holds is already included and only the
  // getters can add to these numbers.
  const ULONG viewRefs = References(view), depthRefs = References(depthView);
  const ULONG stateRefs = References(state), rasterRefs = References(raster);

  ID3D11RenderTargetView* views[2] = {};
  ID3D11DepthStencilView* gotDepth = nullptr;
  // Asks for one slot more than is bound: the second must come back as null, not as an error or a
  // repeat of the first.
  context->OMGetRenderTargets(2, views, &gotDepth);
  EXPECT_EQ(view, views[0]);
  EXPECT_EQ(nullptr, views[1]);
  EXPECT_EQ(depthView, gotDepth);
  ID3D11DepthStencilState* gotState = nullptr;
  UINT stencilRef = 0;
  context->OMGetDepthStencilState(&gotState, &stencilRef);
  EXPECT_EQ(state, gotState);
  EXPECT_EQ(1u, stencilRef);
  ID3D11RasterizerState* gotRaster = nullptr;
  context->RSGetState(&gotRaster);
  EXPECT_EQ(raster, gotRaster);
  UINT count = 0;
  // A null array asks only for the number bound. The count of 1 then serves as the room for the
  // next call.
  context->RSGetViewports(&count, nullptr);
  EXPECT_EQ(1u, count);
  D3D11_VIEWPORT gotViewport = {};
  context->RSGetViewports(&count, &gotViewport);
  EXPECT_EQ(0, std::memcmp(&viewport, &gotViewport, sizeof(viewport)));

  // Each getter was called once for each object, so each count must be exactly one higher, and
  // these references are the caller's to release.
  EXPECT_EQ(viewRefs + 1, References(view));
  EXPECT_EQ(depthRefs + 1, References(depthView));
  EXPECT_EQ(stateRefs + 1, References(state));
  EXPECT_EQ(rasterRefs + 1, References(raster));
  Drop(views[0]);
  Drop(gotDepth);
  Drop(gotState);
  Drop(gotRaster);

  // Nothing bound reads back as null.
  context->ClearState();
  // Drop has nulled the out variables, so the null checks below show that the getters handed out
  // nothing for the cleared slots.
  context->OMGetRenderTargets(1, views, &gotDepth);
  context->OMGetDepthStencilState(&gotState, &stencilRef);
  context->RSGetState(&gotRaster);
  context->RSGetViewports(&count, nullptr);
  EXPECT_EQ(nullptr, views[0]);
  EXPECT_EQ(nullptr, gotDepth);
  EXPECT_EQ(nullptr, gotState);
  EXPECT_EQ(nullptr, gotRaster);
  EXPECT_EQ(0u, count);

  // The test's own creation references go last, after ClearState has unbound the objects, so
  // TearDown finds none of them alive.
  Drop(view);
  Drop(depthView);
  Drop(state);
  Drop(raster);
}

}  // namespace
