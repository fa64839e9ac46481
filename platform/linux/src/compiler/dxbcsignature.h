#pragma once

#include <cstddef>
#include <vector>

#include "dxbcwire.h"

// A signature chunk of a DXBC container, read with every offset checked:
// the output signature (OSGN, OSG5 or OSG1), which the translator library
// of this version does not read itself.
class DxbcSignature {
public:
  // False when the container or its output signature chunk is malformed;
  // true with no elements when the container has none.
  static bool ReadOutputs(const void* bytecode, std::size_t length,
                          std::vector<DxbcWire::Element>& elements);
};
