// What a draw records of its pipeline, dynamic state, buffers and
// descriptors, from what the open recording already has: nothing twice in
// one recording, everything again in a new one or after other work used
// it, and no dynamic state the bound pipeline has built in. Each case is a
// run of draws' questions and the answers the context records by.

#include <d3d11/recordedstate.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Handles stand for themselves: nothing is recorded.
template <typename Handle>
Handle Fake(std::uintptr_t n) {
  return reinterpret_cast<Handle>(n);
}
// These six values differ from each other and none is null, so a step from A to B is a real
// change. They name no real object: they can be compared, but not dereferenced or passed to
// Vulkan.
const VkPipeline PipelineA = Fake<VkPipeline>(0x10);
const VkPipeline PipelineB = Fake<VkPipeline>(0x20);
const VkBuffer BufferA = Fake<VkBuffer>(0x30);
const VkBuffer BufferB = Fake<VkBuffer>(0x40);
const GpuBindingLayout* const LayoutA = Fake<const GpuBindingLayout*>(0x50);
const GpuBindingLayout* const LayoutB = Fake<const GpuBindingLayout*>(0x60);

// Viewport, scissor, stencil reference, blend constants.
const RecordedState::Dynamic ReadsNothing{false, false, false, false};
const RecordedState::Dynamic ReadsEverything{true, true, true, true};
const RecordedState::Dynamic ReadsViewport{true, false, false, false};

// The negative height measures up from y = 600, so this covers rows 0 to 600 with Vulkan's y axis
// flipped to match Direct3D's.
const VkViewport Full{0, 600, 800, -600, 0, 1};
const VkViewport Half{0, 300, 400, -300, 0, 1};
const VkRect2D Left{{0, 0}, {400, 600}};
const VkRect2D Right{{400, 0}, {400, 600}};
const float White[4] = {1, 1, 1, 1};
// Differs from White in the third component only, so a comparison has to reach past the first two
// to see the change.
const float Grey[4] = {1, 1, 0.5f, 1};

GpuDescriptor Descriptor(VkBuffer buffer, VkDeviceSize offset) {
  // Starting from an empty value keeps leftovers out of what the buffer does not set, since
  // descriptors are compared by their bytes. The range is fixed at 256, so two descriptors differ
  // only by buffer or offset.
  GpuDescriptor descriptor{};
  descriptor.buffer = {buffer, offset, 256};
  return descriptor;
}

// One question and the answer expected: whether the draw records.
struct Step {
  const char* what;
  // Takes the state by reference because a question also updates it: asking for the same viewport
  // twice answers true, then false. The order of a case's steps is therefore part of the case.
  std::function<bool(RecordedState&)> ask;
  bool records;
};

// Says which recording the following steps belong to. The same serial keeps what is known, and a
// new one, such as 2 after 1, drops it. The step asks nothing, so its false matches by design and
// only later steps show its effect.
Step InRecording(std::uint64_t serial) {
  return {"a draw in a recording",
          [serial](RecordedState& r) {
            r.Draw(serial);
            return false;
          },
          false};
}
// Drops what is known without a new serial, so InRecording(1) after it still finds nothing
// recorded, although the serial has not changed.
Step Forgotten() {
  return {"other work in the recording",
          [](RecordedState& r) {
            r.Forget();
            return false;
          },
          false};
}
// The reads given here also decide later answers: a dynamic value the bound pipeline does not read
// answers false, and binding such a pipeline makes the value recorded before it unknown.
Step Pipeline(VkPipeline pipeline, RecordedState::Dynamic reads, bool records) {
  return {"the pipeline", [=](RecordedState& r) { return r.ChangesPipeline(pipeline, reads); },
          records};
}
Step Viewport(const VkViewport& viewport, bool records) {
  return {"the viewport", [=](RecordedState& r) { return r.ChangesViewport(viewport); }, records};
}
// The copying capture takes the value behind the reference, so a temporary such as VkRect2D{} in
// the table is still there when the step runs.
Step Scissor(const VkRect2D& scissor, bool records) {
  return {"the scissor", [=](RecordedState& r) { return r.ChangesScissor(scissor); }, records};
}
Step StencilReference(std::uint32_t reference, bool records) {
  return {"the stencil reference",
          [=](RecordedState& r) { return r.ChangesStencilReference(reference); }, records};
}
// Here the capture copies only the pointer, so the array must outlive the table, as White and Grey
// do at namespace scope. A temporary array would dangle by the time the step runs.
Step BlendConstants(const float* constants, bool records) {
  return {"the blend constants",
          [=](RecordedState& r) { return r.ChangesBlendConstants(constants); }, records};
}
Step VertexBuffer(std::uint32_t slot, VkBuffer buffer, VkDeviceSize offset, bool records) {
  return {"a vertex buffer",
          [=](RecordedState& r) { return r.ChangesVertexBuffer(slot, buffer, offset); }, records};
}
Step IndexBuffer(VkBuffer buffer, VkDeviceSize offset, VkIndexType type, bool records) {
  return {"the index buffer",
          [=](RecordedState& r) { return r.ChangesIndexBuffer(buffer, offset, type); }, records};
}
Step Descriptors(const GpuBindingLayout* layout, std::vector<GpuDescriptor> descriptors,
                 bool records) {
  // The lambda keeps its own copy of the vector, so data() stays valid through the call. An empty
  // vector gives a count of zero.
  return {"the descriptors",
          [=](RecordedState& r) {
            return r.ChangesDescriptors(layout, descriptors.data(),
                                        static_cast<std::uint32_t>(descriptors.size()));
          },
          records};
}

struct RecordedCase {
  const char* name;
  std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RecordedCase. Without it a failure would print the case's raw bytes.
void PrintTo(const RecordedCase& c, std::ostream* out) {
  *out << c.name;
}

class RecordedStateTest : public ::testing::TestWithParam<RecordedCase> {};

TEST_P(RecordedStateTest, ADrawRecordsWhatTheRecordingLacks) {
  RecordedState recorded;
  const std::vector<Step>& steps = GetParam().steps;
  for (size_t i = 0; i < steps.size(); ++i) {
    // EXPECT lets the remaining steps run after a wrong answer, but they share one state and may
    // fail as a consequence, so the first failure is the one to read.
    EXPECT_EQ(steps[i].records, steps[i].ask(recorded))
        << "step " << i << ", " << steps[i].what << ": "
        << (steps[i].records ? "recorded nothing" : "recorded it again");
  }
}

// Each case opens a recording first, and dynamic state needs a pipeline that reads it: with none
// bound the viewport answers false. Zero values, such as stencil reference 0 or an empty scissor,
// still record in a new recording, so a default must not pass for recorded. In the descriptor
// case, buffer A alone answers false after the pair A, B, because the shorter list matches the
// start of the longer.
const RecordedCase RecordedCases[] = {
    {"ANewRecordingHasNothing",
     {InRecording(1), Pipeline(PipelineA, ReadsEverything, true), Viewport(Full, true),
      Scissor(VkRect2D{}, true), StencilReference(0, true), BlendConstants(White, true),
      VertexBuffer(0, BufferA, 0, true), IndexBuffer(BufferB, 0, VK_INDEX_TYPE_UINT16, true),
      Descriptors(LayoutA, {Descriptor(BufferA, 0)}, true)}},
    {"TheSameAgainRecordsNothing",
     {InRecording(1), Pipeline(PipelineA, ReadsEverything, true), Viewport(Full, true),
      Scissor(Left, true), StencilReference(3, true), BlendConstants(Grey, true),
      VertexBuffer(0, BufferA, 0, true), IndexBuffer(BufferB, 0, VK_INDEX_TYPE_UINT16, true),
      Descriptors(LayoutA, {Descriptor(BufferA, 0)}, true), InRecording(1),
      Pipeline(PipelineA, ReadsEverything, false), Viewport(Full, false), Scissor(Left, false),
      StencilReference(3, false), BlendConstants(Grey, false), VertexBuffer(0, BufferA, 0, false),
      IndexBuffer(BufferB, 0, VK_INDEX_TYPE_UINT16, false),
      Descriptors(LayoutA, {Descriptor(BufferA, 0)}, false)}},
    {"ANextRecordingStartsOver",
     {InRecording(1), Pipeline(PipelineA, ReadsEverything, true), Viewport(Full, true),
      Scissor(Left, true), StencilReference(0, true), BlendConstants(White, true),
      VertexBuffer(0, BufferA, 0, true), IndexBuffer(BufferB, 0, VK_INDEX_TYPE_UINT16, true),
      Descriptors(LayoutA, {Descriptor(BufferA, 0)}, true), InRecording(2),
      Pipeline(PipelineA, ReadsEverything, true), Viewport(Full, true), Scissor(Left, true),
      StencilReference(0, true), BlendConstants(White, true), VertexBuffer(0, BufferA, 0, true),
      IndexBuffer(BufferB, 0, VK_INDEX_TYPE_UINT16, true),
      Descriptors(LayoutA, {Descriptor(BufferA, 0)}, true)}},
    // A copy or a presentation's barrier may have bound anything.
    {"OtherWorkInTheRecordingLeavesNothingKnown",
     {InRecording(1), Pipeline(PipelineA, ReadsViewport, true), Viewport(Full, true),
      VertexBuffer(0, BufferA, 0, true), Forgotten(), InRecording(1),
      Pipeline(PipelineA, ReadsViewport, true), Viewport(Full, true),
      VertexBuffer(0, BufferA, 0, true)}},
    {"EachChangeIsRecorded",
     {InRecording(1), Pipeline(PipelineA, ReadsEverything, true),
      Pipeline(PipelineB, ReadsEverything, true), Viewport(Full, true), Viewport(Half, true),
      Scissor(Left, true), Scissor(Right, true), StencilReference(1, true),
      StencilReference(2, true), BlendConstants(White, true), BlendConstants(Grey, true),
      IndexBuffer(BufferA, 0, VK_INDEX_TYPE_UINT16, true),
      IndexBuffer(BufferA, 64, VK_INDEX_TYPE_UINT16, true),
      IndexBuffer(BufferA, 64, VK_INDEX_TYPE_UINT32, true),
      IndexBuffer(BufferB, 64, VK_INDEX_TYPE_UINT32, true)}},
    {"VertexSlotsAreKeptApart",
     {InRecording(1), VertexBuffer(0, BufferA, 0, true), VertexBuffer(1, BufferA, 0, true),
      VertexBuffer(0, BufferA, 0, false), VertexBuffer(1, BufferA, 16, true),
      VertexBuffer(0, BufferA, 0, false), VertexBuffer(1, BufferB, 16, true),
      VertexBuffer(31, BufferB, 16, true)}},
    // Dynamic state that both pipelines read stays as it was recorded.
    {"DynamicStateOutlivesAPipelineThatReadsIt",
     {InRecording(1), Pipeline(PipelineA, ReadsEverything, true), Viewport(Full, true),
      Scissor(Left, true), StencilReference(5, true), BlendConstants(Grey, true),
      Pipeline(PipelineB, ReadsEverything, true), Viewport(Full, false), Scissor(Left, false),
      StencilReference(5, false), BlendConstants(Grey, false)}},
    // Its own state replaces what was recorded.
    {"APipelineOfItsOwnStateLeavesTheRecordedUnknown",
     {InRecording(1), Pipeline(PipelineA, ReadsEverything, true), Viewport(Full, true),
      Scissor(Left, true), StencilReference(5, true), BlendConstants(Grey, true),
      Pipeline(PipelineB, ReadsNothing, true), Pipeline(PipelineA, ReadsEverything, true),
      Viewport(Full, true), Scissor(Left, true), StencilReference(5, true),
      BlendConstants(Grey, true)}},
    {"NothingIsRecordedThatThePipelineDoesNotRead",
     {InRecording(1), Viewport(Full, false), Pipeline(PipelineA, ReadsNothing, true),
      Viewport(Full, false), Scissor(Left, false), StencilReference(5, false),
      BlendConstants(Grey, false), Pipeline(PipelineB, ReadsViewport, true), Viewport(Full, true),
      Scissor(Left, false), StencilReference(5, false)}},
    {"DescriptorsByBytesAndLayout",
     {InRecording(1), Descriptors(LayoutA, {Descriptor(BufferA, 0), Descriptor(BufferB, 0)}, true),
      Descriptors(LayoutA, {Descriptor(BufferA, 0), Descriptor(BufferB, 0)}, false),
      Descriptors(LayoutA, {Descriptor(BufferA, 0), Descriptor(BufferB, 256)}, true),
      Descriptors(LayoutB, {Descriptor(BufferA, 0), Descriptor(BufferB, 256)}, true),
      Descriptors(LayoutB, {Descriptor(BufferA, 0)}, false),
      // Programs that read nothing push nothing.
      Descriptors(LayoutA, {}, false)}},
};

INSTANTIATE_TEST_SUITE_P(Platform, RecordedStateTest, ::testing::ValuesIn(RecordedCases),
                         [](const ::testing::TestParamInfo<RecordedCase>& info) {
                           // GoogleTest makes this part of the test's name, so each case's name
                           // must be unique and hold only letters, digits or underscores.
                           return info.param.name;
                         });

// The viewport pipelines are built with: the program's one viewport while
// it has drawn with no other, then none for good (each draw records it),
// however many recordings come and go.
TEST(RecordedStateViewport, OneViewportIsBuiltInUntilASecondComes) {
  struct Draw {
    VkViewport viewport;
    bool builtIn;
  };
  // Full is built in twice, Half is the second distinct viewport and ends that, and Full then
  // stays out although it was the first.
  const Draw draws[] = {{Full, true}, {Full, true}, {Half, false}, {Full, false}, {Half, false}};
  RecordedState recorded;
  std::uint64_t serial = 1;
  for (const Draw& draw : draws) {
    SCOPED_TRACE("draw in recording " + std::to_string(serial));
    // Each draw gets a new serial and a Forget as well, which drop what is known of a recording.
    // The viewport history has to survive both, or the third draw would take Half for the first
    // viewport.
    recorded.Draw(serial++);
    recorded.Forget();
    const VkViewport built = recorded.PipelineViewport(draw.viewport);
    if (draw.builtIn) {
      EXPECT_EQ(draw.viewport.width, built.width);
      EXPECT_EQ(draw.viewport.y, built.y);
      EXPECT_EQ(draw.viewport.height, built.height);
    } else {
      // A width and height of zero stand for no built-in viewport.
      EXPECT_EQ(0.0f, built.width);
      EXPECT_EQ(0.0f, built.height);
    }
  }
}

}  // namespace
