#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <dxgi.h>

// Lets a test choose the display and adapter that DXGI reports, and see what
// swap chains were asked for and what they presented. Linux build only: on
// Windows DXGI is the system's own.
namespace platformtest {

struct VirtualDisplay {
  // The output's mode list, in this order, answered for any format that
  // swap chains can use.
  std::vector<DXGI_MODE_DESC> modes;
  // The desktop's refresh rate, which Present with interval 1 keeps to;
  // 0 / 0 means the display reports none.
  DXGI_RATIONAL refreshRate{60, 1};
  // Copied into DXGI_ADAPTER_DESC::Description, at most 128 characters
  // (all 128 leave no terminating zero).
  std::wstring adapterDescription = L"Virtual adapter";
  SIZE_T dedicatedVideoMemory = 256u * 1024u * 1024u;
};

// From now on adapter 0 describes itself from display (it still runs on the
// first Vulkan device) and has exactly one output, display.
void UseVirtualDisplay(const VirtualDisplay& display);
// Back to the window system's displays and the Vulkan devices' own names.
void UseRealDisplay();

// Every swap chain description passed to IDXGIFactory::CreateSwapChain
// since the last ClearSwapChainRecord, successful or not. Nothing is kept
// before the first ClearSwapChainRecord.
std::vector<DXGI_SWAP_CHAIN_DESC> CreatedSwapChains();
// The same for IDXGIFactory::MakeWindowAssociation: its window and flags.
struct WindowAssociation {
  HWND window;
  UINT flags;
};
std::vector<WindowAssociation> WindowAssociations();
void ClearSwapChainRecord();

// What the swap chain of a headless window (see headlessseam.h) last
// presented: its back buffer at that moment.
struct PresentedFrame {
  UINT width = 0;
  UINT height = 0;
  UINT syncInterval = 0;
  // width * height pixels, rows from the top, bytes R, G, B, A in memory.
  std::vector<std::uint32_t> pixels;
};
// False when window's swap chain has presented nothing yet (or it has none).
bool LastPresentedFrame(HWND window, PresentedFrame* frame);
// Presents made by all swap chains since the process started.
long PresentCount();

// From now on headless swap chains keep what they present for
// LastPresentedFrame (keep, the default), or only submit the frame and wait
// for the GPU to finish it, as a copy would, without copying anything.
void KeepPresentedFrames(bool keep);
// From now on Present keeps to the refresh rate its sync interval asks for
// (pace, the default), or returns at once whatever the interval, as with
// vertical sync off.
void PacePresents(bool pace);

}  // namespace platformtest
