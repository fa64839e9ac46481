#pragma once

#include <windows.h>

// GetStockObject's handles: one distinct object per stock index. The window
// layer reads back which brush a window class asked for.
class StockObjects {
public:
  static HGDIOBJ Get(int index);
  // The stock index of a handle, or -1 for anything else.
  static int IndexOf(HGDIOBJ object);
};
