// Mutated sources in place of the viewer's own, through its shader classes
// on both builds (an eighth as many cases as the compile call's fuzz, from
// the same ENGINE_FUZZ_CASES and ENGINE_FUZZ_SEED), and the sources that
// crashed a compiler library: each ends in a working shader, in the
// report of a failed compile with "shader-error.txt" holding its messages,
// or in the trace of a later step; nothing stays alive after Shutdown.

#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>
#ifndef _WIN32
#include <platformtest/compilerseam.h>
#include <platformtest/faultseam.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "fuzzsources.h"
#include "hresult.h"
#include "reliabilityreport.h"
#include "shaderfixture.h"
#include "sourcemutator.h"

namespace {

const std::wstring ErrorSentence = L"Error compiling shader.  Check shader-error.txt for message.";
const std::string EarlierErrors = "the messages of an earlier failure\n";

struct ClassSource {
  const ShaderKind* kind;
  bool vertex;
  std::string Name() const { return vertex ? kind->vsFile : kind->psFile; }
};

const std::vector<ClassSource>& FourSources() {
  static const std::vector<ClassSource> sources = {
      {&LightShader, true}, {&LightShader, false}, {&ColorShader, true}, {&ColorShader, false}};
  return sources;
}

class ShaderFuzzTest : public ShaderTest {
protected:
  void TearDown() override {
    ShaderTest::TearDown();
    std::printf("shader fuzz: %ld compiled, %ld failed, %ld crashed the compiler\n", compiled,
                failed, crashed);
    ReportCount("fuzz-compiled", compiled);
    ReportCount("fuzz-failed", failed);
    ReportCount("fuzz-compiler-crashes", crashed);
  }

  // Puts bytes in place of the source, initialises its class, checks what
  // the user was told, and shuts the class down.
  void InitializeCase(const ClassSource& source, const std::string& bytes) {
    const ShaderKind& kind = *source.kind;
    const std::string name = source.Name();
    WriteFile(name, bytes);
    WriteFile("shader-error.txt", EarlierErrors);
#ifndef _WIN32
    const long stopsBefore = platformtest::CompilerStops();
#endif
    std::string messages;
    const HRESULT compiled = CompileDirectly(kind, source.vertex, &messages);
#ifndef _WIN32
    crashed += platformtest::CompilerStops() - stopsBefore;
#endif
    platformtest::CaptureTraces();
    platformtest::CaptureMessageBoxes();

    const bool ready = Initialize(kind);

    if (SUCCEEDED(compiled)) {
      this->compiled++;
      // A program that compiles may still not fit the class's layout; a
      // failure then is a later step's, traced alone.
      if (!ready) {
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"trace"});
      } else {
        EXPECT_TRUE(Boxes().empty());
      }
      EXPECT_EQ(ReadFile("shader-error.txt"), EarlierErrors);
    } else {
      failed++;
      EXPECT_FALSE(ready);
      EXPECT_FALSE(messages.empty()) << HrText(compiled);
      EXPECT_EQ(Boxes(), InClassOrder(kind, Wide(name) + L": " + ErrorSentence));
      EXPECT_EQ(ReadFile("shader-error.txt"), AsTextFile(messages));
    }
    Shutdown(kind);
#ifndef _WIN32
    EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart);
#endif
  }

  long compiled = 0;
  long failed = 0;
  long crashed = 0;
};

TEST_F(ShaderFuzzTest, EveryMutatedSourceGivesAShaderOrItsReport) {
  const std::uint32_t cases = FuzzCases(300) / 8;
  const std::uint32_t seed = FuzzSeed() + 1;
  SourceMutator mutator(seed);
  std::vector<std::string> originals;
  for (const ClassSource& source : FourSources()) {
    originals.push_back(ReadFile(source.Name()));
  }
  for (std::uint32_t i = 0; i < cases; i++) {
    const size_t which = i % FourSources().size();
    const std::string bytes = mutator.Mutate(originals[which]);
    SCOPED_TRACE(testing::Message() << "case " << i << " of seed " << seed << ", "
                                    << FourSources()[which].Name() << ":\n"
                                    << bytes);
    ASSERT_NO_FATAL_FAILURE(InitializeCase(FourSources()[which], bytes));
    WriteFile(FourSources()[which].Name(), originals[which]);
  }
}

TEST_F(ShaderFuzzTest, SourcesThatCrashedACompilerGiveTheReportOfAFailedCompile) {
  const std::vector<CrashFixture> fixtures = CrashFixtures();
  ASSERT_FALSE(fixtures.empty()) << "no fixtures beside the executable";
  for (const CrashFixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.path);
    for (const ClassSource& source : FourSources()) {
      if (source.Name() != fixture.source->name) {
        continue;
      }
      const long failedBefore = failed;
      const std::string original = ReadFile(source.Name());
      ASSERT_NO_FATAL_FAILURE(InitializeCase(source, ReadBytes(fixture.path)));
      EXPECT_EQ(failed, failedBefore + 1);
      WriteFile(source.Name(), original);
      // The class comes up again from its good source.
      EXPECT_TRUE(Initialize(*source.kind));
      Shutdown(*source.kind);
    }
  }
}

}  // namespace
