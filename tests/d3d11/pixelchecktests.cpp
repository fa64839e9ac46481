// The pixel checks themselves: a wrong expectation fails and names the
// first pixel that differs.

#include <gtest/gtest-spi.h>

#include "d3d11fixture.h"

namespace {

TEST_F(D3D11Test, PixelChecksReportTheFirstDifferingPixel) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  Clear(ViewerBlue);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices({{-1, -1, 0.5f, Red},
                                             {-1, 1, 0.5f, Red},
                                             {0, 1, 0.5f, Red},
                                             {-1, -1, 0.5f, Red},
                                             {0, 1, 0.5f, Red},
                                             {0, -1, 0.5f, Red}}));
  Image image = ReadBack();
  EXPECT_COVERAGE(image, (NdcRect{-1, -1, 0, 1}), Red, ViewerBlue);

  // The red half where the background was expected: the scan meets pixel
  // (0, 0) first.
  EXPECT_NONFATAL_FAILURE(EXPECT_COVERAGE(image, (NdcRect{0, -1, 1, 1}), Red, ViewerBlue),
                          "got (255, 0, 0, 255) at pixel (0, 0), expected (0, 0, 128, 255)");
  EXPECT_NONFATAL_FAILURE(EXPECT_RECT_COLOR(image, (PixelRect{30, 10, 40, 20}), Red),
                          "at pixel (32, 10)");
  EXPECT_NONFATAL_FAILURE(EXPECT_PIXEL_COLOR(image, 40, 47, Red), "at pixel (40, 47)");
  // Within one step of 255 passes; two steps off does not.
  EXPECT_PIXEL_COLOR(image, 40, 47, (Color{0, 0, 129 / 255.0f, 1}));
  EXPECT_NONFATAL_FAILURE(EXPECT_PIXEL_COLOR(image, 40, 47, (Color{0, 0, 130 / 255.0f, 1})),
                          "expected (0, 0, 130, 255) +- 1");
}

}  // namespace
