/*
 * Flattens the platform's captured message boxes into strings that a test can compare in one go.
 */
#include "capturedboxes.h"

#include <gtest/gtest.h>

#include <platformtest/windowseam.h>

std::vector<std::wstring> CapturedBoxesOf(HWND window) {
  std::vector<std::wstring> boxes;
  for (const platformtest::CapturedMessageBox& box : platformtest::CapturedMessageBoxes()) {
    if (box.caption == L"Unexpected error") {
      boxes.push_back(L"trace");
      continue;
    }
    // A mismatch doesn't stop the loop; the number is the box's zero-based place in the result.
    EXPECT_EQ(box.owner, window) << "box " << boxes.size();
    EXPECT_EQ(box.style, static_cast<UINT>(MB_OK)) << "box " << boxes.size();
    boxes.push_back(box.caption + L": " + box.text);
  }
  return boxes;
}
