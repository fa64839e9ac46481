#pragma once

// The message crackers' coordinates: signed, since a point left of or above
// a window (a captured mouse, a second screen) has negative coordinates.

#include "windows.h"

#define GET_X_LPARAM(lParam) (static_cast<int>(static_cast<std::int16_t>(LOWORD(lParam))))
#define GET_Y_LPARAM(lParam) (static_cast<int>(static_cast<std::int16_t>(HIWORD(lParam))))
