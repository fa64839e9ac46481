/*
 * Runs two shader classes from compiling to drawn pixels, partly in loops over both kinds. The
 * compile tests put valid, broken or absent programs in the working directory, take the expected
 * result and messages from CompileDirectly, then call Initialize and compare boxes, traces and the
 * error file with them. The drawing tests go on to Render with chosen matrices and material
 * values, and read back either the bound constant buffers or small rectangles of the target. A
 * shader object that is initialized repeatedly gets a Shutdown in between, and the captures start
 * anew where each pass counts its own boxes and traces.
 */
#include <cstring>
#include <string>
#include <vector>

#include <d3dx10math.h>
#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>
#ifndef _WIN32
#include <platformtest/faultseam.h>
#endif

#include "bufferreadback.h"
#include "hresult.h"
#include "shaderfixture.h"

// The shader classes against real HLSL files in the working directory, on
// both builds: the compile reports, the error file, the constant buffers and
// what the programs draw.
namespace {

const std::wstring ErrorSentence = L"Error compiling shader.  Check shader-error.txt for message.";

// Longer than any compiler's message for the broken programs below.
std::string PreviousErrors() {
  // Whole lines are added until the limit is reached: at 29 bytes a line that is 283 lines, or
  // 8207 bytes. The length matters because a shorter message written over this text without
  // truncating the file would leave a visible tail.
  std::string previous;
  while (previous.size() < 8192) {
    previous += "an earlier failure's message\n";
  }
  return previous;
}

// A program with a syntax error: the statement lacks its semicolon.
std::string BrokenProgram(const char* entry) {
  // The entry point carries the name the caller compiles for, so the failure comes from the syntax
  // and not from an entry point that can't be found.
  return std::string("float4 ") + entry +
         "(float4 position : POSITION) : SV_POSITION\n"
         "{\n"
         "    float4 result = position\n"
         "    return result;\n"
         "}\n";
}

// A vertex program with the class's two inputs and, when extraInput is
// given, one more that no layout of the classes supplies. With warning set
// it compiles with a warning on each build's compiler.
std::string VertexProgram(const ShaderKind& kind, const char* extraInput, bool warning) {
  // Compares addresses, not contents: kind has to be the LightShader object itself, since a copy
  // of it would be given the colour shader's inputs.
  const bool lit = &kind == &LightShader;
  std::string source;
#ifndef _WIN32
  // The unknown extension draws the warning on the non-Windows build. It is put in before anything
  // else because GLSL wants #extension lines ahead of the other code.
  if (warning) {
    source += "#extension GL_ENGINE_unknown_extension : warn\n";
  }
#endif
  source +=
      "cbuffer MatrixConstants : register(b0)\n"
      "{\n"
      "    matrix worldMatrix;\n"
      "    matrix viewMatrix;\n"
      "    matrix projectionMatrix;\n"
      "};\n"
      "struct VertexInput\n"
      "{\n"
      "    float3 position : POSITION;\n";
  // The second input has to agree with the layout of the class under test, a three-float normal or
  // a four-float colour. Otherwise layout creation could fail for a reason other than extraInput.
  source += lit ? "    float3 second : NORMAL;\n" : "    float4 second : COLOR;\n";
  if (extraInput != nullptr) {
    source += std::string("    float4 extra : ") + extraInput + ";\n";
  }
  source +=
      "};\n"
      "struct PixelInput\n"
      "{\n"
      "    float4 position : SV_POSITION;\n"
      "    float4 color : COLOR;\n"
      "};\n";
  source += std::string("PixelInput ") + kind.vsEntry + "(VertexInput input)\n";
  source +=
      "{\n"
      "    PixelInput output;\n"
      "    output.position = mul(float4(input.position, 1.0f), worldMatrix);\n"
      "    output.color = float4(1.0f, 1.0f, 1.0f, 1.0f);\n";
  source += lit ? "    output.color.rgb = input.second;\n" : "    output.color = input.second;\n";
  // Adding the extra input to the colour keeps it in use, so that a compiler has no ground to drop
  // it from the program's inputs.
  if (extraInput != nullptr) {
    source += "    output.color += input.extra;\n";
  }
  // Assigning a float4 to a float3 cuts off w implicitly, which the HLSL compiler warns about.
  // Writing the value back leaves the position unchanged and the variable in use.
  if (warning) {
    source +=
        "    float3 narrowed = output.position;\n"
        "    output.position.xyz = narrowed;\n";
  }
  source +=
      "    return output;\n"
      "}\n";
  return source;
}

// Requires exactly one captured trace and checks its contents, so the captures must have been
// restarted since any earlier failure. The size check is an ASSERT because traces[0] is read after
// it; it ends only this helper, and the calling test carries on.
void ExpectOneTrace(const ShaderKind& kind, HRESULT result) {
  const auto traces = platformtest::CapturedTraces();
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].result, result) << HrText(traces[0].result);
  EXPECT_NE(traces[0].file.find(kind.sourceFile), std::string::npos) << traces[0].file;
  EXPECT_GT(traces[0].line, 0u);
  EXPECT_EQ(traces[0].text, L"result");
  EXPECT_EQ(traces[0].showMessageBox, TRUE);
}

// The state in which a case leaves a source file before Initialize: as the fixture supplied it,
// deleted, or replaced by BrokenProgram.
enum class Source { Valid, Missing, Broken };

// One pairing of source states and the stage whose failure is expected. vertexReported decides
// both which program CompileDirectly compiles for the expected result and which file name the box
// must show.
struct CompileFailure {
  const char* what;
  Source vertex;
  Source pixel;
  bool vertexReported;  // else the pixel source is
};

// Each case compares Initialize with a direct compile of the stage that should fail. A broken
// program must give a box with the fixed sentence and a rewritten error file; a missing one must
// give the other box text and leave the error file as it was. Both must give one trace with the
// direct compile's result.
TEST_F(ShaderTest, FailedCompilesAreReportedInTheClassOrder) {
  const CompileFailure cases[] = {
      {"vertex source missing", Source::Missing, Source::Valid, true},
      // The pixel source is never compiled after the vertex source failed.
      {"vertex source broken, pixel source missing", Source::Broken, Source::Missing, true},
      {"pixel source missing", Source::Valid, Source::Missing, false},
      {"pixel source broken", Source::Valid, Source::Broken, false},
  };
  // Seeds the error file in each case, which serves both outcomes: a broken program has to replace
  // all of it, and a missing source must not change a byte.
  const std::string previous = PreviousErrors();
  for (const ShaderKind* kind : BothShaders) {
    // Copies of the sources to restore between cases.
    const std::string vertexSource = ReadFile(kind->vsFile);
    const std::string pixelSource = ReadFile(kind->psFile);
    for (const CompileFailure& c : cases) {
      SCOPED_TRACE(std::string(kind->name) + ": " + c.what);
      // Both files are written in full before any is removed, so a case doesn't depend on what the
      // one before it left behind, and the removal below always has a file to delete.
      WriteFile(kind->vsFile,
                c.vertex == Source::Broken ? BrokenProgram(kind->vsEntry) : vertexSource);
      WriteFile(kind->psFile,
                c.pixel == Source::Broken ? BrokenProgram(kind->psEntry) : pixelSource);
      if (c.vertex == Source::Missing) {
        RemoveFile(kind->vsFile);
      }
      if (c.pixel == Source::Missing) {
        RemoveFile(kind->psFile);
      }
      WriteFile("shader-error.txt", previous);
      std::string messages;
      // Compiled before Initialize and with the same files in place, so the expected result and
      // message bytes come from the compiler at hand and needn't be spelled out for each platform.
      const HRESULT expected = CompileDirectly(*kind, c.vertexReported, &messages);
      ASSERT_TRUE(FAILED(expected));
      platformtest::CaptureTraces();
      platformtest::CaptureMessageBoxes();

      EXPECT_FALSE(Initialize(*kind));

      const std::wstring file = Wide(c.vertexReported ? kind->vsFile : kind->psFile);
      // Looks only at the reported stage. In the second case the vertex source is broken and the
      // pixel source missing, so this is true and the missing pixel file must go unmentioned.
      const bool broken = (c.vertexReported ? c.vertex : c.pixel) == Source::Broken;
      if (broken) {
        ASSERT_FALSE(messages.empty());
        // Without a line end in the messages, the comparison with AsTextFile could not tell
        // translated line ends from untranslated ones.
        EXPECT_NE(messages.find('\n'), std::string::npos) << "no line end to translate";
        EXPECT_EQ(Boxes(), InClassOrder(*kind, file + L": " + ErrorSentence));
        EXPECT_EQ(ReadFile("shader-error.txt"), AsTextFile(messages));
      } else {
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(Boxes(), InClassOrder(*kind, L"Missing Shader File: " + file));
        EXPECT_EQ(ReadFile("shader-error.txt"), previous);
      }
      ExpectOneTrace(*kind, expected);
      // Needed after a failed Initialize as well, because the next case initializes the same
      // shader object again.
      Shutdown(*kind);
    }
  }
}

// Seeding the file beforehand shows that success neither truncates nor deletes it; a check that no
// file exists would miss that.
TEST_F(ShaderTest, SuccessfulCompilesLeaveTheErrorFileAlone) {
  WriteFile("shader-error.txt", "messages of an earlier failure\n");
  for (const ShaderKind* kind : BothShaders) {
    SCOPED_TRACE(kind->name);
    EXPECT_TRUE(Initialize(*kind));
  }
  EXPECT_EQ(ReadFile("shader-error.txt"), "messages of an earlier failure\n");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(platformtest::CapturedTraces().empty());
}

// The direct compile first proves that the program succeeds and still yields messages. Only then
// does the silence of Initialize mean that it ignored a warning rather than had none to report. No
// error file is seeded here, so any write would show as a new file.
TEST_F(ShaderTest, WarningsAreNeitherWrittenNorShown) {
  for (const ShaderKind* kind : BothShaders) {
    SCOPED_TRACE(kind->name);
    WriteFile(kind->vsFile, VertexProgram(*kind, nullptr, true));
    std::string messages;
    ASSERT_TRUE(SUCCEEDED(CompileDirectly(*kind, true, &messages)));
    ASSERT_FALSE(messages.empty()) << "the variant draws no warning";

    EXPECT_TRUE(Initialize(*kind));
    EXPECT_FALSE(FileExists("shader-error.txt"));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(platformtest::CapturedTraces().empty());
#ifndef _WIN32
    // The programs, the layout and the buffers, and no blob besides.
    EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart + kind->objects);
#endif
    Shutdown(*kind);
  }
}

// A compile knows nothing of the input layout, so a program that reads TEXCOORD0 compiles cleanly.
// The mismatch appears when the layout is created against the program's input signature, which is
// why one trace is expected but neither a compile box nor an error file.
TEST_F(ShaderTest, AnInputTheLayoutLacksFailsOnlyAtTheLayout) {
  for (const ShaderKind* kind : BothShaders) {
    SCOPED_TRACE(kind->name);
    platformtest::CaptureTraces();
    platformtest::CaptureMessageBoxes();
    WriteFile(kind->vsFile, VertexProgram(*kind, "TEXCOORD0", false));
    std::string messages;
    ASSERT_TRUE(SUCCEEDED(CompileDirectly(*kind, true, &messages)));

    EXPECT_FALSE(Initialize(*kind));
    // The trace alone: the compile was fine.
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"trace"});
    // Only failure is asked of the result, not a particular code, as no direct call here supplies
    // one to compare with.
    const auto traces = platformtest::CapturedTraces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_TRUE(FAILED(traces[0].result));
    EXPECT_NE(traces[0].file.find(kind->sourceFile), std::string::npos) << traces[0].file;
    EXPECT_FALSE(FileExists("shader-error.txt"));
#ifndef _WIN32
    // The two programs were made; the layout and buffers were not.
    EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart + 2);
#endif
    Shutdown(*kind);
  }
}

// A directory that bears the error file's name makes opening it for writing fail. The compile box
// must then say so and carry the compiler's messages itself, since there is no file to look them
// up in.
TEST_F(ShaderTest, AnUnwritableErrorFileStillShowsTheMessages) {
  ASSERT_TRUE(std::filesystem::create_directory("shader-error.txt"));
  for (const ShaderKind* kind : BothShaders) {
    SCOPED_TRACE(kind->name);
    platformtest::CaptureTraces();
    platformtest::CaptureMessageBoxes();
    WriteFile(kind->vsFile, BrokenProgram(kind->vsEntry));
    std::string messages;
    CompileDirectly(*kind, true, &messages);
    ASSERT_FALSE(messages.empty());
    // Only the first line is searched for, without its line end, so the check doesn't depend on
    // how the box separates lines. If there is no line end, find gives npos and substr takes the
    // whole text.
    const std::string firstLine = messages.substr(0, messages.find('\n'));

    EXPECT_FALSE(Initialize(*kind));

    const auto boxes = platformtest::CapturedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // With traceFirst set, the trace box is number 0 and the compile box number 1; otherwise they
    // change places. The caption check further down uses the opposite index.
    const platformtest::CapturedMessageBox& box = boxes[kind->traceFirst ? 1 : 0];
    EXPECT_EQ(box.caption, Wide(kind->vsFile));
    const std::wstring lead = ErrorSentence + L"\n\"shader-error.txt\" could not be written.";
    EXPECT_EQ(box.text.substr(0, lead.size()), lead) << box.text;
    EXPECT_NE(box.text.find(Wide(firstLine)), std::wstring::npos) << box.text;
    EXPECT_EQ(boxes[kind->traceFirst ? 0 : 1].caption, L"Unexpected error");
    EXPECT_TRUE(std::filesystem::is_directory("shader-error.txt"));
    Shutdown(*kind);
  }
}

// Pixels in the middle of the fixture's triangle and in a corner outside
// it, and in the middle of the triangle moved 0.6 to the right.
const PixelRect Inside{30, 22, 34, 26};
const PixelRect Corner{0, 0, 4, 4};
// The target is 64 pixels wide for an x range of 2, so a move of 0.6 is 0.6 * 32 = 19.2 pixels:
// columns 30 to 34 become 49 to 53. The rows stay the same.
const PixelRect MovedInside{49, 22, 53, 26};

// Counts up row by row from first: Numbered(1) holds 1 to 16, with 7 at m[1][2] and 10 at m[2][1].
// No two elements are equal, so a transposed or misplaced element can't pass unnoticed.
D3DXMATRIX Numbered(float first) {
  D3DXMATRIX matrix;
  for (int row = 0; row < 4; row++) {
    for (int column = 0; column < 4; column++) {
      matrix.m[row][column] = first + static_cast<float>(row * 4 + column);
    }
  }
  return matrix;
}

D3DXMATRIX Identity() {
  D3DXMATRIX matrix;
  D3DXMatrixIdentity(&matrix);
  return matrix;
}

// Compares bits, not values, so 0 and -0 count as different. That suits its use, which is to show
// that Render left the caller's matrices untouched.
bool Equal(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// The bound constant buffer of a vertex-stage slot, copied out through a
// staging buffer; its description in *desc.
std::vector<float> ReadVertexConstants(ID3D11Device* device, ID3D11DeviceContext* context,
                                       UINT slot, D3D11_BUFFER_DESC* desc) {
  // The getter returns a counted reference that has to be released, hence the wrapper around the
  // raw pointer. An empty slot comes back as null; that records a failure and returns no floats,
  // so a caller's check of the size fails too.
  ID3D11Buffer* bound = nullptr;
  context->VSGetConstantBuffers(slot, 1, &bound);
  ComRef<ID3D11Buffer> buffer(bound);
  if (!buffer) {
    ADD_FAILURE() << "nothing bound at b" << slot;
    return {};
  }
  buffer->GetDesc(desc);
  const std::vector<unsigned char> bytes = ReadBufferBytes(device, context, buffer.Get());
  std::vector<float> floats(bytes.size() / sizeof(float));
  std::memcpy(floats.data(), bytes.data(), floats.size() * sizeof(float));
  return floats;
}

// Dynamic usage with CPU write access is what lets a buffer be mapped and refilled for each
// Render. Direct3D 11 wants constant buffer sizes in multiples of 16 bytes, so size is the rounded
// figure, not the sum of the fields.
void ExpectConstantBufferDesc(const D3D11_BUFFER_DESC& desc, UINT size) {
  EXPECT_EQ(desc.ByteWidth, size);
  EXPECT_EQ(desc.Usage, D3D11_USAGE_DYNAMIC);
  EXPECT_EQ(desc.BindFlags, static_cast<UINT>(D3D11_BIND_CONSTANT_BUFFER));
  EXPECT_EQ(desc.CPUAccessFlags, static_cast<UINT>(D3D11_CPU_ACCESS_WRITE));
  EXPECT_EQ(desc.MiscFlags, 0u);
}

// Filled by position throughout the tests, so the order of the fields matters: the second colour
// stands before the first. Eight vectors and the power make 25 floats, in the order in which the
// buffer is expected to hold them.
struct LightMaterial {
  D3DXVECTOR3 lightPosition, lightSecondColor, lightFirstColor, cameraPosition, Ke, Ka, Kd, Ks;
  float specularPower;
};

// Spreads the record over Render's parameters. An indexCount of 0 still fills and binds the
// constant buffers, which the buffer tests use to inspect them without drawing.
bool RenderLit(LightShaderClass& shader, ID3D11DeviceContext* context, int indexCount,
               const D3DXMATRIX& world, const D3DXMATRIX& view, const D3DXMATRIX& projection,
               const LightMaterial& values) {
  return shader.Render(context, indexCount, world, view, projection, values.lightPosition,
                       values.lightSecondColor, values.lightFirstColor, values.cameraPosition,
                       values.Ke, values.Ka, values.Kd, values.Ks, values.specularPower);
}

// The scene's light at its start place, the start camera and the fixed
// material.
const LightMaterial SceneValues = {
    {5, 3, -1}, {1, 1, 1}, {1, 1, 1}, {8, 3, -20}, {1, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 5};

// The 25 floats take 100 bytes, rounded up to 112, so 28 floats are read back and the last three,
// which are padding, are not compared. The vectors lie without gaps: lightSecondColor begins at
// float 3 and Ke at float 12.
TEST_F(ShaderDrawTest, TheLightMaterialBufferHoldsTheRecord) {
  ASSERT_TRUE(Initialize(LightShader));
  ASSERT_NO_FATAL_FAILURE(BindTriangle(LightShader));
  struct Case {
    const char* what;
    LightMaterial values;
    std::vector<float> floats;
  };
  const Case cases[] = {
      {"the scene's values", SceneValues, {5, 3, -1, 1, 1, 1, 1, 1, 1, 8, 3, -20, 1,
                                           0, 0, 1,  1, 1, 1, 1, 1, 1, 1, 1, 5}},
      // Every field different, so that a swapped or shifted one shows.
      {"distinct values",
       {{1, 2, 3},
        {4, 5, 6},
        {7, 8, 9},
        {10, 11, 12},
        {13, 14, 15},
        {16, 17, 18},
        {19, 20, 21},
        {22, 23, 24},
        25},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(
        RenderLit(lightShader, context.Get(), 0, Identity(), Identity(), Identity(), c.values));
    D3D11_BUFFER_DESC desc;
    const std::vector<float> floats = ReadVertexConstants(device.Get(), context.Get(), 1, &desc);
    ExpectConstantBufferDesc(desc, 112);
    ASSERT_EQ(floats.size(), 28u);
    EXPECT_EQ(std::vector<float>(floats.begin(), floats.begin() + 25), c.floats);
  }
}

// HLSL stores matrices by columns unless told otherwise, while D3DXMATRIX stores rows, so the
// buffer has to hold transposes. The three matrices follow one another at 16 floats each, 192
// bytes in all.
TEST_F(ShaderDrawTest, TheMatrixBufferHoldsTheMatricesTransposed) {
  D3DXMATRIX translation = Identity();
  translation._41 = 2.0f;
  translation._42 = -3.0f;
  translation._43 = 4.0f;
  struct Case {
    const char* what;
    D3DXMATRIX world, view, projection;
  };
  const Case cases[] = {
      {"identities", Identity(), Identity(), Identity()},
      {"a translating view", Numbered(1), translation, Numbered(17)},
  };
  for (const ShaderKind* kind : BothShaders) {
    ASSERT_TRUE(Initialize(*kind));
    ASSERT_NO_FATAL_FAILURE(BindTriangle(*kind));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind->name) + ": " + c.what);
      // Render gets copies, so that a transpose made in place would show up against the untouched
      // matrices of the case.
      D3DXMATRIX world = c.world, view = c.view, projection = c.projection;
      if (kind == &LightShader) {
        ASSERT_TRUE(RenderLit(lightShader, context.Get(), 0, world, view, projection, SceneValues));
      } else {
        ASSERT_TRUE(colorShader.Render(context.Get(), 0, world, view, projection));
      }
      EXPECT_TRUE(Equal(world, c.world) && Equal(view, c.view) && Equal(projection, c.projection))
          << "the caller's matrices changed";

      D3D11_BUFFER_DESC desc;
      const std::vector<float> floats = ReadVertexConstants(device.Get(), context.Get(), 0, &desc);
      ExpectConstantBufferDesc(desc, 192);
      ASSERT_EQ(floats.size(), 48u);
      const D3DXMATRIX* blocks[] = {&c.world, &c.view, &c.projection};
      for (int block = 0; block < 3; block++) {
        for (int i = 0; i < 16; i++) {
          // Row after row of the transpose: the matrix column after column.
          EXPECT_EQ(floats[block * 16 + i], blocks[block]->m[i % 4][i / 4])
              << "block " << block << ", float " << i;
        }
      }
      // Literal positions back up the index formula above. The view starts at float 16, and its
      // _41, which is m[3][0], belongs at i = 3, because 3 % 4 = 3 and 3 / 4 = 0.
      if (&c == &cases[1]) {
        EXPECT_EQ(floats[16 + 3], 2.0f);
        EXPECT_EQ(floats[16 + 7], -3.0f);
        EXPECT_EQ(floats[16 + 11], 4.0f);
      }
    }
    Shutdown(*kind);
  }
}

// State is cleared after Initialize, so the layout, programs and constants found afterwards were
// bound by Render and not left from an earlier pass. The target, viewport and vertices are lost as
// well and must be bound again before the call.
TEST_F(ShaderDrawTest, RenderingNoIndicesStillBindsEverything) {
  for (const ShaderKind* kind : BothShaders) {
    SCOPED_TRACE(kind->name);
    ASSERT_TRUE(Initialize(*kind));
    // Nothing bound but the target and the caller's vertices.
    context->ClearState();
    ID3D11RenderTargetView* views[] = {targetView.Get()};
    context->OMSetRenderTargets(1, views, nullptr);
    D3D11_VIEWPORT viewport = {0, 0, static_cast<float>(Width), static_cast<float>(Height), 0, 1};
    context->RSSetViewports(1, &viewport);
    ASSERT_NO_FATAL_FAILURE(BindTriangle(*kind));
    Clear();
    if (kind == &LightShader) {
      EXPECT_TRUE(RenderLit(lightShader, context.Get(), 0, Identity(), Identity(), Identity(),
                            SceneValues));
    } else {
      EXPECT_TRUE(colorShader.Render(context.Get(), 0, Identity(), Identity(), Identity()));
    }
    ComRef<ID3D11InputLayout> layout;
    context->IAGetInputLayout(layout.Put());
    EXPECT_TRUE(layout);
    ComRef<ID3D11VertexShader> vertexShader;
    context->VSGetShader(vertexShader.Put(), nullptr, nullptr);
    EXPECT_TRUE(vertexShader);
    ComRef<ID3D11PixelShader> pixelShader;
    context->PSGetShader(pixelShader.Put(), nullptr, nullptr);
    EXPECT_TRUE(pixelShader);

    ID3D11Buffer* vertexBuffers[2] = {};
    context->VSGetConstantBuffers(0, 2, vertexBuffers);
    ComRef<ID3D11Buffer> matrices(vertexBuffers[0]);
    ComRef<ID3D11Buffer> lightMaterial(vertexBuffers[1]);
    EXPECT_TRUE(matrices);
    // Slot b1 must be filled for the light shader and empty for the colour shader, which has no
    // material.
    EXPECT_EQ(static_cast<bool>(lightMaterial), kind == &LightShader);
    // The pixel programs read no constants.
    ID3D11Buffer* pixelBuffers[2] = {};
    context->PSGetConstantBuffers(0, 2, pixelBuffers);
    ComRef<ID3D11Buffer> pixelMatrices(pixelBuffers[0]);
    ComRef<ID3D11Buffer> pixelLightMaterial(pixelBuffers[1]);
    EXPECT_FALSE(pixelMatrices);
    EXPECT_FALSE(pixelLightMaterial);
    // No indices means no pixels, so the place where the triangle would appear still has the clear
    // colour.
    CheckRect(__FILE__, __LINE__, ReadBack(), Inside, ClearColor, 1);
    Shutdown(*kind);
  }
}

// Three floats of position and four of colour, 12 + 16 = 28 bytes. The size is passed as the
// vertex stride, so padding between or after the members would shift what the layout reads.
struct ColoredVertex {
  float position[3];
  float color[4];
};
static_assert(sizeof(ColoredVertex) == 28, "position and colour");

// The offset sits in the fourth row because positions are row vectors multiplied from the left, as
// in mul(position, worldMatrix).
D3DXMATRIX MovedRight() {
  D3DXMATRIX matrix = Identity();
  matrix._41 = 0.6f;
  return matrix;
}

// Each case after the first leaves one lighting term, with the other material colours black, so
// the expected pixel shows that term alone. In the first, emissive red plus full white ambient
// already reaches 1 in every channel. The material is bound to the vertex stage only, so lighting
// is worked out at the three corners and interpolated. That is why an exponent of 4000 gives black
// in the middle: at the top corner the highlight is about 0.01, at the lower ones far less.
TEST_F(ShaderDrawTest, TheLightShaderLightsWhatItDraws) {
  ASSERT_TRUE(Initialize(LightShader));
  ASSERT_NO_FATAL_FAILURE(BindTriangle(LightShader));

  const D3DXVECTOR3 none(0, 0, 0), white(1, 1, 1), red(1, 0, 0), green(0, 1, 0), blue(0, 0, 1);
  // The triangle lies at z = 0.5 and faces -z, so a light at z = -10 shines on its front and one
  // at z = 10 is behind it.
  const D3DXVECTOR3 inFront(0, 0, -10), behind(0, 0, 10);
  struct Case {
    const char* what;
    LightMaterial values;
    Color expected;
  };
  // Light and eye straight in front give diffuse and specular factors of
  // nearly 1; the tolerance allows for the rest.
  const Case cases[] = {
      {"the scene's light and material", SceneValues, {1, 1, 1, 1}},
      {"emissive alone", {inFront, white, white, inFront, red, none, none, none, 5}, {1, 0, 0, 1}},
      {"ambient, from the second colour",
       {inFront, white, none, inFront, none, green, none, none, 5},
       {0, 1, 0, 1}},
      {"ambient ignores the first colour",
       {inFront, none, white, inFront, none, green, none, none, 5},
       {0, 0, 0, 1}},
      {"diffuse, from the first colour",
       {inFront, none, white, behind, none, none, blue, none, 5},
       {0, 0, 1, 1}},
      {"diffuse ignores the second colour",
       {inFront, white, none, behind, none, none, blue, none, 5},
       {0, 0, 0, 1}},
      {"no diffuse from behind",
       {behind, none, white, inFront, none, none, blue, none, 5},
       {0, 0, 0, 1}},
      {"specular, from the first colour",
       {inFront, none, red, inFront, none, none, none, white, 5},
       {1, 0, 0, 1}},
      {"no specular from behind",
       {behind, none, red, inFront, none, none, none, white, 5},
       {0, 0, 0, 1}},
      {"a steep exponent narrows the highlight",
       {inFront, none, red, inFront, none, none, none, white, 4000},
       {0, 0, 0, 1}},
      // The light just behind the triangle's plane, off to the side: the
      // halfway vector still faces the eye, but the light does not reach.
      {"no specular from a light at a grazing angle behind",
       {{10, 0, 0.6f}, none, red, inFront, none, none, none, white, 1},
       {0, 0, 0, 1}},
      // The eye 45 degrees off to the side: the halfway vector is 22.5
      // degrees off the normal, and cos(22.5)^8 is about 0.53 (the reflected
      // eye direction would give cos(45)^8, about 0.06).
      {"the highlight follows the halfway vector",
       {inFront, none, red, {10, 0, -9.5f}, none, none, none, white, 8},
       {0.527f, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Wipes the previous case's triangle; otherwise a draw that produced nothing could pass on old
    // pixels.
    Clear();
    ASSERT_TRUE(
        RenderLit(lightShader, context.Get(), 3, Identity(), Identity(), Identity(), c.values));
    const Image image = ReadBack();
    CheckRect(__FILE__, __LINE__, image, Inside, c.expected, 4);
    CheckRect(__FILE__, __LINE__, image, Corner, ClearColor, 1);
  }

  // The world matrix places the triangle.
  Clear();
  ASSERT_TRUE(
      RenderLit(lightShader, context.Get(), 3, MovedRight(), Identity(), Identity(), SceneValues));
  const Image image = ReadBack();
  CheckRect(__FILE__, __LINE__, image, MovedInside, {1, 1, 1, 1}, 4);
  CheckRect(__FILE__, __LINE__, image, Inside, ClearColor, 1);
}

// All three corners share one colour, so interpolation gives the same value at every covered pixel
// and a tolerance of 1 is enough. The first draw relies on the target having been cleared during
// set-up.
TEST_F(ShaderDrawTest, TheColorShaderDrawsTheVertexColours) {
  ASSERT_TRUE(Initialize(ColorShader));
  // An alpha of its own, since the layout must read all four components:
  // one read as three floats would come out as 1.
  const ColoredVertex triangle[] = {
      {{-0.5f, -0.5f, 0.5f}, {1.0f, 0.5f, 0.25f, 0.75f}},
      {{0.0f, 0.5f, 0.5f}, {1.0f, 0.5f, 0.25f, 0.75f}},
      {{0.5f, -0.5f, 0.5f}, {1.0f, 0.5f, 0.25f, 0.75f}},
  };
  ASSERT_NO_FATAL_FAILURE(BindVertices(triangle, sizeof(ColoredVertex), 3));

  ASSERT_TRUE(colorShader.Render(context.Get(), 3, Identity(), Identity(), Identity()));
  Image image = ReadBack();
  CheckRect(__FILE__, __LINE__, image, Inside, {1.0f, 0.5f, 0.25f, 0.75f}, 1);
  CheckRect(__FILE__, __LINE__, image, Corner, ClearColor, 1);

  Clear();
  ASSERT_TRUE(colorShader.Render(context.Get(), 3, MovedRight(), Identity(), Identity()));
  image = ReadBack();
  CheckRect(__FILE__, __LINE__, image, MovedInside, {1.0f, 0.5f, 0.25f, 0.75f}, 1);
  CheckRect(__FILE__, __LINE__, image, Inside, ClearColor, 1);
}

D3DXMATRIX MovedRightBy(float x) {
  D3DXMATRIX matrix = Identity();
  matrix._41 = x;
  return matrix;
}

// Scales x about the centre of the screen, so it also halves any offset applied before it: a move
// of 1.2 followed by this ends at 0.6. Without that effect the order of the two would not show.
D3DXMATRIX HalfWidth() {
  D3DXMATRIX matrix = Identity();
  matrix._11 = 0.5f;
  return matrix;
}

// World, then view, then projection. A halving of x and a move to the right
// land the triangle on MovedInside only in that order; swapped, it lands
// 0.3 to the left of it or off its right edge.
TEST_F(ShaderDrawTest, BothShadersApplyTheWorldThenTheViewThenTheProjection) {
  // Both cases put the narrowed triangle's centre at x = 0.6. With the order swapped, the first
  // would give 0.6 * 0.5 = 0.3, about column 42, and the second 1.2, beyond the right edge at 1.
  struct Case {
    const char* what;
    D3DXMATRIX world, view, projection;
  };
  const Case cases[] = {
      {"the view after the world", HalfWidth(), MovedRightBy(0.6f), Identity()},
      {"the projection after the view", Identity(), MovedRightBy(1.2f), HalfWidth()},
  };
  for (const ShaderKind* kind : BothShaders) {
    ASSERT_TRUE(Initialize(*kind));
    ASSERT_NO_FATAL_FAILURE(BindTriangle(*kind));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind->name) + ": " + c.what);
      Clear();
      if (kind == &LightShader) {
        ASSERT_TRUE(
            RenderLit(lightShader, context.Get(), 3, c.world, c.view, c.projection, SceneValues));
      } else {
        ASSERT_TRUE(colorShader.Render(context.Get(), 3, c.world, c.view, c.projection));
      }
      const Image image = ReadBack();
      // One expected colour serves both kinds: the colour shader's vertices are white, and the
      // scene's material lights the other triangle to full white.
      CheckRect(__FILE__, __LINE__, image, MovedInside, {1, 1, 1, 1}, 4);
      CheckRect(__FILE__, __LINE__, image, Inside, ClearColor, 1);
    }
    Shutdown(*kind);
  }
}

}  // namespace
