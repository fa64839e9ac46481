#pragma once

#include <d3d11.h>

#include "d3d11buffer.h"
#include "d3d11texture2d.h"

// The platform's own class behind a resource pointer, or null when the
// resource is of another kind.
inline D3D11Texture2D* AsTexture2D(ID3D11Resource* resource) {
  D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
  resource->GetType(&dimension);
  if (dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D) {
    return nullptr;
  }
  return static_cast<D3D11Texture2D*>(static_cast<ID3D11Texture2D*>(resource));
}

inline D3D11Buffer* AsBuffer(ID3D11Resource* resource) {
  D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
  resource->GetType(&dimension);
  if (dimension != D3D11_RESOURCE_DIMENSION_BUFFER) {
    return nullptr;
  }
  return static_cast<D3D11Buffer*>(static_cast<ID3D11Buffer*>(resource));
}
