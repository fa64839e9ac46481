#pragma once

#include <cstdint>
#include <vector>

// Vulkan draws a point list only from a vertex program that writes
// PointSize, which HLSL has no way to say; Direct3D 11's points are always
// one pixel. Add gives a vertex program that writes none an output of 1.0,
// written before each return of its entry point. Other programs, and those
// that declare PointSize already, are left as they are. False when the
// words are no module it can read (they are then unchanged).
namespace SpirvPointSize {

bool Add(std::vector<std::uint32_t>* words);

}  // namespace SpirvPointSize
