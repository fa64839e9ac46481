#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The message boxes captured so far, in order: "trace" for the error
// trace's own box, otherwise "caption: text". Checks that every other box
// is an MB_OK box owned by window.
std::vector<std::wstring> CapturedBoxesOf(HWND window);
