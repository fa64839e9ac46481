/*
 * Uses addresses within one static array as handles, so IndexOf undoes Get for indexes 0 to 19.
 */
#include "stockobjects.h"

namespace {

struct StockObject {
  int unused;
};

const int stockCount = 20;
StockObject stock[stockCount];

}  // namespace

HGDIOBJ StockObjects::Get(int index) {
  if (index < 0 || index >= stockCount) {
    return nullptr;
  }
  return &stock[index];
}

int StockObjects::IndexOf(HGDIOBJ object) {
  for (int i = 0; i < stockCount; i++) {
    if (object == &stock[i]) {
      return i;
    }
  }
  return -1;
}
