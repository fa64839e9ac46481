#pragma once

#include <cstdint>

// The one rule that puts a Direct3D slot on a Vulkan binding: descriptor
// set 0, binding = stage's base + kind's base + slot. A program's bindings
// follow from its own reflection, whatever made its SPIR-V (shaderc from
// HLSL, or a DXBC translation that keeps the same rule), and the context
// fills each from the slot it names.
namespace ShaderBindings {

constexpr std::uint32_t ConstantBufferSlots = 14;   // b0-b13
constexpr std::uint32_t ShaderResourceSlots = 128;  // t0-t127
constexpr std::uint32_t SamplerSlots = 16;          // s0-s15

// Kinds' bases inside a stage's range; the compile call puts registers
// there, with no stage's base yet.
constexpr std::uint32_t ConstantBufferBase = 0;
constexpr std::uint32_t ShaderResourceBase = 16;
constexpr std::uint32_t SamplerBase = ShaderResourceBase + ShaderResourceSlots;
constexpr std::uint32_t PerStage = SamplerBase + SamplerSlots;

enum Stage : std::uint32_t { Vertex = 0, Pixel = 1, StageCount = 2 };

constexpr std::uint32_t StageBase(Stage stage) {
  return stage * PerStage;
}

}  // namespace ShaderBindings
