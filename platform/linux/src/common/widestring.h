#pragma once

#include <string>

// Win32 wide strings on Linux are UTF-32 (wchar_t is 32 bits); file names and
// texts for the system's libraries are UTF-8.
//
// Converts text to UTF-8 into utf8. False, leaving utf8 empty, when text
// holds a value that is not a Unicode scalar value (a surrogate, or above
// U+10FFFF).
// A null text converts to the empty string.
bool Utf8FromWide(const wchar_t* text, std::string& utf8);

// The same for texts shown to the user, where an unconvertible text is
// better shown as nothing than refused.
std::string Utf8FromWide(const wchar_t* text);

// Decodes UTF-8 text (a narrow string of the program's); a byte that starts
// no valid sequence becomes U+FFFD. A null text converts to the empty string.
std::wstring WideFromUtf8(const char* text);
