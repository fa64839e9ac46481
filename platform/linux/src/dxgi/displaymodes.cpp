/*
 * Turns SDL's displays and modes into DXGI outputs and mode lists, unless DisplayOverride supplies
 * a virtual display. An output number is a position in the vector Screens returns, not an SDL
 * display index, and List and Describe both map it that way. Screens asks SDL afresh on each call,
 * so nothing here remembers which display a number meant before.
 */
#include "displaymodes.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <tuple>

#include "window/videosystem.h"
#include "displayoverride.h"

namespace {

const double FallbackHz = 60.0;

bool Before(const DXGI_MODE_DESC& a, const DXGI_MODE_DESC& b) {
  // Refresh rates compare as fractions: a/b < c/d when a·d < c·b.
  const unsigned long long aRate = 1ull * a.RefreshRate.Numerator * b.RefreshRate.Denominator;
  // The leading 1ull makes the products 64-bit, as two 32-bit factors can overflow 32 bits. For
  // example, 60000/1001 sorts before 60/1 because 60000·1 is less than 60·1001 = 60060.
  const unsigned long long bRate = 1ull * b.RefreshRate.Numerator * a.RefreshRate.Denominator;
  return std::tie(a.Width, a.Height, aRate) < std::tie(b.Width, b.Height, bRate);
}

// Format is left out because List sets it only after duplicates are gone.
bool Same(const DXGI_MODE_DESC& a, const DXGI_MODE_DESC& b) {
  return a.Width == b.Width && a.Height == b.Height &&
         a.RefreshRate.Numerator == b.RefreshRate.Numerator &&
         a.RefreshRate.Denominator == b.RefreshRate.Denominator;
}

// The SDL displays that are screens (none under SDL's offscreen or dummy
// driver).
std::vector<int> Screens() {
  std::vector<int> screens;
  if (!VideoSystem::OnScreen()) {
    return screens;
  }
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(i, &mode) == 0 && mode.w > 0 && mode.h > 0) {
      // Skipped displays leave no gap: if SDL display 0 reports no mode and display 1 does, the
      // result is {1}, and output 0 is SDL display 1.
      screens.push_back(i);
    }
  }
  return screens;
}

}  // namespace

bool DisplayModes::SwapChainFormat(DXGI_FORMAT format) {
  return format == DXGI_FORMAT_R8G8B8A8_UNORM || format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB ||
         format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
}

UINT DisplayModes::OutputCount() {
  if (DisplayOverride::Current(nullptr)) {
    return 1;
  }
  return static_cast<UINT>(Screens().size());
}

std::vector<DXGI_MODE_DESC> DisplayModes::List(UINT display, DXGI_FORMAT format) {
  std::vector<DXGI_MODE_DESC> modes;
  if (!SwapChainFormat(format)) {
    return modes;
  }
  DisplayOverride::Display virtualDisplay;
  if (DisplayOverride::Current(&virtualDisplay)) {
    modes = virtualDisplay.modes;
  } else if (const std::vector<int> screens = Screens(); display < screens.size()) {
    const int screen = screens[display];
    const int count = SDL_GetNumDisplayModes(screen);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode mode;
      if (SDL_GetDisplayMode(screen, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
        continue;
      }
      DXGI_MODE_DESC desc{};
      desc.Width = static_cast<UINT>(mode.w);
      desc.Height = static_cast<UINT>(mode.h);
      // SDL knows whole hertz only; 0 where the display does not say.
      desc.RefreshRate = {static_cast<UINT>(std::max(mode.refresh_rate, 0)), 1};
      desc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_PROGRESSIVE;
      desc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
      modes.push_back(desc);
    }
    std::sort(modes.begin(), modes.end(), Before);
    // SDL can list one size and rate several times, for different pixel formats. unique drops only
    // adjacent repeats, so the sort has to come first.
    modes.erase(std::unique(modes.begin(), modes.end(), Same), modes.end());
  }
  // This covers both sources, so a virtual mode's own Format is overwritten too.
  for (DXGI_MODE_DESC& mode : modes) {
    mode.Format = format;
  }
  return modes;
}

void DisplayModes::Describe(UINT display, DXGI_OUTPUT_DESC* desc) {
  *desc = DXGI_OUTPUT_DESC{};
  std::swprintf(desc->DeviceName, sizeof(desc->DeviceName) / sizeof(desc->DeviceName[0]),
                L"\\\\.\\DISPLAY%u", display + 1);
  desc->AttachedToDesktop = TRUE;
  desc->Rotation = DXGI_MODE_ROTATION_IDENTITY;
  SDL_Rect bounds{0, 0, 0, 0};
  // Under the override the list stays empty, which sends the test below to its fallback: a
  // rectangle of ScreenSize at the origin.
  const std::vector<int> screens =
      DisplayOverride::Current(nullptr) ? std::vector<int>() : Screens();
  if (display >= screens.size() || SDL_GetDisplayBounds(screens[display], &bounds) != 0) {
    int width = 0, height = 0;
    VideoSystem::ScreenSize(width, height);
    bounds = {0, 0, width, height};
  }
  // Right and bottom are exclusive edges: a 1920-wide screen at x = 1920 spans 1920 to 3840.
  desc->DesktopCoordinates = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
}

double DisplayModes::RefreshHz(SDL_Window* window) {
  DisplayOverride::Display virtualDisplay;
  if (DisplayOverride::Current(&virtualDisplay)) {
    const DXGI_RATIONAL rate = virtualDisplay.refreshRate;
    if (rate.Numerator == 0 || rate.Denominator == 0) {
      return FallbackHz;
    }
    return static_cast<double>(rate.Numerator) / rate.Denominator;
  }
  if (window == nullptr) {
    return FallbackHz;
  }
  // SDL answers a negative index on failure, which becomes display 0. This is SDL's own index, so
  // it does not go through Screens.
  const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
    return FallbackHz;
  }
  return mode.refresh_rate;
}
