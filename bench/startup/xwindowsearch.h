#pragma once

#include <X11/Xlib.h>

// The first viewable window below parent (searched depth levels further
// down) whose name is name, or 0. Without a window manager a program's
// window is a child of the root; a manager's frame adds a level.
Window FindViewableWindow(Display* display, Window parent, const char* name, int depth);
