#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <dxgi.h>

// What swap chains were asked for and what headless ones presented, kept for
// the display seam.
class PresentRecord {
public:
  struct Frame {
    UINT width = 0;
    UINT height = 0;
    UINT syncInterval = 0;
    std::vector<std::uint32_t> pixels;  // R, G, B, A bytes, rows from the top
  };

  struct Association {
    HWND window;
    UINT flags;
  };

  // The descriptions and window associations are kept from the first
  // ClearSwapChains on.
  static void SwapChainAsked(const DXGI_SWAP_CHAIN_DESC& desc);
  static std::vector<DXGI_SWAP_CHAIN_DESC> SwapChainsAsked();
  static void AssociationAsked(HWND window, UINT flags);
  static std::vector<Association> AssociationsAsked();
  static void ClearSwapChains();

  // Counted on every present: inline, with nothing to call.
  static void Presented() { ++presents; }
  static long Presents() { return presents; }

  static void Shown(HWND window, Frame frame);
  static bool LastShown(HWND window, Frame* frame);
  // The window's swap chain is gone: its frame is no longer there to read.
  static void Forget(HWND window);

private:
  static inline std::atomic<long> presents{0};
};
