// The rectangle helpers of user32. A rectangle holds its left and top edges
// and excludes its right and bottom ones; it is empty when it has no width
// or no height.

#include <algorithm>

#include <windows.h>

BOOL WINAPI SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (rect == nullptr) {
    return FALSE;
  }
  rect->left = left;
  rect->top = top;
  rect->right = right;
  rect->bottom = bottom;
  return TRUE;
}

// A null rect is refused by SetRect, whose FALSE is passed on.
BOOL WINAPI SetRectEmpty(RECT* rect) {
  return SetRect(rect, 0, 0, 0, 0);
}

BOOL WINAPI CopyRect(RECT* destination, const RECT* source) {
  if (destination == nullptr || source == nullptr) {
    return FALSE;
  }
  *destination = *source;
  return TRUE;
}

// Opposite edges move by the same amount, so the size stays; SetWindowPos relies on this to move a
// window without resizing it.
BOOL WINAPI OffsetRect(RECT* rect, int dx, int dy) {
  if (rect == nullptr) {
    return FALSE;
  }
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

// Each side moves, so the width changes by twice dx. Negative values shrink and can cross the
// edges: 10 to 20 with dx -6 becomes 16 to 14, which IsRectEmpty reports as empty.
BOOL WINAPI InflateRect(RECT* rect, int dx, int dy) {
  if (rect == nullptr) {
    return FALSE;
  }
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL WINAPI IsRectEmpty(const RECT* rect) {
  return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}

BOOL WINAPI IntersectRect(RECT* destination, const RECT* a, const RECT* b) {
  if (destination == nullptr || a == nullptr || b == nullptr) {
    return FALSE;
  }
  // Read both before writing: the destination may be one of them.
  RECT overlap = {std::max(a->left, b->left), std::max(a->top, b->top),
                  std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
  // Rectangles that only touch do not overlap: 0 to 10 and 10 to 20 give 10 to 10, which is empty.
  if (IsRectEmpty(a) || IsRectEmpty(b) || IsRectEmpty(&overlap)) {
    SetRectEmpty(destination);
    return FALSE;
  }
  *destination = overlap;
  return TRUE;
}

BOOL WINAPI UnionRect(RECT* destination, const RECT* a, const RECT* b) {
  if (destination == nullptr || a == nullptr || b == nullptr) {
    return FALSE;
  }
  // An empty rectangle adds nothing to the other.
  const bool aEmpty = IsRectEmpty(a) != FALSE;
  const bool bEmpty = IsRectEmpty(b) != FALSE;
  if (aEmpty && bEmpty) {
    SetRectEmpty(destination);
    return FALSE;
  }
  // Without this an empty rectangle's position would stretch the result: one at 0 joined with 50
  // to 60 would give 0 to 60, not 50 to 60.
  if (aEmpty || bEmpty) {
    *destination = aEmpty ? *b : *a;
    return TRUE;
  }
  // The smallest rectangle around both, gaps included: 0 to 10 and 30 to 40 give 0 to 40. It is
  // built apart because the destination may be a or b.
  RECT bounds = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
  *destination = bounds;
  return TRUE;
}

// With edges 0 and 10, x = 0 is inside and x = 10 is not, so neighbours sharing an edge never both
// claim a point.
BOOL WINAPI PtInRect(const RECT* rect, POINT point) {
  if (rect == nullptr) {
    return FALSE;
  }
  return point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                 point.y < rect->bottom
             ? TRUE
             : FALSE;
}

// Compares edges only, so two empty rectangles at different places are not equal.
BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
  if (a == nullptr || b == nullptr) {
    return FALSE;
  }
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom
             ? TRUE
             : FALSE;
}
