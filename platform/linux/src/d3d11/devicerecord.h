#pragma once

#include <d3d11.h>

// What the device seam tells tests about the devices of the code under test:
// the device made last, and the indexed draws of all immediate contexts.
// Kept in plain counters so that the viewer's frames pay two increments.
class DeviceRecord {
public:
  static void Created(ID3D11Device* device);
  static void Destroyed(ID3D11Device* device);
  static ID3D11Device* Last();

  static void DrewIndexed(UINT indexCount);
  static long DrawIndexedCalls();
  static long long IndicesDrawn();
};
