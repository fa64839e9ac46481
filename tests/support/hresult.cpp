#include "hresult.h"

#include <cstdint>
#include <cstdio>

std::string HrText(HRESULT hr) {
  char text[32];
  // Through 32 bits unsigned, whatever the width of HRESULT's own type.
  unsigned long bits = static_cast<std::uint32_t>(hr);
  std::snprintf(text, sizeof text, "hr %#lx", bits);
  return text;
}

::testing::AssertionResult Succeeded(HRESULT hr) {
  if (SUCCEEDED(hr)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "Got " << HrText(hr) << ", expected success.";
}
