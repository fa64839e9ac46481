#pragma once

#include <cstddef>

#include "dxbcwire.h"

// DXBC (shader model 4 and 5 bytecode) to SPIR-V for Vulkan, with its input
// signature, through libvkd3d-shader. The library can abort on malformed
// bytecode, so only the translator program calls this.
class DxbcTranslator {
public:
  static DxbcWire::Reply Translate(const void* bytecode, std::size_t length);
};
