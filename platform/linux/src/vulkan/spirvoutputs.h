#pragma once

#include <cstdint>
#include <vector>

// A fragment program's colour outputs, and a copy of the program in which
// some of them are private variables instead: still written, read by
// nothing. Direct3D drops a pixel program's colours where no target is
// bound (a depth-only pass); Vulkan does too, but its validation warns of
// each output without an attachment, so a pipeline is given a program
// without them.
class SpirvOutputs {
public:
  // Bit n set: the program writes an output at location n (below 32).
  static std::uint32_t Locations(const std::vector<std::uint32_t>& words);

  // words with the outputs at the locations given made private; false
  // (and result untouched) when words are no module this can rewrite.
  static bool Without(const std::vector<std::uint32_t>& words, std::uint32_t locations,
                      std::vector<std::uint32_t>* result);
};
