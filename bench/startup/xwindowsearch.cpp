/*
 * Finds an X window by exact name with a depth-first search that tests each child before that
 * child's own subtree and stops at the first match.
 */
#include "xwindowsearch.h"

#include <X11/Xutil.h>

#include <cstring>

namespace {

bool Viewable(Display* display, Window window) {
  XWindowAttributes attributes;
  // IsViewable needs the ancestors mapped too, so a mapped window inside an unmapped frame does
  // not count.
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

}  // namespace

Window FindViewableWindow(Display* display, Window parent, const char* name, int depth) {
  Window root, unused, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &unused, &children, &count)) {
    return 0;
  }
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* windowName = nullptr;
    if (XFetchName(display, children[i], &windowName) && windowName != nullptr) {
      if (std::strcmp(windowName, name) == 0 && Viewable(display, children[i])) {
        found = children[i];
      }
      XFree(windowName);
    }
    // With depth 0 only the direct children are tested.
    if (found == 0 && depth > 0) {
      found = FindViewableWindow(display, children[i], name, depth - 1);
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}
