/*
 * Converts through SDL's iconv and copies the result into a std::string; null text and a failed
 * conversion both give an empty one.
 */
#include "widetext.h"

#include <cwchar>

#include <SDL.h>

std::string WideText::ToUtf8(LPCWSTR text) {
  if (text == nullptr) {
    return std::string();
  }
  size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
  char* converted = SDL_iconv_string("UTF-8", "WCHAR_T", reinterpret_cast<const char*>(text), bytes);
  if (converted == nullptr) {
    return std::string();
  }
  std::string result(converted);
  SDL_free(converted);
  return result;
}
