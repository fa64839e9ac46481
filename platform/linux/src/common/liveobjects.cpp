/*
 * Keeps one atomic count for the process, shared by all threads.
 */
#include "liveobjects.h"

#include <atomic>

namespace {
std::atomic<long> live{0};
}

void LiveObjects::Created() {
  ++live;
}
void LiveObjects::Destroyed() {
  --live;
}
long LiveObjects::Count() {
  return live.load();
}
