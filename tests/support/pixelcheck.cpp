/*
 * Reads a texture back to the CPU and checks its pixels against expected colours. ReadColors
 * copies through a staging texture into a tightly packed Image; CheckRect and CheckCoverage each
 * turn their region into a callback that names the colour wanted at a pixel, or declines the
 * pixel. CheckPixels walks the image with that callback and words the outcome. Failures are
 * non-fatal and carry the file and line handed in, so the test goes on after one.
 */
#include "pixelcheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "comref.h"
#include "hresult.h"

namespace {

// Rounds to the nearest of the steps 0 to 255: 0.5 gives 127.5 and so 128. Values at or beyond the
// ends are clamped first, which keeps the cast in range.
std::uint8_t ToUnorm8(float value) {
  if (value <= 0) return 0;
  if (value >= 1) return 255;
  return static_cast<std::uint8_t>(std::lround(value * 255.0f));
}

Rgba8 ToRgba8(Color color) {
  return Rgba8{ToUnorm8(color.r), ToUnorm8(color.g), ToUnorm8(color.b), ToUnorm8(color.a)};
}

// The channels promote to int before subtracting, so a difference below zero does not wrap.
bool Near(Rgba8 got, Rgba8 expected, int tolerance) {
  return std::abs(got.r - expected.r) <= tolerance && std::abs(got.g - expected.g) <= tolerance &&
         std::abs(got.b - expected.b) <= tolerance && std::abs(got.a - expected.a) <= tolerance;
}

std::string Text(Rgba8 c) {
  std::ostringstream out;
  // Without the casts the stream would print the bytes as characters.
  out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
  return out.str();
}

// Checks every pixel for which want() names an expected colour; reports the
// first that differs and how many did.
template <typename Want>
void CheckPixels(const char* file, int line, const Image& image, int tolerance, const char* what,
                 Want want) {
  if (image.pixels.empty()) {
    ADD_FAILURE_AT(file, line) << "No image to check.";
    return;
  }
  unsigned long checked = 0, differing = 0;
  UINT firstX = 0, firstY = 0;
  Rgba8 firstGot{}, firstWanted{};
  for (UINT y = 0; y < image.height; ++y) {
    for (UINT x = 0; x < image.width; ++x) {
      Rgba8 expected;
      if (!want(x, y, &expected)) continue;
      ++checked;
      Rgba8 got = image.At(x, y);
      if (Near(got, expected, tolerance)) continue;
      if (differing++ == 0) {
        firstX = x;
        firstY = y;
        firstGot = got;
        firstWanted = expected;
      }
    }
  }
  // A region that selects no pixel, such as a rectangle with left equal to right, fails instead of
  // passing unnoticed.
  if (checked == 0) {
    ADD_FAILURE_AT(file, line) << what << ": no pixel to check.";
  } else if (differing != 0) {
    ADD_FAILURE_AT(file, line) << what << ": got " << Text(firstGot) << " at pixel (" << firstX
                               << ", " << firstY << "), expected " << Text(firstWanted) << " +- "
                               << tolerance << "; " << differing << " of " << checked
                               << " pixels differ.";
  }
}

}  // namespace

Image ReadColors(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Texture2D* texture,
                 CallSite site) {
  Image image;
  D3D11_TEXTURE2D_DESC desc;
  texture->GetDesc(&desc);
  if (desc.Format != DXGI_FORMAT_R8G8B8A8_UNORM) {
    ADD_FAILURE_AT(site.file, site.line)
        << "Reading back format " << desc.Format << " is not supported.";
    return image;
  }
  // Size, mip levels, array size and format stay as in the source, since CopyResource needs
  // matching textures. A staging texture may have no bind flags, and CPU read access is what
  // allows the Map below.
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  desc.MiscFlags = 0;
  ComRef<ID3D11Texture2D> staging;
  HRESULT hr = device->CreateTexture2D(&desc, nullptr, staging.Put());
  if (FAILED(hr)) {
    ADD_FAILURE_AT(site.file, site.line) << "Creating the staging texture: " << HrText(hr);
    return image;
  }
  context->CopyResource(staging.Get(), texture);
  D3D11_MAPPED_SUBRESOURCE mapped;
  hr = context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped);
  if (FAILED(hr)) {
    ADD_FAILURE_AT(site.file, site.line) << "Mapping the staging texture: " << HrText(hr);
    return image;
  }
  // The size is set only now, so each failing return above leaves a 0 x 0 image with no pixels.
  image.width = desc.Width;
  image.height = desc.Height;
  image.pixels.resize(std::size_t(desc.Width) * desc.Height);
  // Rows are copied one by one because RowPitch may exceed the four bytes a pixel that the packed
  // rows take.
  for (UINT y = 0; y < desc.Height; ++y) {
    std::memcpy(&image.pixels[std::size_t(y) * desc.Width],
                static_cast<const std::uint8_t*>(mapped.pData) + std::size_t(y) * mapped.RowPitch,
                desc.Width * sizeof(Rgba8));
  }
  context->Unmap(staging.Get(), 0);
  return image;
}

void CheckRect(const char* file, int line, const Image& image, PixelRect rect, Color color,
               int tolerance) {
  if (rect.right > image.width || rect.bottom > image.height) {
    ADD_FAILURE_AT(file, line) << "Rectangle lies outside the " << image.width << " x "
                               << image.height << " image.";
    return;
  }
  std::ostringstream what;
  what << "Pixels [" << rect.left << ", " << rect.right << ") x [" << rect.top << ", "
       << rect.bottom << ")";
  Rgba8 expected = ToRgba8(color);
  CheckPixels(file, line, image, tolerance, what.str().c_str(), [&](UINT x, UINT y, Rgba8* want) {
    if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) {
      return false;
    }
    *want = expected;
    return true;
  });
}

void CheckCoverage(const char* file, int line, const Image& image, NdcRect rect, Color inside,
                   Color outside) {
  // The viewport covers the whole image: x from -1 at the left edge to 1 at
  // the right, y from 1 at the top edge to -1 at the bottom.
  float left = (rect.left + 1) * 0.5f * image.width;
  float right = (rect.right + 1) * 0.5f * image.width;
  float top = (1 - rect.top) * 0.5f * image.height;
  float bottom = (1 - rect.bottom) * 0.5f * image.height;
  // In an image 800 pixels wide, a rect.left of -0.5 becomes 200. Pixel 200 has its centre at
  // 200.5, beyond 200.25, and can count as inside; pixel 199, at 199.5, is under 199.75 and counts
  // as outside. With the edge at 200.5, pixel 200 would be neither and be skipped.
  const float margin = 0.25f;
  std::ostringstream what;
  what << "Coverage of x [" << left << ", " << right << "] y [" << top << ", " << bottom
       << "] in pixels";
  Rgba8 in = ToRgba8(inside), out = ToRgba8(outside);
  CheckPixels(file, line, image, 1, what.str().c_str(), [&](UINT x, UINT y, Rgba8* want) {
    float cx = x + 0.5f, cy = y + 0.5f;
    if (cx > left + margin && cx < right - margin && cy > top + margin && cy < bottom - margin) {
      *want = in;
      return true;
    }
    if (cx < left - margin || cx > right + margin || cy < top - margin || cy > bottom + margin) {
      *want = out;
      return true;
    }
    return false;
  });
}
