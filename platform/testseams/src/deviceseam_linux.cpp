/*
 * Reads the last device and the draw totals from DeviceRecord on every call, caching nothing here.
 */
#include <platformtest/deviceseam.h>

#include "d3d11/devicerecord.h"

namespace platformtest {

ID3D11Device* LastCreatedDevice() {
  return DeviceRecord::Last();
}

long DrawIndexedCalls() {
  return DeviceRecord::DrawIndexedCalls();
}

long long IndicesDrawn() {
  return DeviceRecord::IndicesDrawn();
}

}  // namespace platformtest
