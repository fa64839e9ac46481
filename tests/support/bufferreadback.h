#pragma once

#include <d3d11.h>

#include <vector>

#include "callsite.h"

// The bytes a buffer holds, read through a staging copy, whatever its usage.
// Empty (and a test failure at the caller's line) when a call fails.
std::vector<unsigned char> ReadBufferBytes(ID3D11Device* device, ID3D11DeviceContext* context,
                                           ID3D11Buffer* buffer, CallSite site = CallSite::Here());
