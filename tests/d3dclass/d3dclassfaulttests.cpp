/*
 * Injects failures into the start of the Direct3D object and checks what is reported and what is
 * left behind, then starts it on made-up displays and checks the swap chain and the adapter facts
 * that come out. The table testedCalls serves twice, as the expected order of a good start and as
 * the list of faults to inject. Faults, the virtual display and the recorders are state outside
 * the fixture object, so a test sets them before InitializeAt and reads them after it. One
 * direct3D serves a whole test, which is why the loops call Shutdown between starts.
 */
#include <cstring>
#include <string>
#include <vector>

#include <platformtest/displayseam.h>
#include <platformtest/faultseam.h>
#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>

#include "d3dclassfixture.h"
#include "failingallocation.h"

// The Direct3D object's failures, display modes and adapter facts, against
// the Linux platform's fault points and virtual display.
namespace {

// One fault to inject: the call's name as the recorder spells it, and which occurrence of that
// name is to fail, counted from 1.
struct FailingCall {
  const char* operation;
  int nth;  // GetDisplayModeList is asked twice
};

// The order matters: MakesTheTestedCallsInOrder compares a good start with the whole table. A new
// entry belongs where the start makes the call, and the 14 in
// EveryFaultAnywhereLeavesNothingBehind is the number of entries.
const FailingCall testedCalls[] = {
    {"CreateDXGIFactory", 1},
    {"IDXGIFactory::EnumAdapters", 1},
    {"IDXGIAdapter::EnumOutputs", 1},
    {"IDXGIOutput::GetDisplayModeList", 1},
    {"IDXGIOutput::GetDisplayModeList", 2},
    {"IDXGIAdapter::GetDesc", 1},
    {"D3D11CreateDevice", 1},
    {"IDXGIFactory::CreateSwapChain", 1},
    {"IDXGISwapChain::GetBuffer", 1},
    {"ID3D11Device::CreateRenderTargetView", 1},
    {"ID3D11Device::CreateTexture2D", 1},
    {"ID3D11Device::CreateDepthStencilState", 1},
    {"ID3D11Device::CreateDepthStencilView", 1},
    {"ID3D11Device::CreateRasterizerState", 1},
};

// Keeps the recorded calls whose names are in testedCalls, in recorded order and with repeats, so
// that calls outside the table can't upset a comparison.
std::vector<std::string> TestedCallsOf(const std::vector<std::string>& recorded) {
  std::vector<std::string> tested;
  for (const std::string& call : recorded) {
    for (const FailingCall& known : testedCalls) {
      if (call == known.operation) {
        tested.push_back(call);
        // GetDisplayModeList is in the table twice; without the break one recorded call would be
        // added twice.
        break;
      }
    }
  }
  return tested;
}

TEST_F(D3DClassTest, MakesTheTestedCallsInOrder) {
  platformtest::RecordCalls();
  ASSERT_TRUE(InitializeAt(800, 600));
  std::vector<std::string> expected;
  for (const FailingCall& call : testedCalls) {
    expected.push_back(call.operation);
  }
  // Comparing the vectors checks length and order together, so a missing, repeated or swapped call
  // fails.
  EXPECT_EQ(TestedCallsOf(platformtest::RecordedCalls()), expected);
}

TEST_F(D3DClassTest, EachFailedCallIsTracedOnceAndStopsTheStart) {
  // The top bit is set, so this counts as a failed HRESULT, and so do its successors. It is raised
  // before use: the 14 entries get 0x80FF0002 to 0x80FF000F.
  HRESULT result = static_cast<HRESULT>(0x80FF0001u);
  for (const FailingCall& call : testedCalls) {
    SCOPED_TRACE(testing::Message() << call.operation << " #" << call.nth);
    // Faults and captures start afresh in each pass, because the checks below expect exactly one
    // trace and one box per failure.
    platformtest::ClearFaults();
    platformtest::CaptureTraces();
    platformtest::CaptureMessageBoxes();
    platformtest::RecordCalls();
    // A result of its own for each call, so that the trace shows whose it is.
    result++;
    // For the fifth entry nth is 2, so the first GetDisplayModeList, which asks for the count,
    // goes through and the second fails.
    platformtest::FailCall(call.operation, result, call.nth);

    EXPECT_FALSE(InitializeAt(800, 600));

    const auto traces = platformtest::CapturedTraces();
    // An ASSERT, since traces[0] is read next and would not exist in an empty list.
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].result, result);
    EXPECT_EQ(traces[0].text, L"result");
    EXPECT_EQ(traces[0].showMessageBox, TRUE);
    const std::string file = traces[0].file;
    // Looks for the bare file name anywhere in the string, as the path in front of it depends on
    // how the build names its sources.
    EXPECT_NE(file.find("d3dclass.cpp"), std::string::npos) << file;
    EXPECT_GT(traces[0].line, 0u);
    // The trace's own box, and nothing else.
    EXPECT_EQ(platformtest::CapturedMessageBoxes().size(), 1u);
    // Nothing after the failed step was attempted.
    const auto tested = TestedCallsOf(platformtest::RecordedCalls());
    // Calling back() on an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(tested.empty());
    // Compares names alone, so both GetDisplayModeList entries end on the same string here.
    EXPECT_EQ(tested.back(), call.operation);

    // After a failed start Shutdown has to release whatever the steps before the fault had made.
    // The second call covers an object that holds nothing any more.
    direct3D.Shutdown();
    EXPECT_EQ(platformtest::LiveObjectCount(), 0);
    EXPECT_EQ(direct3D.GetDevice(), nullptr);
    direct3D.Shutdown();
    EXPECT_EQ(platformtest::LiveObjectCount(), 0);
  }
}

// Counts failing calls by position instead of by name, so it also reaches calls that testedCalls
// doesn't list.
TEST_F(D3DClassTest, EveryFaultAnywhereLeavesNothingBehind) {
  // Fails the first, second, ... call that can fail until a start succeeds.
  for (int nth = 1;; nth++) {
    SCOPED_TRACE(testing::Message() << "failing call " << nth);
    // Ends the otherwise endless loop when no start succeeds: 99 starts are tried at most.
    ASSERT_LT(nth, 100);
    platformtest::ClearFaults();
    platformtest::CaptureTraces();
    platformtest::FailAnyCall(E_OUTOFMEMORY, nth);
    const bool started = InitializeAt(800, 600);
    // Read before Shutdown, so that the traces counted are those of the start.
    const auto traces = platformtest::CapturedTraces();
    direct3D.Shutdown();
    EXPECT_EQ(platformtest::LiveObjectCount(), 0);
    if (started) {
      EXPECT_TRUE(traces.empty());
      // A start that succeeds at nth means the nth - 1 passes before it failed. Above 14 there
      // were at least as many points of failure as testedCalls has entries.
      EXPECT_GT(nth, 14);
      break;
    }
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].result, E_OUTOFMEMORY);
  }
}

TEST_F(D3DClassTest, AllocationAndConversionFailuresAreNotTraced) {
  // The mode array is the start's only allocation of its own.
  allocationtest::FailNothrowAllocation(1);
  EXPECT_FALSE(InitializeAt(800, 600));
  // Turned off before the starts below, which are meant to fail on the adapter's name and not on
  // memory.
  allocationtest::StopFailingAllocations();
  direct3D.Shutdown();
  EXPECT_EQ(platformtest::LiveObjectCount(), 0);

  // Not representable in the C locale, and a name with no room left for its
  // terminating zero.
  for (const std::wstring& description : {std::wstring(L"GPU \u4E2D"), std::wstring(128, L'n')}) {
    // The description field of DXGI_ADAPTER_DESC has 128 elements, so 128 letters fill it to the
    // end. The 127 letters in AdapterNameAndWholeMegabytes are the longest name that still fits
    // with its zero.
    platformtest::VirtualDisplay display;
    display.adapterDescription = description;
    platformtest::UseVirtualDisplay(display);
    EXPECT_FALSE(InitializeAt(800, 600));
    direct3D.Shutdown();
    EXPECT_EQ(platformtest::LiveObjectCount(), 0);
  }
  // Covers the three failed starts together: the capture has run since SetUp and nothing in this
  // test restarted it.
  EXPECT_TRUE(platformtest::CapturedTraces().empty());
  EXPECT_TRUE(platformtest::CapturedMessageBoxes().empty());
}

DXGI_MODE_DESC Mode(UINT width, UINT height, UINT numerator, UINT denominator,
                    DXGI_MODE_SCANLINE_ORDER order = DXGI_MODE_SCANLINE_ORDER_PROGRESSIVE) {
  DXGI_MODE_DESC mode = {};
  mode.Width = width;
  mode.Height = height;
  mode.RefreshRate = {numerator, denominator};
  mode.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  mode.ScanlineOrdering = order;
  return mode;
}

// The width and height are what Initialize is given; the buffer size is what the swap chain should
// get after the clamp to at least 1. The numerator and denominator are the expected refresh rate,
// 0/1 where no mode is to be used.
struct ModeCase {
  const char* what;
  std::vector<DXGI_MODE_DESC> modes;
  int width, height;
  bool vsync;
  UINT numerator, denominator;
  UINT bufferWidth, bufferHeight;
};

// Both sides of a mode have to match, and a later match replaces an earlier one. In the minimised
// case 0 x 0 is asked for: the 1 x 1 mode would match the clamped size and the 0 x 1 mode matches
// in width alone, so the rate stays 0/1 while the buffer becomes 1 x 1.
TEST_F(D3DClassTest, RefreshRateComesFromTheLastModeOfTheSize) {
  const ModeCase cases[] = {
      {"no mode of that size",
       {Mode(1024, 768, 60, 1), Mode(1280, 1024, 75, 1)},
       800,
       600,
       true,
       0,
       1,
       800,
       600},
      {"one match",
       {Mode(640, 480, 60, 1), Mode(800, 600, 72, 1)},
       800,
       600,
       true,
       72,
       1,
       800,
       600},
      {"the last of two rates wins",
       {Mode(800, 600, 60, 1), Mode(1024, 768, 85, 1), Mode(800, 600, 75, 1),
        Mode(1280, 1024, 60, 1)},
       800,
       600,
       true,
       75,
       1,
       800,
       600},
      {"progressive then interlaced",
       {Mode(800, 600, 60000, 1001),
        Mode(800, 600, 30000, 1001, DXGI_MODE_SCANLINE_ORDER_UPPER_FIELD_FIRST)},
       800,
       600,
       true,
       30000,
       1001,
       800,
       600},
      {"width alone does not match", {Mode(800, 480, 60, 1)}, 800, 600, true, 0, 1, 800, 600},
      {"vsync off", {Mode(800, 600, 60, 1)}, 800, 600, false, 0, 1, 800, 600},
      {"minimised: compared before the clamp",
       {Mode(1, 1, 60, 1), Mode(0, 1, 50, 1)},
       0,
       0,
       true,
       0,
       1,
       1,
       1},
      {"an empty list", {}, 800, 600, true, 0, 1, 800, 600},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.what);
    direct3D.Shutdown();
    platformtest::VirtualDisplay display;
    display.modes = c.modes;
    platformtest::UseVirtualDisplay(display);
    // Without this the swap chains of earlier cases would still be in the record, and the count of
    // one below would fail.
    platformtest::ClearSwapChainRecord();
    ASSERT_TRUE(InitializeAt(c.width, c.height, c.vsync));
    const auto created = platformtest::CreatedSwapChains();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].BufferDesc.RefreshRate.Numerator, c.numerator);
    EXPECT_EQ(created[0].BufferDesc.RefreshRate.Denominator, c.denominator);
    EXPECT_EQ(created[0].BufferDesc.Width, c.bufferWidth);
    EXPECT_EQ(created[0].BufferDesc.Height, c.bufferHeight);
  }
}

TEST_F(D3DClassTest, DescribesTheSwapChainForTheWindow) {
  ASSERT_TRUE(InitializeAt(800, 600));
  const auto created = platformtest::CreatedSwapChains();
  ASSERT_EQ(created.size(), 1u);
  const DXGI_SWAP_CHAIN_DESC& desc = created[0];
  EXPECT_EQ(desc.BufferDesc.Width, 800u);
  EXPECT_EQ(desc.BufferDesc.Height, 600u);
  // 60/1 is the rate of the 800 x 600 mode that the fixture's SetUp puts in the virtual display.
  EXPECT_EQ(desc.BufferDesc.RefreshRate.Numerator, 60u);
  EXPECT_EQ(desc.BufferDesc.RefreshRate.Denominator, 1u);
  EXPECT_EQ(desc.BufferDesc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
  EXPECT_EQ(desc.BufferDesc.ScanlineOrdering, DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED);
  EXPECT_EQ(desc.BufferDesc.Scaling, DXGI_MODE_SCALING_UNSPECIFIED);
  EXPECT_EQ(desc.SampleDesc.Count, 1u);
  EXPECT_EQ(desc.SampleDesc.Quality, 0u);
  EXPECT_EQ(desc.BufferUsage, static_cast<DXGI_USAGE>(DXGI_USAGE_RENDER_TARGET_OUTPUT));
  EXPECT_EQ(desc.BufferCount, 1u);
  EXPECT_EQ(desc.OutputWindow, window);
  EXPECT_EQ(desc.Windowed, TRUE);
  EXPECT_EQ(desc.SwapEffect, DXGI_SWAP_EFFECT_DISCARD);
  EXPECT_EQ(desc.Flags, static_cast<UINT>(DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH));

  // The factory leaves the window alone: no Alt+Enter switch to full screen.
  const auto associations = platformtest::WindowAssociations();
  ASSERT_EQ(associations.size(), 1u);
  EXPECT_EQ(associations[0].window, window);
  EXPECT_EQ(associations[0].flags,
            static_cast<UINT>(DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER));
}

// The memory is in bytes as DXGI reports it; memoryMb is the same in whole megabytes, rounded
// down.
struct AdapterCase {
  std::wstring description;
  SIZE_T memory;
  std::string name;
  int memoryMb;
};

// One byte short of a megabyte gives 0, exactly 1048576 bytes give 1, and 256 MB plus a byte still
// gives 256. The 8192 MB case doesn't fit in 32 bits as a byte count, so it shows that the
// division comes before the narrowing to int.
TEST_F(D3DClassTest, AdapterNameAndWholeMegabytes) {
  const SIZE_T mb = 1024 * 1024;
  const AdapterCase cases[] = {
      {L"Virtual adapter", mb - 1, "Virtual adapter", 0},
      {L"Virtual adapter", mb, "Virtual adapter", 1},
      {L"Virtual adapter", 256 * mb + 1, "Virtual adapter", 256},
      {L"", 0, "", 0},
      {std::wstring(127, L'g'), 8192 * mb, std::string(127, 'g'), 8192},
  };
  for (const AdapterCase& c : cases) {
    SCOPED_TRACE(c.memory);
    direct3D.Shutdown();
    platformtest::VirtualDisplay display;
    display.adapterDescription = c.description;
    display.dedicatedVideoMemory = c.memory;
    platformtest::UseVirtualDisplay(display);
    ASSERT_TRUE(InitializeAt(800, 600));
    char name[128];
    // No adapter reports -1, so the value shows whether the call wrote the memory at all.
    int memory = -1;
    direct3D.GetVideoCardInfo(name, memory);
    EXPECT_EQ(std::string(name), c.name);
    EXPECT_EQ(memory, c.memoryMb);
  }
}

}  // namespace
