#pragma once

#include <d3d11.h>

// Lets a test reach the device that the code under test made for itself,
// and count what the devices' contexts drew. Linux build only: on Windows
// Direct3D is the system's own.
namespace platformtest {

// The device D3D11CreateDevice made most recently, lent without a
// reference; null once that device has been destroyed.
ID3D11Device* LastCreatedDevice();

// ID3D11DeviceContext::DrawIndexed calls since the process started, and the
// indices they asked for in all.
long DrawIndexedCalls();
long long IndicesDrawn();

}  // namespace platformtest
