/*
 * Keeps process-wide atomics that threads may update and read without a lock: a pointer to the
 * newest device, held without a reference, and two running totals that are not reset.
 */
#include "devicerecord.h"

#include <atomic>

namespace {

std::atomic<ID3D11Device*> last{nullptr};
std::atomic<long> drawIndexedCalls{0};
std::atomic<long long> indicesDrawn{0};

}  // namespace

void DeviceRecord::Created(ID3D11Device* device) {
  last = device;
}

void DeviceRecord::Destroyed(ID3D11Device* device) {
  // A newer device stays on record when an older one goes.
  ID3D11Device* expected = device;
  last.compare_exchange_strong(expected, nullptr);
}

ID3D11Device* DeviceRecord::Last() {
  return last;
}

void DeviceRecord::DrewIndexed(UINT indexCount) {
  // Relaxed order is enough because each total stands alone and publishes no other memory.
  drawIndexedCalls.fetch_add(1, std::memory_order_relaxed);
  indicesDrawn.fetch_add(indexCount, std::memory_order_relaxed);
}

long DeviceRecord::DrawIndexedCalls() {
  return drawIndexedCalls;
}

long long DeviceRecord::IndicesDrawn() {
  return indicesDrawn;
}
