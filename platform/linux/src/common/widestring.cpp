/*
 * Converts between UTF-32 wide strings and UTF-8 by hand, one code point at a time. The two
 * directions treat bad input differently: going to UTF-8, one bad value empties the whole result,
 * while coming from UTF-8, a bad byte becomes U+FFFD and decoding goes on.
 */
#include "widestring.h"

static_assert(sizeof(wchar_t) == 4, "wide strings are UTF-32 on Linux");

bool Utf8FromWide(const wchar_t* text, std::string& utf8) {
  utf8.clear();
  if (text == nullptr) {
    return true;
  }
  for (const wchar_t* next = text; *next != L'\0'; ++next) {
    const char32_t code = static_cast<char32_t>(*next);
    if (code < 0x80) {
      utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
      // Two bytes carry 5 and 6 bits: U+00E9 gives 0xC3 0xA9.
      utf8 += static_cast<char>(0xC0 | (code >> 6));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      if (code >= 0xD800 && code < 0xE000) {
        utf8.clear();
        return false;
      }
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
  // The answer can be ignored, because a failed conversion leaves utf8 empty.
  Utf8FromWide(text, utf8);
  return utf8;
}

std::wstring WideFromUtf8(const char* text) {
  std::wstring wide;
  if (text == nullptr) {
    return wide;
  }
  const unsigned char* next = reinterpret_cast<const unsigned char*>(text);
  while (*next != 0) {
    const unsigned char lead = *next;
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one,
    // such as a stray continuation byte.
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1F
                    : length == 3 ? lead & 0x0F
                                  : lead & 0x07;
    for (int i = 1; i < length; i++) {
      if ((next[i] & 0xC0) != 0x80) {
        length = 0;  // cut short (the terminator stops here too)
        break;
      }
      code = (code << 6) | (next[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // For 0xC0 0x80 the length is 2 and the code 0, below the 0x80 that two bytes must reach, so
    // it is refused.
    if (length == 0 || code < least[length] || (code >= 0xD800 && code < 0xE000) ||
        code > 0x10FFFF) {
      wide += static_cast<wchar_t>(0xFFFD);
      // Steps over one byte only, so that good text after a broken sequence survives: 0xE2 0x82
      // 0x41 gives U+FFFD twice and then "A".
      next++;
      continue;
    }
    wide += static_cast<wchar_t>(code);
    next += length;
  }
  return wide;
}
