// The four models' buffers, read back from the device after Render has bound
// them: their descriptions, their data and the geometry the data must form.

#include <d3d11.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>
#ifndef _WIN32
#include <platformtest/faultseam.h>
#include "failingallocation.h"
#endif

#include "axismodelclass.h"
#include "bufferreadback.h"
#include "comref.h"
#include "cubemodelclass.h"
#include "hresult.h"
#include "modelclass.h"
#include "planemodelclass.h"

namespace {

// One model class behind a common face, so that one table drives the tests.
class AnyModel {
public:
  // Virtual because the models are destroyed through unique_ptr<AnyModel>.
  virtual ~AnyModel() = default;
  virtual bool Initialize(ID3D11Device* device) = 0;
  virtual void Shutdown() = 0;
  virtual void Render(ID3D11DeviceContext* context) = 0;
  virtual int GetIndexCount() = 0;
};

// Forwards each call to a model held by value, so the model classes need no common base, just
// these four methods.
template <typename Model>
class ModelOf : public AnyModel {
public:
  bool Initialize(ID3D11Device* device) override { return model.Initialize(device); }
  void Shutdown() override { model.Shutdown(); }
  void Render(ID3D11DeviceContext* context) override { model.Render(context); }
  int GetIndexCount() override { return model.GetIndexCount(); }

private:
  Model model;
};

// Selects which geometry checks FormsItsShapeWithOutwardWinding applies.
enum class Shape { ClosedBox, FloorPlane, AxisLines };

// What one model is expected to put in its buffers. A row's stride, vertex count and first and
// last vertex must agree with each other, as the tests compute offsets from them.
struct ModelCase {
  const char* name;
  std::function<std::unique_ptr<AnyModel>()> make;
  // Compared with the end of the traced path, so the directory in front of it does not matter.
  const char* sourceFile;
  int vertexCount;
  int indexCount;
  UINT stride;  // 28 for position and colour, 24 for position and normal
  D3D11_PRIMITIVE_TOPOLOGY topology;
  // One whole vertex as floats: 7 values at stride 28, 6 at stride 24.
  std::vector<float> firstVertex;
  std::vector<float> lastVertex;
  Shape shape;
  std::array<float, 3> centre;  // of a closed box
};

// GoogleTest finds this by argument lookup and prints the model's name in failures instead of the
// bytes of the struct.
void PrintTo(const ModelCase& c, std::ostream* out) {
  *out << c.name;
}

// Gives the table a factory rather than an object, so each test, and each pass of the failure
// loops, gets a fresh model that no earlier Initialize has touched.
template <typename Model>
std::function<std::unique_ptr<AnyModel>()> Maker() {
  return [] { return std::unique_ptr<AnyModel>(new ModelOf<Model>()); };
}

const D3D11_PRIMITIVE_TOPOLOGY TriangleList = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST;

const ModelCase modelCases[] = {
    {"Basic",
     Maker<ModelClass>(),
     "modelclass.cpp",
     8,
     36,
     28,
     TriangleList,
     {4, -1, -1, 1, 1, 1, 1},
     {6, -1, 1, 1, 0, 1, 1},
     Shape::ClosedBox,
     {5, 0, 0}},
    {"Axis",
     Maker<AxisModelClass>(),
     "axismodelclass.cpp",
     6,
     6,
     28,
     D3D11_PRIMITIVE_TOPOLOGY_LINELIST,
     {0, 0, 0, 1, 0, 0, 1},
     {0, 0, 10, 0, 0, 1, 1},
     Shape::AxisLines,
     {}},
    {"Plane",
     Maker<PlaneModelClass>(),
     "planemodelclass.cpp",
     4,
     6,
     24,
     TriangleList,
     {-50, -3, -50, 0, 1, 0},
     {50, -3, -50, 0, 1, 0},
     Shape::FloorPlane,
     {}},
    {"Cube",
     Maker<CubeModelClass>(),
     "cubemodelclass.cpp",
     8,
     36,
     24,
     TriangleList,
     {-1, -1, -1, -1, -1, -1},
     {1, -1, 1, 1, -1, 1},
     Shape::ClosedBox,
     {0, 0, 0}},
};

// Twelve triangles, two in a row for each of the six faces; the first six indices are the low z
// face. Both box models must match this order exactly.
const std::vector<unsigned int> boxIndices = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 4, 5, 1, 4, 1, 0,
                                              3, 2, 6, 3, 6, 7, 1, 5, 6, 1, 6, 2, 4, 0, 3, 4, 3, 7};

using Vec3 = std::array<float, 3>;

Vec3 Sub(const Vec3& a, const Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
// Swapping the arguments flips the sign of the result, which the winding test relies on to tell
// outward from inward.
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A headless-capable device (no window is needed to build and bind buffers),
// with message boxes and traces captured.
class ModelTest : public ::testing::TestWithParam<ModelCase> {
protected:
  void SetUp() override {
#ifndef _WIN32
    // Comes before the device is created, so that a fault left from elsewhere cannot fail that
    // call.
    platformtest::ClearFaults();
#endif
    platformtest::CaptureMessageBoxes();
    platformtest::CaptureTraces();
    D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
    // A fatal failure here skips the test body, but GoogleTest still runs TearDown.
    ASSERT_TRUE(
        Succeeded(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1,
                                    D3D11_SDK_VERSION, device.Put(), nullptr, context.Put())));
    model = GetParam().make();
  }

  // Lets go in dependency order: the model's buffers, the test's references to them, the context's
  // bindings, the context, and the device last. Buffers hold a reference to their device, so
  // releasing it earlier would leave a count above zero and fail the check.
  void TearDown() override {
    model->Shutdown();
    vertexBuffer.Reset();
    indexBuffer.Reset();
    context->ClearState();
    context.Reset();
    EXPECT_EQ(0u, device.Reset()) << "something still holds the device";
    platformtest::StopCapturingTraces();
    platformtest::RestoreWindowSeams();
#ifndef _WIN32
    platformtest::ClearFaults();
    // Comes after the last release, so an object leaked by the test shows up as a non-zero count.
    EXPECT_EQ(0, platformtest::LiveObjectCount());
#endif
  }

  std::vector<unsigned char> ReadBuffer(ID3D11Buffer* buffer, CallSite site = CallSite::Here()) {
    return ReadBufferBytes(device.Get(), context.Get(), buffer, site);
  }

  // Renders the model and takes what it bound, with the vertex data as
  // floats and the indices as 32-bit integers.
  void ReadBound() {
    // The model must have been initialised first. The helper returns void because the fatal
    // assertions in it need that, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    model->Render(context.Get());
    // The IAGet calls add a reference to each buffer they hand out, which the test then owns and
    // has to release.
    context->IAGetVertexBuffers(0, 1, vertexBuffer.Put(), &stride, &offset);
    context->IAGetIndexBuffer(indexBuffer.Put(), &indexFormat, &indexOffset);
    context->IAGetPrimitiveTopology(&topology);
    ASSERT_TRUE(vertexBuffer);
    ASSERT_TRUE(indexBuffer);
    std::vector<unsigned char> vertexBytes = ReadBuffer(vertexBuffer.Get());
    // Sized before the copy: the basic model's 224 bytes become 56 floats.
    floats.resize(vertexBytes.size() / sizeof(float));
    std::memcpy(floats.data(), vertexBytes.data(), floats.size() * sizeof(float));
    std::vector<unsigned char> indexBytes = ReadBuffer(indexBuffer.Get());
    indices.resize(indexBytes.size() / sizeof(unsigned int));
    std::memcpy(indices.data(), indexBytes.data(), indices.size() * sizeof(unsigned int));
  }

  // Valid after ReadBound has filled floats. The byte offset is turned into a float index: vertex
  // 2 at stride 28 starts at 56 / 4 = 14.
  Vec3 Position(unsigned int vertex) const {
    size_t at = vertex * GetParam().stride / sizeof(float);
    return {floats[at], floats[at + 1], floats[at + 2]};
  }
  // The normal, or for coloured vertices the colour's red, green and blue.
  Vec3 Attribute(unsigned int vertex) const {
    // Skips the three position floats: vertex 2 at stride 28 has its colour at 14 + 3 = 17.
    size_t at = vertex * GetParam().stride / sizeof(float) + 3;
    return {floats[at], floats[at + 1], floats[at + 2]};
  }

  ComRef<ID3D11Device> device;
  ComRef<ID3D11DeviceContext> context;
  std::unique_ptr<AnyModel> model;

  ComRef<ID3D11Buffer> vertexBuffer;
  ComRef<ID3D11Buffer> indexBuffer;
  // The offsets start at 99 so that the zeros the test expects must have come from the device, not
  // from these initial values.
  UINT stride = 0, offset = 99, indexOffset = 99;
  DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
  D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
  std::vector<float> floats;
  std::vector<unsigned int> indices;
};

TEST_P(ModelTest, BindsImmutableBuffersOfItsSizeAndFormat) {
  const ModelCase& c = GetParam();
  ASSERT_TRUE(model->Initialize(device.Get()));
  EXPECT_EQ(c.indexCount, model->GetIndexCount());
  // A fatal failure inside ReadBound leaves just that function; this wrapper ends the test too,
  // before the null buffers are used.
  ASSERT_NO_FATAL_FAILURE(ReadBound());

  EXPECT_EQ(c.stride, stride);
  EXPECT_EQ(0u, offset);
  EXPECT_EQ(DXGI_FORMAT_R32_UINT, indexFormat);
  EXPECT_EQ(0u, indexOffset);
  EXPECT_EQ(c.topology, topology);

  D3D11_BUFFER_DESC vertexDesc, indexDesc;
  vertexBuffer->GetDesc(&vertexDesc);
  indexBuffer->GetDesc(&indexDesc);
  // For the basic model this is 28 * 8 = 224 bytes, and its 36 four-byte indices below take 144.
  EXPECT_EQ(c.stride * c.vertexCount, vertexDesc.ByteWidth);
  EXPECT_EQ(4u * c.indexCount, indexDesc.ByteWidth);
  EXPECT_EQ(static_cast<UINT>(D3D11_BIND_VERTEX_BUFFER), vertexDesc.BindFlags);
  EXPECT_EQ(static_cast<UINT>(D3D11_BIND_INDEX_BUFFER), indexDesc.BindFlags);
  for (const D3D11_BUFFER_DESC& desc : {vertexDesc, indexDesc}) {
    EXPECT_EQ(D3D11_USAGE_DEFAULT, desc.Usage);
    EXPECT_EQ(0u, desc.CPUAccessFlags);
    EXPECT_EQ(0u, desc.MiscFlags);
  }
  // A successful Initialize and Render must report nothing.
  EXPECT_TRUE(platformtest::CapturedTraces().empty());
  EXPECT_TRUE(platformtest::CapturedMessageBoxes().empty());
}

TEST_P(ModelTest, HoldsItsDataWithEveryIndexInRange) {
  const ModelCase& c = GetParam();
  ASSERT_TRUE(model->Initialize(device.Get()));
  ASSERT_NO_FATAL_FAILURE(ReadBound());
  // Fatal, because the iterator arithmetic and indexing below would run out of bounds on a shorter
  // buffer. The basic model has 8 * 28 / 4 = 56 floats.
  ASSERT_EQ(c.vertexCount * c.stride / sizeof(float), floats.size());
  ASSERT_EQ(static_cast<size_t>(c.indexCount), indices.size());

  size_t perVertex = c.stride / sizeof(float);
  EXPECT_EQ(c.firstVertex, std::vector<float>(floats.begin(), floats.begin() + perVertex));
  // Counted back from the end, so it also fails when the vertices are right but stand in another
  // order.
  EXPECT_EQ(c.lastVertex, std::vector<float>(floats.end() - perVertex, floats.end()));
  for (unsigned int index : indices) {
    EXPECT_LT(index, static_cast<unsigned int>(c.vertexCount));
  }
  // Stride 28 means position and colour; alpha is the seventh float of such a vertex.
  if (c.stride == 28) {
    for (int v = 0; v < c.vertexCount; ++v) {
      EXPECT_EQ(1.0f, floats[v * perVertex + 6]) << "alpha of vertex " << v;
    }
  }
}

// Triangles run clockwise seen from the front, which with the rasterizer's
// clockwise front faces means (b - a) x (c - a) points out of the shape.
TEST_P(ModelTest, FormsItsShapeWithOutwardWinding) {
  const ModelCase& c = GetParam();
  ASSERT_TRUE(model->Initialize(device.Get()));
  ASSERT_NO_FATAL_FAILURE(ReadBound());

  if (c.shape == Shape::AxisLines) {
    EXPECT_EQ((std::vector<unsigned int>{0, 1, 2, 3, 4, 5}), indices);
    for (int axis = 0; axis < 3; ++axis) {
      // Each axis owns two consecutive indices: axis 2 takes entries 4 and 5 and must run from the
      // origin to (0, 0, 10).
      Vec3 from = Position(indices[2 * axis]), to = Position(indices[2 * axis + 1]);
      Vec3 expectedEnd = {0, 0, 0};
      expectedEnd[axis] = 10;
      Vec3 expectedColour = {0, 0, 0};
      expectedColour[axis] = 1;  // x red, y green, z blue
      EXPECT_EQ((Vec3{0, 0, 0}), from) << "axis " << axis;
      EXPECT_EQ(expectedEnd, to) << "axis " << axis;
      EXPECT_EQ(expectedColour, Attribute(indices[2 * axis])) << "axis " << axis;
      EXPECT_EQ(expectedColour, Attribute(indices[2 * axis + 1])) << "axis " << axis;
    }
    // The rest of the test reads the indices in threes as triangles, which has no meaning for
    // lines.
    return;
  }

  // Adding to t avoids subtracting from an unsigned size, which would wrap round if the list were
  // empty.
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    Vec3 a = Position(indices[t]), b = Position(indices[t + 1]), d = Position(indices[t + 2]);
    // For the cube's first triangle, corners 0, 1 and 2, b - a is (0, 2, 0) and d - a is (2, 2,
    // 0), so the normal is (0, 0, -4), out of the low z face.
    Vec3 normal = Cross(Sub(b, a), Sub(d, a));
    if (c.shape == Shape::FloorPlane) {
      // The floor must face up. Its normal's length depends on the size of the floor, so the sign
      // is enough.
      EXPECT_GT(normal[1], 0.0f) << "triangle " << t / 3;
      EXPECT_EQ(0.0f, normal[0]);
      EXPECT_EQ(0.0f, normal[2]);
      continue;
    }
    // A box's triangle lies in one face: the outward axis is where all three
    // corners share the same extreme coordinate, and the normal has length 4
    // along it.
    Vec3 outward = Sub(a, c.centre);
    int faceAxis = -1;
    for (int axis = 0; axis < 3; ++axis) {
      // Exact comparison works because corner coordinates are small whole numbers, which floats
      // hold exactly.
      if (a[axis] == b[axis] && a[axis] == d[axis]) {
        faceAxis = axis;
      }
    }
    // Fatal, since -1 would index outside the arrays below.
    ASSERT_NE(-1, faceAxis) << "triangle " << t / 3 << " lies in no face";
    Vec3 expected = {0, 0, 0};
    // The side is judged from the box's centre, not the origin: the basic model's corner at x = 4
    // lies at -1 from its centre of 5, so that face needs -4 although x is positive.
    expected[faceAxis] = outward[faceAxis] > 0 ? 4.0f : -4.0f;
    EXPECT_EQ(expected, normal) << "triangle " << t / 3;
  }

  if (c.shape == Shape::FloorPlane) {
    EXPECT_EQ((std::vector<unsigned int>{0, 1, 2, 0, 2, 3}), indices);
    // Counts distinct corners, as four copies of one corner would pass every check made inside the
    // loop.
    std::set<std::pair<float, float>> corners;
    for (int v = 0; v < c.vertexCount; ++v) {
      Vec3 p = Position(v);
      EXPECT_EQ(-3.0f, p[1]);
      EXPECT_EQ((Vec3{0, 1, 0}), Attribute(v));
      EXPECT_EQ(50.0f, std::fabs(p[0]));
      EXPECT_EQ(50.0f, std::fabs(p[2]));
      corners.insert({p[0], p[2]});
    }
    EXPECT_EQ(4u, corners.size());
    return;
  }

  // Closed boxes: the shared index list, corners numbered 0-3 on the low z
  // face and 4-7 on the high one, each face going (low, low), (low, high),
  // (high, high), (high, low) in x and y; every edge is used by exactly two
  // triangles, once in each direction.
  EXPECT_EQ(boxIndices, indices);
  // Indexed by v % 4 for x and y, while v < 4 chooses the low z. Corner 6 takes entry 2, (1, 1),
  // and the high z, so the basic model has it at (6, 1, 1).
  const int lowHigh[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (int v = 0; v < 8; ++v) {
    Vec3 expected = {c.centre[0] + lowHigh[v % 4][0], c.centre[1] + lowHigh[v % 4][1],
                     c.centre[2] + (v < 4 ? -1.0f : 1.0f)};
    EXPECT_EQ(expected, Position(v)) << "corner " << v;
  }
  // Keyed by start and end corner, so the two directions of an edge are separate entries.
  std::map<std::pair<unsigned int, unsigned int>, int> directed;
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    for (int e = 0; e < 3; ++e) {
      // The remainder closes the triangle: 0, 1, 2 gives 0 to 1, 1 to 2 and 2 to 0. The next
      // triangle, 0, 2, 3, uses 0 to 2, the opposite direction of the shared diagonal.
      ++directed[{indices[t + e], indices[t + (e + 1) % 3]}];
    }
  }
  EXPECT_EQ(36u, directed.size()) << "18 edges, each once in each direction";
  for (const auto& edge : directed) {
    EXPECT_EQ(1, edge.second);
    // A missing reverse would mean a hole in the surface or a neighbouring triangle wound the
    // wrong way.
    EXPECT_EQ(1u, directed.count({edge.first.second, edge.first.first}));
  }

  // The cube's normals point from the centre through each corner; the basic
  // model's corners take the eight named colours in their order.
  const float colours[8][4] = {{1, 1, 1, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1},
                               {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
  for (int v = 0; v < 8; ++v) {
    if (c.stride == 24) {
      // The cube is centred on the origin, so a corner's position is also its direction from the
      // centre. The normals are compared as stored, with length above 1.
      EXPECT_EQ(Position(v), Attribute(v)) << "normal of corner " << v;
    } else {
      // Seven floats make a coloured vertex and the colour follows the first three: corner 2
      // starts at 2 * 7 + 3 = 17.
      const float* colour = &floats[v * 7 + 3];
      // Wrapped in vectors so that the four values are compared; bare pointers would compare
      // addresses.
      EXPECT_EQ(std::vector<float>(colours[v], colours[v] + 4),
                std::vector<float>(colour, colour + 4))
          << "colour of corner " << v;
    }
  }
}

TEST_P(ModelTest, ShutdownReleasesTheBuffersAndIsSafeAnyTime) {
  model->Shutdown();  // never initialised
  ASSERT_TRUE(model->Initialize(device.Get()));
  ASSERT_NO_FATAL_FAILURE(ReadBound());
  // Called while the buffers are still bound and the test holds references too, then once more to
  // show that a second call releases nothing twice.
  model->Shutdown();
  model->Shutdown();
  // Drops the references the context keeps for bound buffers; without it the counts below would
  // not reach zero.
  context->ClearState();
  // Only the test's own references are left.
  EXPECT_EQ(0u, vertexBuffer.Reset());
  EXPECT_EQ(0u, indexBuffer.Reset());
}

#ifndef _WIN32

// The size is tested first because the subtraction would wrap round for a text shorter than the
// ending.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A failed creation: one trace naming the model's own source with that
// call's result and its box, no later creation, the count still set, and
// only what was made left for Shutdown.
TEST_P(ModelTest, ReportsAFailedBufferCreation) {
  const ModelCase& c = GetParam();
  // The baseline already includes the fixture's device and context, so the checks below compare
  // with it rather than with zero.
  const long before = platformtest::LiveObjectCount();
  // The number is both the pass and the call to fail: 1 fails the vertex buffer, 2 lets that
  // succeed and fails the index buffer.
  for (int failing = 1; failing <= 2; ++failing) {
    SCOPED_TRACE(failing == 1 ? "vertex buffer" : "index buffer");
    std::unique_ptr<AnyModel> failed = c.make();
    // Restarts the captures in each pass, as exactly one trace and one box are expected per
    // failure.
    platformtest::CaptureMessageBoxes();
    platformtest::CaptureTraces();
    platformtest::ClearFaults();
    platformtest::RecordCalls();
    platformtest::FailCall("ID3D11Device::CreateBuffer", E_OUTOFMEMORY, failing);

    EXPECT_FALSE(failed->Initialize(device.Get()));
    EXPECT_EQ(c.indexCount, failed->GetIndexCount());
    // The list holds as many names as the failing call's number: one on the first pass, so no
    // index buffer was tried after the vertex buffer failed, and two on the second.
    EXPECT_EQ(std::vector<std::string>(failing, "ID3D11Device::CreateBuffer"),
              platformtest::RecordedCalls());
    std::vector<platformtest::CapturedTrace> traces = platformtest::CapturedTraces();
    ASSERT_EQ(1u, traces.size());
    EXPECT_TRUE(EndsWith(traces[0].file, c.sourceFile)) << traces[0].file;
    EXPECT_GT(traces[0].line, 0u);
    EXPECT_EQ(E_OUTOFMEMORY, traces[0].result);
    EXPECT_EQ(L"result", traces[0].text);
    EXPECT_TRUE(traces[0].showMessageBox);
    std::vector<platformtest::CapturedMessageBox> boxes = platformtest::CapturedMessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"Unexpected error", boxes[0].caption);

    // A failed vertex buffer leaves nothing; a failed index buffer leaves
    // the vertex buffer until Shutdown.
    EXPECT_EQ(before + (failing - 1), platformtest::LiveObjectCount());
    // Must release a half-built model, and the second call below must find nothing left.
    failed->Shutdown();
    EXPECT_EQ(before, platformtest::LiveObjectCount());
    failed->Shutdown();
  }
}

// Makes the first, then the second non-throwing allocation fail. Initialize has to return false
// before it reaches the device, without a trace or a box, yet with the index count already set.
TEST_P(ModelTest, FailsQuietlyWhenATemporaryArrayCannotBeHad) {
  const ModelCase& c = GetParam();
  const long before = platformtest::LiveObjectCount();
  for (int failing = 1; failing <= 2; ++failing) {
    SCOPED_TRACE(failing == 1 ? "vertex array" : "index array");
    std::unique_ptr<AnyModel> failed = c.make();
    platformtest::ClearFaults();
    platformtest::RecordCalls();
    allocationtest::FailNothrowAllocation(failing);
    // Kept in a variable so that allocation failures can be switched off before an expectation
    // runs and needs memory itself.
    bool initialized = failed->Initialize(device.Get());
    allocationtest::StopFailingAllocations();

    EXPECT_FALSE(initialized);
    EXPECT_EQ(c.indexCount, failed->GetIndexCount());
    EXPECT_TRUE(platformtest::RecordedCalls().empty()) << "no buffer is attempted";
    EXPECT_TRUE(platformtest::CapturedTraces().empty());
    EXPECT_TRUE(platformtest::CapturedMessageBoxes().empty());
    failed->Shutdown();
    // Nothing was created on the device, so the count stays at the baseline in both passes.
    EXPECT_EQ(before, platformtest::LiveObjectCount());
  }
}

#endif

INSTANTIATE_TEST_SUITE_P(Models, ModelTest, ::testing::ValuesIn(modelCases),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                           // Test names end in the model's name instead of a number. GoogleTest
                           // requires these to be unique and free of spaces and punctuation, which
                           // binds the names in the table.
                           return std::string(info.param.name);
                         });

}  // namespace
