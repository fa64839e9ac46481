/*
 * Encodes each UTF-32 value as one to four UTF-8 bytes, with six bits in every continuation byte,
 * and stops with an empty result at the first value that is not a Unicode scalar.
 */
#include "widestring.h"

static_assert(sizeof(wchar_t) == 4, "wide strings are UTF-32 on Linux");

bool Utf8FromWide(const wchar_t* text, std::string& utf8) {
  utf8.clear();
  if (text == nullptr) {
    return true;
  }
  for (const wchar_t* next = text; *next != L'\0'; ++next) {
    // Unsigned, so that a negative wchar_t becomes a huge value and is refused below.
    const char32_t code = static_cast<char32_t>(*next);
    if (code < 0x80) {
      utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
      utf8 += static_cast<char>(0xC0 | (code >> 6));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      if (code >= 0xD800 && code < 0xE000) {
        utf8.clear();
        return false;
      }
      // U+20AC, for example, becomes E2 82 AC.
      utf8 += static_cast<char>(0xE0 | (code >> 12));
      utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
      utf8 += static_cast<char>(0xF0 | (code >> 18));
      utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      utf8.clear();
      return false;
    }
  }
  return true;
}

std::string Utf8FromWide(const wchar_t* text) {
  std::string utf8;
  // The result can be ignored because a failure leaves utf8 empty.
  Utf8FromWide(text, utf8);
  return utf8;
}
