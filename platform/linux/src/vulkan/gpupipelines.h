#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <vulkan/vulkan.h>

#include "gpubindinglayout.h"

class GpuDevice;

constexpr std::uint32_t GpuMaxVertexAttributes = 32;
constexpr std::uint32_t GpuMaxColorTargets = 8;

// A compiled stage ready for pipelines: its module and entry point.
class GpuShader {
public:
  static VkResult Create(const GpuDevice& device, const std::vector<std::uint32_t>& words,
                         const std::string& entryPoint, std::shared_ptr<GpuShader>* shader);
  ~GpuShader();
  GpuShader(const GpuShader&) = delete;
  GpuShader& operator=(const GpuShader&) = delete;

  VkShaderModule Module() const { return module; }
  const std::string& EntryPoint() const { return entryPoint; }
  std::uint64_t Id() const { return id; }
  // Bit n set: a fragment program writes a colour output at location n.
  std::uint32_t OutputLocations() const { return outputLocations; }
  // The module with the outputs at locations made private (see
  // SpirvOutputs), made the first time it is asked for.
  VkResult ModuleWithout(std::uint32_t locations, VkShaderModule* result) const;

private:
  explicit GpuShader(const GpuDevice& device) : device(device) {}

  const GpuDevice& device;
  VkShaderModule module = VK_NULL_HANDLE;
  std::string entryPoint;
  std::uint64_t id = 0;
  std::uint32_t outputLocations = 0;
  // A fragment program's words, kept for the variants without outputs.
  std::vector<std::uint32_t> words;
  mutable std::vector<std::pair<std::uint32_t, VkShaderModule>> variants;
};

// The rasterizer's part of a pipeline, as a rasterizer state object
// translates its description once.
struct GpuRasterState {
  VkPolygonMode polygonMode;
  VkCullModeFlags cullMode;
  VkFrontFace frontFace;
  VkBool32 depthClamp;
  VkBool32 depthBias;
  float depthBiasConstant;
  float depthBiasClamp;
  float depthBiasSlope;
  // A pipeline that tests the scissor takes it as dynamic state; one that
  // does not has a scissor that passes everything.
  VkBool32 scissorTest;
};

// The depth and stencil tests' part, as a depth-stencil state object
// translates its description once.
struct GpuDepthStencilState {
  VkBool32 depthTest;
  VkBool32 depthWrite;
  VkCompareOp depthCompare;
  VkBool32 stencilTest;
  VkStencilOpState front;
  VkStencilOpState back;
};

// The output merger's part, as a blend state object translates its
// description once: one attachment state per target slot, the sample mask
// and alpha to coverage.
struct GpuBlendState {
  VkPipelineColorBlendAttachmentState targets[GpuMaxColorTargets];
  std::uint32_t sampleMask;
  VkBool32 alphaToCoverage;
};

// Everything a graphics pipeline is built from. Filled from zero and
// compared byte for byte: no member leaves padding. The viewport is the
// pipeline's unless it is all zero, when it is dynamic; the stencil
// reference is dynamic where the stencil test reads it
// (GpuUsesStencilReference), and the blend constants where a target blends
// with them (GpuUsesBlendConstants), and the scissor where the raster state tests
// it.
struct GpuPipelineKey {
  std::uint64_t vertexShader;
  std::uint64_t fragmentShader;  // 0: none
  std::uint32_t attributeCount;
  VkVertexInputAttributeDescription attributes[GpuMaxVertexAttributes];
  std::uint32_t bindingCount;
  VkVertexInputBindingDescription bindings[GpuMaxVertexAttributes];
  VkPrimitiveTopology topology;
  VkBool32 primitiveRestart;
  GpuRasterState raster;
  GpuDepthStencilState depthStencil;
  GpuBlendState blend;
  std::uint32_t colorCount;
  VkFormat colorFormats[GpuMaxColorTargets];
  VkFormat depthFormat;
  VkFormat stencilFormat;
  std::uint32_t samples;   // of every attachment
  std::uint32_t lineMode;  // VkLineRasterizationModeEXT
  VkViewport viewport;
};
static_assert(sizeof(GpuRasterState) == 9 * 4 && sizeof(GpuDepthStencilState) == 4 * 4 + 2 * 28 &&
                  sizeof(GpuBlendState) == 32 * GpuMaxColorTargets + 8,
              "the key's parts have no padding");
static_assert(sizeof(GpuPipelineKey) % 8 == 0 &&
                  sizeof(GpuPipelineKey) ==
                      16 + 4 + 16 * GpuMaxVertexAttributes + 4 + 12 * GpuMaxVertexAttributes + 8 +
                          sizeof(GpuRasterState) + sizeof(GpuDepthStencilState) +
                          sizeof(GpuBlendState) + 4 + 4 * GpuMaxColorTargets + 8 + 8 +
                          sizeof(VkViewport),
              "the key has no padding, so its bytes compare");

// Whether a pipeline of this depth-stencil state reads the stencil
// reference: only a stencil test that compares with it or writes it does.
bool GpuUsesStencilReference(const GpuDepthStencilState& state);
// Whether a pipeline of this blend state reads the blend constants: only a
// target that blends with a constant factor does.
bool GpuUsesBlendConstants(const GpuBlendState& state, std::uint32_t colorCount);

// Graphics pipelines made on first use and kept for the device's life,
// and the binding layouts they are made with, one per signature.
class GpuPipelines {
public:
  static VkResult Create(const GpuDevice& device, std::unique_ptr<GpuPipelines>* pipelines);
  ~GpuPipelines();
  GpuPipelines(const GpuPipelines&) = delete;
  GpuPipelines& operator=(const GpuPipelines&) = delete;

  // The layout of signature, made on first use. Throws nothing: a failed
  // allocation is VK_ERROR_OUT_OF_HOST_MEMORY.
  VkResult BindingLayout(const GpuBindingSignature& signature, const GpuBindingLayout** layout);
  // The pipeline for key; vertex and fragment must be the shaders it names,
  // and layout the one of their bindings (the programs fix it, so the key
  // need not name it). Throws nothing: a failed allocation is
  // VK_ERROR_OUT_OF_HOST_MEMORY.
  VkResult Get(const GpuPipelineKey& key, const GpuShader& vertex, const GpuShader* fragment,
               const GpuBindingLayout& layout, VkPipeline* pipeline);
  std::size_t Count() const { return pipelines.size(); }
  // Builds the pipeline for key on layout and keeps nothing: for a pipeline
  // of another layout, such as the present's copy.
  static VkResult Build(const GpuDevice& device, const GpuPipelineKey& key, const GpuShader& vertex,
                        const GpuShader* fragment, VkPipelineLayout layout, VkPipeline* pipeline);

private:
  explicit GpuPipelines(const GpuDevice& device) : device(device) {}

  // Keys have no padding, so their bytes hash and compare.
  struct KeyHash {
    std::size_t operator()(const GpuPipelineKey& key) const;
  };
  struct KeyEqual {
    bool operator()(const GpuPipelineKey& a, const GpuPipelineKey& b) const;
  };
  struct SignatureHash {
    std::size_t operator()(const GpuBindingSignature& signature) const;
  };
  struct SignatureEqual {
    bool operator()(const GpuBindingSignature& a, const GpuBindingSignature& b) const;
  };

  const GpuDevice& device;
  std::unordered_map<GpuPipelineKey, VkPipeline, KeyHash, KeyEqual> pipelines;
  // One push costs the driver a command and a copy of the data, where
  // descriptor writes cost it a copy of each write.
  std::unordered_map<GpuBindingSignature, std::unique_ptr<GpuBindingLayout>, SignatureHash,
                     SignatureEqual>
      layouts;
};
