// The pipeline key a draw's bound state comes to, built without a device
// from plain values as the context builds it: whole at the first draw, then
// in the parts that changed. Which inputs meet which elements, the strides
// and step rates, the topology, and the depth and stencil tests where there
// is something to test against; the rule a state breaks when it cannot
// draw; and a key updated part by part that is the key built whole.

#include <d3d11/pipelinekey.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

namespace {

// Sets only what the matching needs: the semantic to look up in the layout and the location the
// attribute takes. A location of ~0u goes with a system value.
SpirvModule::Variable Input(const char* semantic, std::uint32_t location) {
  SpirvModule::Variable input;
  input.semantic = semantic;
  input.location = location;
  return input;
}

// The offset is given in bytes from the start of the slot's vertex and is not worked out from
// earlier elements, so cases can list elements in any order.
D3D11InputLayout::Element Element(const char* name, UINT index, DXGI_FORMAT format, UINT slot,
                                  UINT offset, bool perInstance = false) {
  return D3D11InputLayout::Element{name, index, format, slot, offset, perInstance};
}

// The depth-stencil state of the viewer: depth LESS, stencil on.
GpuDepthStencilState ViewerDepthStencil() {
  // Value-initialised, so a field not set below still has a definite value and two calls give the
  // same state.
  GpuDepthStencilState state{};
  state.depthTest = VK_TRUE;
  state.depthWrite = VK_TRUE;
  state.depthCompare = VK_COMPARE_OP_LESS;
  state.stencilTest = VK_TRUE;
  state.front.depthFailOp = VK_STENCIL_OP_INCREMENT_AND_WRAP;
  state.back.depthFailOp = VK_STENCIL_OP_DECREMENT_AND_WRAP;
  return state;
}

// The vertex-colour program's inputs and layout, one slot of 28-byte
// vertices, a triangle list into one colour target and a depth-stencil one.
struct Scene {
  std::uint64_t vertexShader = 7;
  std::uint64_t fragmentShader = 9;
  std::vector<SpirvModule::Variable> inputs = {Input("POSITION", 0), Input("COLOR", 1)};
  std::vector<D3D11InputLayout::Element> elements = {
      Element("POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0),
      Element("COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 12)};
  bool layout = true;
  UINT strides[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {28};
  D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
  GpuRasterState raster{};
  GpuBlendState blend{};
  UINT sampleMask = D3D11_DEFAULT_SAMPLE_MASK;
  UINT colorCount = 1;
  VkFormat color = VK_FORMAT_R8G8B8A8_UNORM;  // each target's
  VkFormat depth = VK_FORMAT_D24_UNORM_S8_UINT;
  bool stencil = true;
  GpuDepthStencilState depthStencil = ViewerDepthStencil();
  VkViewport viewport{};

  // What the context hands the key.
  PipelineKey::Source Source() const {
    PipelineKey::Source source;
    source.vertexShader = vertexShader;
    source.fragmentShader = fragmentShader;
    source.programInputs = &inputs;
    source.elements = layout ? &elements : nullptr;
    std::copy(std::begin(strides), std::end(strides), source.strides);
    source.topology = topology;
    source.raster = raster;
    source.blend = blend;
    source.sampleMask = sampleMask;
    source.colorCount = colorCount;
    std::fill(source.colorFormats, source.colorFormats + colorCount, color);
    source.depthFormat = depth;
    source.stencil = stencil;
    source.depthStencil = depthStencil;
    source.viewport = viewport;
    return source;
  }
  // As a first draw builds it (or one after ClearState): every part
  // changed.
  const char* Build(PipelineKey* key) const {
    EXPECT_TRUE(key->Update(Source(), BoundState::Everything));
    return key->Broken();
  }
};

// One row of the table: change is applied to a fresh Scene, then either broken or check judges the
// result.
struct KeyCase {
  const char* name;
  std::function<void(Scene&)> change;
  const char* broken;  // a word of the rule broken, or null when it draws
  // Null in the rows that name a broken rule, since the test returns before it would call it.
  std::function<void(const GpuPipelineKey&)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. It makes a failing parameter print as its name.
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

class PipelineKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PipelineKeyTest, ComesFromTheBoundState) {
  const KeyCase& c = GetParam();
  Scene scene;
  c.change(scene);
  PipelineKey built;
  const char* broken = scene.Build(&built);
  const GpuPipelineKey& key = built.Key();
  if (c.broken != nullptr) {
    ASSERT_NE(nullptr, broken);
    EXPECT_NE(std::string::npos, std::string(broken).find(c.broken)) << broken;
    return;
  }
  ASSERT_EQ(nullptr, broken) << broken;
  EXPECT_EQ(7u, key.vertexShader);
  EXPECT_EQ(9u, key.fragmentShader);
  c.check(key);
}

const KeyCase KeyCases[] = {
    {"ViewerScene", [](Scene&) {}, nullptr,
     [](const GpuPipelineKey& key) {
       // Fatal, so that the entries indexed below are known to be filled.
       ASSERT_EQ(2u, key.attributeCount);
       EXPECT_EQ(0u, key.attributes[0].location);
       EXPECT_EQ(VK_FORMAT_R32G32B32_SFLOAT, key.attributes[0].format);
       EXPECT_EQ(1u, key.attributes[1].location);
       // The colour follows the 12 bytes of the position.
       EXPECT_EQ(12u, key.attributes[1].offset);
       EXPECT_EQ(VK_FORMAT_R32G32B32A32_SFLOAT, key.attributes[1].format);
       ASSERT_EQ(1u, key.bindingCount);
       EXPECT_EQ(28u, key.bindings[0].stride);
       EXPECT_EQ(VK_VERTEX_INPUT_RATE_VERTEX, key.bindings[0].inputRate);
       EXPECT_EQ(VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST, key.topology);
       EXPECT_FALSE(key.primitiveRestart);
       EXPECT_EQ(1u, key.colorCount);
       EXPECT_EQ(VK_FORMAT_R8G8B8A8_UNORM, key.colorFormats[0]);
       EXPECT_TRUE(key.depthStencil.depthTest);
       EXPECT_EQ(VK_COMPARE_OP_LESS, key.depthStencil.depthCompare);
       EXPECT_TRUE(key.depthStencil.stencilTest);
       EXPECT_EQ(VK_STENCIL_OP_INCREMENT_AND_WRAP, key.depthStencil.front.depthFailOp);
       EXPECT_EQ(VK_FORMAT_D24_UNORM_S8_UINT, key.stencilFormat);
     }},
    {"SemanticsMatchWithoutCaseAndByIndex",
     [](Scene& s) {
       // "TexCoord1" has to split into the name TEXCOORD and the index 1. Location 3 leaves a gap,
       // which shows that locations are taken from the program and not counted up.
       s.inputs = {Input("position", 0), Input("TexCoord1", 3)};
       // TEXCOORD 0 is read by no input, so three elements give two attributes.
       s.elements = {Element("TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0),
                     Element("POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 8),
                     Element("texcoord", 1, DXGI_FORMAT_R32_FLOAT, 1, 4)};
       s.strides[1] = 4;
     },
     nullptr,
     [](const GpuPipelineKey& key) {
       ASSERT_EQ(2u, key.attributeCount);
       // Offset 8 belongs to POSITION, the layout's second element; TEXCOORD 0 would have given 0.
       EXPECT_EQ(8u, key.attributes[0].offset);
       EXPECT_EQ(3u, key.attributes[1].location);
       EXPECT_EQ(1u, key.attributes[1].binding);
       EXPECT_EQ(VK_FORMAT_R32_SFLOAT, key.attributes[1].format);
       ASSERT_EQ(2u, key.bindingCount);
       EXPECT_EQ(1u, key.bindings[1].binding);
       EXPECT_EQ(4u, key.bindings[1].stride);
     }},
    {"PerInstanceSlotsStepByInstance",
     [](Scene& s) {
       // Slot 2 is used while slot 1 stays empty, so the key's second binding must carry the
       // number 2 and not its own index.
       s.elements[1] = Element("COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 2, 0, true);
       s.strides[2] = 16;
     },
     nullptr,
     [](const GpuPipelineKey& key) {
       ASSERT_EQ(2u, key.bindingCount);
       EXPECT_EQ(VK_VERTEX_INPUT_RATE_VERTEX, key.bindings[0].inputRate);
       EXPECT_EQ(2u, key.bindings[1].binding);
       EXPECT_EQ(VK_VERTEX_INPUT_RATE_INSTANCE, key.bindings[1].inputRate);
       EXPECT_EQ(16u, key.bindings[1].stride);
     }},
    {"SystemValuesNeedNoElement",
     [](Scene& s) {
       // With a system value as the sole input nothing has to be fetched, so even a missing layout
       // breaks no rule here.
       s.inputs = {Input("SV_VertexID", ~0u)};
       s.layout = false;
     },
     nullptr,
     [](const GpuPipelineKey& key) {
       EXPECT_EQ(0u, key.attributeCount);
       EXPECT_EQ(0u, key.bindingCount);
     }},
    {"StripsCutAtTheAllOnesIndex",
     [](Scene& s) { s.topology = D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP; }, nullptr,
     [](const GpuPipelineKey& key) {
       EXPECT_EQ(VK_PRIMITIVE_TOPOLOGY_LINE_STRIP, key.topology);
       // Vulkan needs primitive restart switched on to cut a strip at the all-ones index; the list
       // topology of ViewerScene leaves it off.
       EXPECT_TRUE(key.primitiveRestart);
     }},
    {"NoDepthViewTestsNothing", [](Scene& s) { s.depth = VK_FORMAT_UNDEFINED; }, nullptr,
     [](const GpuPipelineKey& key) {
       // The scene still asks for depth and stencil tests, so these values show that Build turned
       // them off for want of a view.
       EXPECT_FALSE(key.depthStencil.depthTest);
       EXPECT_FALSE(key.depthStencil.depthWrite);
       EXPECT_FALSE(key.depthStencil.stencilTest);
       EXPECT_EQ(VK_FORMAT_UNDEFINED, key.stencilFormat);
     }},
    {"DepthWithoutStencilTestsDepthOnly",
     [](Scene& s) {
       s.depth = VK_FORMAT_D32_SFLOAT;
       // The stencil flag is passed separately from the format, so both have to change together to
       // describe a depth-only view.
       s.stencil = false;
     },
     nullptr,
     [](const GpuPipelineKey& key) {
       EXPECT_TRUE(key.depthStencil.depthTest);
       EXPECT_FALSE(key.depthStencil.stencilTest);
       EXPECT_EQ(VK_FORMAT_UNDEFINED, key.stencilFormat);
       EXPECT_EQ(VK_FORMAT_D32_SFLOAT, key.depthFormat);
     }},
    {"AnInputTheLayoutLacks", [](Scene& s) { s.elements.pop_back(); }, "no element", nullptr},
    {"AnIndexTheLayoutLacks", [](Scene& s) { s.inputs[1] = Input("COLOR1", 1); }, "no element",
     nullptr},
    {"NoLayout", [](Scene& s) { s.layout = false; }, "no input layout", nullptr},
    {"NoTopology", [](Scene& s) { s.topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED; },
     "no primitive topology", nullptr},
    // Within the platform header's enumeration's range, but no topology.
    {"UnknownTopology", [](Scene& s) { s.topology = static_cast<D3D11_PRIMITIVE_TOPOLOGY>(7); },
     "topology", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Platform, PipelineKeyTest, ::testing::ValuesIn(KeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                           // Becomes part of the test's name, so it has to be unique in the table
                           // and made of letters, digits or underscores.
                           return info.param.name;
                         });

// Equal states give equal bytes, padding and all, whatever the key held
// before: the pipeline cache compares and hashes them.
TEST(PipelineKeyBytes, EqualStatesGiveEqualBytes) {
  Scene scene;
  PipelineKey first, second;
  ASSERT_EQ(nullptr, scene.Build(&first));
  // Another state first, whose parts the second build must all replace.
  Scene other;
  other.inputs = {Input("POSITION", 0), Input("TEXCOORD", 4), Input("COLOR", 1)};
  other.elements.push_back(Element("TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 3, 8, true));
  other.strides[3] = 16;
  other.topology = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
  other.colorCount = 3;
  other.viewport = {0, 600, 800, -600, 0, 1};
  ASSERT_EQ(nullptr, other.Build(&second));
  ASSERT_EQ(nullptr, scene.Build(&second));
  EXPECT_EQ(0, std::memcmp(&first.Key(), &second.Key(), sizeof(GpuPipelineKey)));
  scene.strides[0] = 32;
  ASSERT_EQ(nullptr, scene.Build(&second));
  EXPECT_NE(0, std::memcmp(&first.Key(), &second.Key(), sizeof(GpuPipelineKey)));
}

// A draw after a change rebuilds only the parts BoundState says changed:
// the key it comes to is, byte for byte, the one a first draw with the new
// state builds, with the same rule broken and the same state read from
// the recording; and its pipeline is looked up again.
struct PartCase {
  const char* name;
  std::uint32_t changed;               // the parts BoundState gives
  std::function<void(Scene&)> before;  // the state drawn with first
  std::function<void(Scene&)> change;
};

void PrintTo(const PartCase& c, std::ostream* out) {
  *out << c.name;
}

class PipelineKeyPartTest : public ::testing::TestWithParam<PartCase> {};

VkPipelineColorBlendAttachmentState ConstantBlend() {
  VkPipelineColorBlendAttachmentState target{};
  target.blendEnable = VK_TRUE;
  target.srcColorBlendFactor = VK_BLEND_FACTOR_CONSTANT_COLOR;
  target.dstColorBlendFactor = VK_BLEND_FACTOR_ZERO;
  target.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
  target.dstAlphaBlendFactor = VK_BLEND_FACTOR_ZERO;
  target.colorWriteMask = 0xf;
  return target;
}

TEST_P(PipelineKeyPartTest, AKeyUpdatedInPartsIsTheKeyBuiltWhole) {
  const PartCase& c = GetParam();
  Scene scene;
  c.before(scene);
  PipelineKey drawn;
  scene.Build(&drawn);
  const GpuPipelineKey before = drawn.Key();
  c.change(scene);
  EXPECT_TRUE(drawn.Update(scene.Source(), c.changed));
  PipelineKey whole;
  scene.Build(&whole);
  EXPECT_NE(0, std::memcmp(&before, &drawn.Key(), sizeof(GpuPipelineKey)))
      << "the change does not reach the key";
  EXPECT_EQ(0, std::memcmp(&whole.Key(), &drawn.Key(), sizeof(GpuPipelineKey)));
  EXPECT_STREQ(whole.Broken(), drawn.Broken());
  EXPECT_EQ(whole.ReadsViewport(), drawn.ReadsViewport());
  EXPECT_EQ(whole.ReadsStencilReference(), drawn.ReadsStencilReference());
  EXPECT_EQ(whole.ReadsBlendConstants(), drawn.ReadsBlendConstants());
}

const auto Unchanged = [](Scene&) {};

const PartCase PartCases[] = {
    {"AnotherPixelProgram", BoundState::Programs, Unchanged,
     [](Scene& s) { s.fragmentShader = 0; }},
    {"AProgramOfOtherInputs", BoundState::Programs, Unchanged,
     [](Scene& s) {
       s.vertexShader = 8;
       s.inputs = {Input("COLOR", 0)};
     }},
    {"AProgramTheLayoutServesNot", BoundState::Programs, Unchanged,
     [](Scene& s) { s.inputs = {Input("NORMAL", 2)}; }},
    {"AStride", BoundState::VertexInput, Unchanged, [](Scene& s) { s.strides[0] = 32; }},
    {"ALayoutOfInstanceData", BoundState::VertexInput, Unchanged,
     [](Scene& s) {
       s.elements[1] = Element("COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 1, 0, true);
       s.strides[1] = 4;
     }},
    {"ALayoutThatMendsTheInputs", BoundState::VertexInput, [](Scene& s) { s.layout = false; },
     [](Scene& s) { s.layout = true; }},
    {"ATopology", BoundState::Topology, Unchanged,
     [](Scene& s) { s.topology = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP; }},
    {"ATopologyThatMendsTheDraw", BoundState::Topology,
     [](Scene& s) { s.topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED; },
     [](Scene& s) { s.topology = D3D11_PRIMITIVE_TOPOLOGY_LINELIST; }},
    {"ARasterizerState", BoundState::Rasterizer, Unchanged,
     [](Scene& s) {
       s.raster.cullMode = VK_CULL_MODE_BACK_BIT;
       s.raster.depthBiasSlope = 2.0f;
     }},
    {"ASampleMask", BoundState::Blend, Unchanged, [](Scene& s) { s.sampleMask = 1; }},
    {"ABlendThatReadsTheConstants", BoundState::Blend, Unchanged,
     [](Scene& s) { s.blend.targets[0] = ConstantBlend(); }},
    // Only a drawn target's blend reads the constants.
    {"MoreTargetsOneOfThemBlendingWithTheConstants", BoundState::Targets,
     [](Scene& s) { s.blend.targets[1] = ConstantBlend(); }, [](Scene& s) { s.colorCount = 2; }},
    {"TargetsOfAnotherFormat", BoundState::Targets, Unchanged,
     [](Scene& s) { s.color = VK_FORMAT_B8G8R8A8_UNORM; }},
    {"NoDepthStencilView", BoundState::Targets, Unchanged,
     [](Scene& s) { s.depth = VK_FORMAT_UNDEFINED; }},
    {"ADepthStencilStateThatReadsTheReference", BoundState::DepthStencil, Unchanged,
     [](Scene& s) { s.depthStencil.front.compareOp = VK_COMPARE_OP_EQUAL; }},
    {"AViewportBuiltIn", BoundState::Viewport, Unchanged,
     [](Scene& s) { s.viewport = {0, 600, 800, -600, 0, 1}; }},
    {"AViewportRecordedByEachDraw", BoundState::Viewport,
     [](Scene& s) { s.viewport = {0, 600, 800, -600, 0, 1}; },
     [](Scene& s) { s.viewport = VkViewport{}; }},
};

INSTANTIATE_TEST_SUITE_P(Platform, PipelineKeyPartTest, ::testing::ValuesIn(PartCases),
                         [](const ::testing::TestParamInfo<PartCase>& info) {
                           return info.param.name;
                         });

// A draw that changes nothing of the key keeps its pipeline.
TEST(PipelineKeyParts, ADrawOfNoKeyPartKeepsThePipeline) {
  Scene scene;
  PipelineKey key;
  scene.Build(&key);
  EXPECT_FALSE(key.Update(scene.Source(), BoundState::VertexBuffers | BoundState::Constants |
                                              BoundState::StencilRef | BoundState::BlendFactor |
                                              BoundState::ShaderResources | BoundState::Samplers));
  // The same viewport again is no change of the key either.
  EXPECT_FALSE(key.Update(scene.Source(), BoundState::Viewport));
}

}  // namespace
