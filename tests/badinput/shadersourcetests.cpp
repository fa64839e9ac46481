// Shader sources no author meant to write, in place of each of the viewer's
// four: what the shader classes and the scene make of them, on both builds.
// Each ends in the compile reports, a clear error or a working shader, with
// "shader-error.txt" holding the compiler's messages or left alone, and
// nothing left alive after the shutdown.

#include <d3dx10math.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>
#ifndef _WIN32
#include <platformtest/faultseam.h>
#endif

#include "hresult.h"
#include "reliabilityreport.h"
#include "scenefixture.h"
#include "shaderfixture.h"

namespace {

const std::wstring ErrorSentence = L"Error compiling shader.  Check shader-error.txt for message.";
const std::string EarlierErrors = "the messages of an earlier failure\n";

// One of the four sources, as the class compiles it.
struct SourceFile {
  const ShaderKind* kind;
  bool vertex;

  std::string Name() const { return vertex ? kind->vsFile : kind->psFile; }
  std::string Entry() const { return vertex ? kind->vsEntry : kind->psEntry; }
};

std::vector<SourceFile> FourSources() {
  std::vector<SourceFile> sources;
  for (const ShaderKind* kind : BothShaders) {
    sources.push_back({kind, true});
    sources.push_back({kind, false});
  }
  return sources;
}

// The same bytes on every run: every byte value, zeros and high bytes among
// them, in no order a compiler could read.
std::string Garbage() {
  std::string bytes;
  unsigned int state = 20261222u;
  for (int i = 0; i < 4096; i++) {
    state = state * 1103515245u + 12345u;
    bytes += static_cast<char>(state >> 24);
  }
  return bytes;
}

// The working program followed by a comment that takes it past 10 MiB.
std::string TenMebibytes(const std::string& program) {
  const size_t size = 10u * 1024u * 1024u;
  std::string source = program + "\n// ";
  source.append(size - source.size() - 1, 'x');
  source += '\n';
  return source;
}

// The working program followed by 10 MiB of statements outside any
// function, which no HLSL compiler takes.
std::string TenMebibytesBroken(const std::string& program) {
  const size_t size = 10u * 1024u * 1024u;
  std::string source = program + "\n";
  const std::string statement = "x = y;\n";
  while (source.size() + statement.size() <= size) {
    source += statement;
  }
  return source;
}

// The working program with a zero byte inside its code, before the entry
// point's body.
std::string WithZeroByte(const std::string& program) {
  std::string source = program;
  source.insert(source.find('{'), std::string(1, '\0'));
  return source;
}

// The working program as UTF-16 text with its byte-order mark, as an editor
// saves "Unicode".
std::string Utf16(const std::string& program) {
  std::string source = "\xFF\xFE";
  for (char c : program) {
    source += c;
    source += '\0';
  }
  return source;
}

std::string WithoutEntryPoint(const std::string& program, const std::string& entry) {
  std::string source = program;
  source.replace(source.find(entry), entry.size(), entry + "Elsewhere");
  return source;
}

enum class Outcome {
  Compiles,        // the shader comes up
  Unreadable,      // no message text: "Missing Shader File"
  DoesNotCompile,  // message text: "shader-error.txt" and its box
  // Compilers differ: glslang refuses a zero byte, Wine's compiler reads
  // past it. Either way the class must follow what the compiler said.
  AsCompiled,
};

struct BadSource {
  const char* what;
  Outcome outcome;
  bool directory;  // a folder of the source's name instead of a file
};

const BadSource BadSources[] = {
    {"empty", Outcome::DoesNotCompile, false},
    {"binary garbage", Outcome::DoesNotCompile, false},
    {"10 MiB", Outcome::Compiles, false},
    {"10 MiB that does not compile", Outcome::DoesNotCompile, false},
    {"a folder", Outcome::Unreadable, true},
    {"a zero byte in the code", Outcome::AsCompiled, false},
    {"UTF-16", Outcome::DoesNotCompile, false},
    {"no entry point", Outcome::DoesNotCompile, false},
};

std::string BytesOf(const BadSource& bad, const std::string& program, const std::string& entry) {
  const std::string what = bad.what;
  if (what == "binary garbage") {
    return Garbage();
  }
  if (what == "10 MiB") {
    return TenMebibytes(program);
  }
  if (what == "10 MiB that does not compile") {
    return TenMebibytesBroken(program);
  }
  if (what == "a zero byte in the code") {
    return WithZeroByte(program);
  }
  if (what == "UTF-16") {
    return Utf16(program);
  }
  if (what == "no entry point") {
    return WithoutEntryPoint(program, entry);
  }
  return "";
}

TEST_F(ShaderTest, EachBadSourceEndsInItsReportOrAWorkingShader) {
  for (const SourceFile& source : FourSources()) {
    const ShaderKind& kind = *source.kind;
    const std::string name = source.Name();
    const std::string program = ReadFile(name);
    for (const BadSource& bad : BadSources) {
      SCOPED_TRACE(name + ", " + bad.what);
      ReportCount("bad-inputs", 1);
      RemoveFile(name);
      if (bad.directory) {
        ASSERT_TRUE(std::filesystem::create_directory(name));
      } else {
        WriteFile(name, BytesOf(bad, program, source.Entry()));
      }
      WriteFile("shader-error.txt", EarlierErrors);
      std::string messages;
      const HRESULT compiled = CompileDirectly(kind, source.vertex, &messages);
      platformtest::CaptureTraces();
      platformtest::CaptureMessageBoxes();

      const bool ready = Initialize(kind);

      const auto traces = platformtest::CapturedTraces();
      Outcome outcome = bad.outcome;
      if (outcome == Outcome::AsCompiled) {
        outcome = SUCCEEDED(compiled) ? Outcome::Compiles : Outcome::DoesNotCompile;
      }
      switch (outcome) {
        case Outcome::Compiles:
          EXPECT_TRUE(SUCCEEDED(compiled)) << HrText(compiled);
          EXPECT_TRUE(ready);
          EXPECT_TRUE(Boxes().empty());
          EXPECT_TRUE(traces.empty());
          EXPECT_EQ(ReadFile("shader-error.txt"), EarlierErrors);
          break;
        case Outcome::Unreadable:
          EXPECT_TRUE(FAILED(compiled)) << HrText(compiled);
          EXPECT_TRUE(messages.empty()) << messages;
          EXPECT_FALSE(ready);
          EXPECT_EQ(Boxes(), InClassOrder(kind, L"Missing Shader File: " + Wide(name)));
          EXPECT_EQ(ReadFile("shader-error.txt"), EarlierErrors);
          break;
        case Outcome::DoesNotCompile:
          EXPECT_TRUE(FAILED(compiled)) << HrText(compiled);
          EXPECT_FALSE(messages.empty());
          EXPECT_FALSE(ready);
          EXPECT_EQ(Boxes(), InClassOrder(kind, Wide(name) + L": " + ErrorSentence));
          EXPECT_EQ(ReadFile("shader-error.txt"), AsTextFile(messages));
          break;
        case Outcome::AsCompiled:
          break;
      }
      if (outcome != Outcome::Compiles) {
        ASSERT_EQ(traces.size(), 1u);
        EXPECT_EQ(traces[0].result, compiled) << HrText(traces[0].result);
      }

      Shutdown(kind);
#ifndef _WIN32
      EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart) << "left by the shader";
#endif
      if (bad.directory) {
        ASSERT_TRUE(std::filesystem::remove(name));
      } else {
        RemoveFile(name);
      }
      WriteFile(name, program);
    }
  }
}

// The working vertex program asking for one more input, a texture
// coordinate, that neither class's layout supplies.
std::string WithInputTheLayoutLacks(const std::string& program) {
  std::string source = program;
  const std::string inputs = "struct VertexInput\n{\n";
  source.insert(source.find(inputs) + inputs.size(), "    float4 extra : TEXCOORD0;\n");
  const std::string end = "    return output;";
  source.insert(source.find(end), "    output.color += input.extra;\n");
  return source;
}

// The compile is fine, so no compile report: the layout's trace, then the
// scene names the shader. The next build with the source restored comes up.
TEST_F(SceneTest, AVertexInputTheLayoutLacksFailsTheShadersStep) {
  struct Case {
    const char* file;
    std::vector<std::wstring> boxes;
  };
  const Case cases[] = {
      {"color.vs", {L"trace", ErrorBox(L"Could not initialize the color shader object.")}},
      {"light.vs", {L"trace", ErrorBox(L"Could not initialize the light shader object.")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ReportCount("bad-inputs", 1);
    std::string program;
    {
      std::ifstream in(c.file, std::ios::binary);
      program.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(program.empty());
    {
      std::ofstream out(c.file, std::ios::binary | std::ios::trunc);
      out << WithInputTheLayoutLacks(program);
    }
    ClearCaptures();
    EXPECT_FALSE(Initialize());
    EXPECT_EQ(Boxes(), c.boxes);
    const auto traces = platformtest::CapturedTraces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_TRUE(FAILED(traces[0].result));
    EXPECT_FALSE(std::filesystem::exists("shader-error.txt"));

    RestoreSource(c.file);
    ClearCaptures();
    EXPECT_TRUE(Initialize());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(graphics.Frame());
    graphics.Shutdown();
  }
}

// A pixel program that adds a constant buffer's colour to what it writes.
std::string TintingPixelProgram(const ShaderKind& kind, int slot) {
  return "cbuffer Tint : register(b" + std::to_string(slot) +
         ")\n"
         "{\n"
         "    float4 tint;\n"
         "};\n"
         "struct PixelInput\n"
         "{\n"
         "    float4 position : SV_POSITION;\n"
         "    float4 color : COLOR;\n"
         "};\n"
         "float4 " +
         kind.psEntry +
         "(PixelInput input) : SV_TARGET\n"
         "{\n"
         "    return saturate(input.color) + tint;\n"
         "}\n";
}

struct ColoredVertex {
  float position[3];
  float color[4];
};

// A pixel program that needs a constant buffer the classes never bind to
// the pixel stage still makes a shader: nothing at creation can tell, and
// Direct3D reads an unbound buffer as zeros. So it draws as if the tint
// were zero, also where the vertex stage has its own buffers (b0, b1),
// which are that stage's and not the pixel stage's; a tint the caller binds
// shows.
class PixelConstantsTest : public ShaderDrawTest {
protected:
  // Draws the fixture's triangle in a colour of its own, lit or coloured,
  // and reads the colour in its middle.
  Rgba8 DrawMiddle(const ShaderKind& kind) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    Clear();
    if (&kind == &LightShader) {
      BindTriangle(kind);
      const D3DXVECTOR3 none(0, 0, 0), ambient(0.25f, 0.5f, 0.75f), ahead(0, 0, -10);
      EXPECT_TRUE(lightShader.Render(context.Get(), 3, identity, identity, identity, ahead, ambient,
                                     none, ahead, none, D3DXVECTOR3(1, 1, 1), none, none, 5.0f));
    } else {
      const ColoredVertex triangle[] = {
          {{-0.5f, -0.5f, 0.5f}, {0.25f, 0.5f, 0.75f, 1.0f}},
          {{0.0f, 0.5f, 0.5f}, {0.25f, 0.5f, 0.75f, 1.0f}},
          {{0.5f, -0.5f, 0.5f}, {0.25f, 0.5f, 0.75f, 1.0f}},
      };
      BindVertices(triangle, sizeof(ColoredVertex), 3);
      EXPECT_TRUE(colorShader.Render(context.Get(), 3, identity, identity, identity));
    }
    return ReadBack().At(Width / 2, Height / 2);
  }

  void MakeTint(float red, ComRef<ID3D11Buffer>& buffer) {
    const float tint[4] = {red, 0, 0, 0};
    D3D11_BUFFER_DESC desc = {};
    desc.ByteWidth = sizeof(tint);
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    D3D11_SUBRESOURCE_DATA data = {};
    data.pSysMem = tint;
    ASSERT_TRUE(Succeeded(device->CreateBuffer(&desc, &data, buffer.Put())));
  }
};

TEST_F(PixelConstantsTest, APixelProgramNeedingConstantsDrawsWithZeros) {
  for (const ShaderKind* kind : BothShaders) {
    // The class's own pixel program gives the colour to expect.
    ASSERT_TRUE(Initialize(*kind));
    const Rgba8 expected = DrawMiddle(*kind);
    Shutdown(*kind);
    ASSERT_LT(expected.r, 128) << "no room to see a tint";

    for (int slot : {0, 1, 2}) {
      SCOPED_TRACE(std::string(kind->name) + ", b" + std::to_string(slot));
      ReportCount("bad-inputs", 1);
      WriteFile(kind->psFile, TintingPixelProgram(*kind, slot));
      WriteFile("shader-error.txt", EarlierErrors);
      platformtest::CaptureTraces();
      platformtest::CaptureMessageBoxes();
      ASSERT_TRUE(Initialize(*kind));
      EXPECT_TRUE(Boxes().empty());
      EXPECT_TRUE(platformtest::CapturedTraces().empty());
      EXPECT_EQ(ReadFile("shader-error.txt"), EarlierErrors);

      Rgba8 drawn = DrawMiddle(*kind);
      EXPECT_EQ(drawn.r, expected.r);
      EXPECT_EQ(drawn.g, expected.g);
      EXPECT_EQ(drawn.b, expected.b);

      // The program does read the slot: a tint bound there shows.
      ComRef<ID3D11Buffer> tint;
      ASSERT_NO_FATAL_FAILURE(MakeTint(0.5f, tint));
      ID3D11Buffer* buffers[] = {tint.Get()};
      context->PSSetConstantBuffers(static_cast<UINT>(slot), 1, buffers);
      drawn = DrawMiddle(*kind);
      EXPECT_NEAR(drawn.r, expected.r + 128, 2);
      EXPECT_EQ(drawn.g, expected.g);
      buffers[0] = nullptr;
      context->PSSetConstantBuffers(static_cast<UINT>(slot), 1, buffers);
      Shutdown(*kind);
    }
  }
}

}  // namespace
