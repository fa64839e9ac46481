#pragma once

#include <cstdint>
#include <memory>

#include <vulkan/vulkan.h>

class GpuDevice;

// The most descriptors one draw pushes: what Vulkan guarantees of
// maxPushDescriptors.
constexpr std::uint32_t GpuMaxBindings = 32;

// The bindings a pair of programs reads, in binding order: each entry is
// binding << 2 | kind (see GpuBindingLayout::Kind). Filled from zero and
// compared byte for byte.
struct GpuBindingSignature {
  std::uint32_t count;
  std::uint32_t entries[GpuMaxBindings];
};

// What a draw pushes for one binding, as the update template reads it.
union GpuDescriptor {
  VkDescriptorBufferInfo buffer;
  VkDescriptorImageInfo image;
};
static_assert(sizeof(GpuDescriptor) == 24, "a buffer and an image descriptor are both 24 bytes");

// The push-descriptor set layout, pipeline layout and update template of one
// signature: a draw pushes every binding of its programs at once from an
// array of GpuDescriptor in binding order. Which stage reads a binding
// follows from its number (ShaderBindings).
class GpuBindingLayout {
public:
  enum Kind : std::uint32_t { UniformBuffer = 0, SampledImage = 1, Sampler = 2 };

  static std::uint32_t Entry(std::uint32_t binding, Kind kind) { return binding << 2 | kind; }

  static VkResult Create(const GpuDevice& device, const GpuBindingSignature& signature,
                         std::unique_ptr<GpuBindingLayout>* layout);
  ~GpuBindingLayout();
  GpuBindingLayout(const GpuBindingLayout&) = delete;
  GpuBindingLayout& operator=(const GpuBindingLayout&) = delete;

  VkPipelineLayout Layout() const { return layout; }
  // Null when there is nothing to push.
  VkDescriptorUpdateTemplate Template() const { return update; }
  const GpuBindingSignature& Signature() const { return signature; }

private:
  explicit GpuBindingLayout(const GpuDevice& device) : device(device) {}

  const GpuDevice& device;
  GpuBindingSignature signature{};
  VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
  VkPipelineLayout layout = VK_NULL_HANDLE;
  VkDescriptorUpdateTemplate update = VK_NULL_HANDLE;
};
