/*
 * Turns HRESULTs into test assertion results whose failures quote the code in hex.
 */
#include "hresult.h"

#include <cstdint>
#include <cstdio>

std::string HrText(HRESULT hr) {
  char text[32];
  // Through 32 bits first, so a negative code is not sign-extended where long is wider.
  std::snprintf(text, sizeof text, "hr %#lx", static_cast<unsigned long>(static_cast<std::uint32_t>(hr)));
  return text;
}

::testing::AssertionResult Succeeded(HRESULT hr) {
  // Non-negative codes such as S_FALSE pass too.
  if (SUCCEEDED(hr)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "Got " << HrText(hr) << ", expected success.";
}
