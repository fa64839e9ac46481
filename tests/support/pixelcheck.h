#pragma once

#include <d3d11.h>

#include <cstdint>
#include <vector>

#include "callsite.h"

// Render-target pixels read back through a staging copy, and checks on them
// that report the first pixel that differs, at the caller's line.

struct Rgba8 {
  std::uint8_t r, g, b, a;
};

// A colour as the test states it: four floats from 0 to 1.
struct Color {
  float r, g, b, a;
};

struct Image {
  UINT width = 0;
  UINT height = 0;
  std::vector<Rgba8> pixels;  // row after row, top row first

  Rgba8 At(UINT x, UINT y) const { return pixels[y * width + x]; }
};

// Copies a DXGI_FORMAT_R8G8B8A8_UNORM texture into a staging texture and
// maps it for reading. An empty image (and a test failure at the caller's
// line) when a call fails.
Image ReadColors(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Texture2D* texture,
                 CallSite site = CallSite::Here());

// A rectangle in pixels: left and top included, right and bottom excluded.
struct PixelRect {
  UINT left, top, right, bottom;
};

// Every pixel of rect is colour, each channel within tolerance steps of 255.
void CheckRect(const char* file, int line, const Image& image, PixelRect rect, Color color,
               int tolerance = 1);
#define EXPECT_RECT_COLOR(image, rect, color) CheckRect(__FILE__, __LINE__, image, rect, color)

// A rectangle in normalised device coordinates (x right, y up, -1 to 1).
struct NdcRect {
  float left, bottom, right, top;
};

// Pixels whose centres lie inside rect (by more than a quarter pixel) are
// inside; those outside by more than a quarter pixel are outside; the thin
// band along the edges is not checked, since the rasteriser's rounding there
// is no part of what is being tested.
void CheckCoverage(const char* file, int line, const Image& image, NdcRect rect, Color inside,
                   Color outside);
#define EXPECT_COVERAGE(image, rect, inside, outside) \
  CheckCoverage(__FILE__, __LINE__, image, rect, inside, outside)

// The same checks on one pixel.
#define EXPECT_PIXEL_COLOR(image, x, y, color) \
  CheckRect(__FILE__, __LINE__, image, PixelRect{(x), (y), (x) + 1, (y) + 1}, color)
