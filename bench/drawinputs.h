#pragma once

#include <cstdint>
#include <vector>

#include <d3d11.h>

// What a context's last draw read, copied out through staging buffers: the
// vertex buffer of slot 0 and its stride, the index buffer (32-bit indices)
// and the vertex stage's constant buffers from slot 0 on, so that another
// program can draw the very same thing.
struct DrawInputs {
  std::vector<std::uint8_t> vertices;
  UINT vertexStride = 0;
  std::vector<std::uint32_t> indices;
  std::vector<std::vector<std::uint8_t>> vertexConstants;
};

bool ReadDrawInputs(ID3D11Device* device, UINT constantBuffers, DrawInputs* inputs);
