// Mutated copies of the viewer's four shader sources, and sources known to
// crash a compiler library, through the compile call on both builds: each
// must end in a program or in a failed compile with messages, and leave no
// blob alive. On Linux a compile the compiler did not survive counts as
// failed and is counted apart.
//
// ENGINE_FUZZ_CASES (default 300) and ENGINE_FUZZ_SEED choose the run.

#include <windows.h>
#include <d3dcommon.h>
#include <d3dx11async.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifndef _WIN32
#include <platformtest/compilerseam.h>
#include <platformtest/faultseam.h>
#endif

#include "fuzzsources.h"
#include "reliabilityreport.h"
#include "sourcedirectory.h"
#include "sourcemutator.h"

namespace {

// CompileCase counts each outcome as compiled or failed. The crashed count stays 0 until TearDown
// takes it from the compiler's stop counter, and on Windows it stays 0 for good.
struct Tally {
  long compiled = 0;
  long failed = 0;
  long crashed = 0;
};

class CompileFuzzTest : public ::testing::Test {
protected:
  void SetUp() override {
#ifndef _WIN32
    // Both counters are read before the test's first compile, and TearDown judges only the
    // difference, so whatever was alive or had stopped earlier is not charged to this test.
    liveAtStart = platformtest::LiveObjectCount();
    stopsAtStart = platformtest::CompilerStops();
#endif
    ASSERT_NO_FATAL_FAILURE(sources.Enter("engine-compilefuzz"));
  }

  void TearDown() override {
    sources.Leave();
#ifndef _WIN32
    EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart) << "blobs left alive";
    tally.crashed = platformtest::CompilerStops() - stopsAtStart;
#endif
    std::printf("compile fuzz: %ld compiled, %ld failed, %ld crashed the compiler\n",
                tally.compiled, tally.failed, tally.crashed);
    ReportCount("fuzz-compiled", tally.compiled);
    ReportCount("fuzz-failed", tally.failed);
    ReportCount("fuzz-compiler-crashes", tally.crashed);
  }

  // Compiles bytes as the shipped source's name, and checks the outcome.
  void CompileCase(const FuzzSource& source, const std::string& bytes) {
    {
      // The inner block closes the stream, and so flushes it, before the compiler opens the file
      // by name. Truncating keeps the tail of a longer previous case out of a shorter one, and
      // binary mode keeps the mutated bytes from newline translation.
      std::ofstream file(source.name, std::ios::binary | std::ios::trunc);
      file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      ASSERT_TRUE(file.good());
    }
    // Widens the name char by char, which is right for ASCII names such as the shipped four.
    const std::wstring name(source.name, source.name + std::strlen(source.name));
#ifndef _WIN32
    const long stopsBefore = platformtest::CompilerStops();
#endif
    ID3D10Blob* code = nullptr;
    ID3D10Blob* messages = nullptr;
    const HRESULT result =
        D3DX11CompileFromFileW(name.c_str(), nullptr, nullptr, source.entry, source.profile,
                               source.flags, 0, nullptr, &code, &messages, nullptr);
    // The text is copied out because the blob owns its buffer. Releasing the blob here, before the
    // outcome is judged, covers both the early return of a success and the failure path.
    std::string text;
    if (messages != nullptr) {
      text.assign(static_cast<const char*>(messages->GetBufferPointer()),
                  messages->GetBufferSize());
      messages->Release();
    }
    if (SUCCEEDED(result)) {
      tally.compiled++;
      // SUCCEEDED also accepts codes such as S_FALSE; the call must give exactly S_OK.
      EXPECT_EQ(result, S_OK);
      ASSERT_NE(code, nullptr);
      EXPECT_TRUE(IsProgram(code->GetBufferPointer(), code->GetBufferSize()));
      code->Release();
      return;
    }
    tally.failed++;
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(code, nullptr);
    // The explicit length 1 makes a set holding the NUL character; the bare literal would give an
    // empty set. Text that is empty or only terminators therefore finds nothing and fails the
    // check.
    EXPECT_NE(text.find_first_not_of(std::string("\0", 1)), std::string::npos)
        << "a failed compile without messages reads as a missing file";
#ifndef _WIN32
    if (platformtest::CompilerStops() != stopsBefore) {
      // Searching backwards from position 0 can match only at the very start, so this is a prefix
      // test: 0 when the text begins with the sentence, npos otherwise.
      EXPECT_EQ(text.rfind(
                    std::string(source.name) + ": error: the HLSL compiler stopped with signal", 0),
                0u)
          << text;
    }
#endif
    // Reached with a blob only when the expectation above has failed; releasing it keeps that one
    // fault from also showing up as a leak in TearDown.
    if (code != nullptr) {
      code->Release();
    }
  }

  Tally tally;

private:
  SourceDirectory sources;
  long liveAtStart = 0;
  long stopsAtStart = 0;
};

TEST_F(CompileFuzzTest, EveryMutatedSourceCompilesOrFailsWithMessages) {
  const std::uint32_t cases = FuzzCases(300);
  const std::uint32_t seed = FuzzSeed();
  SourceMutator mutator(seed);
  const std::vector<FuzzSource>& shipped = ShippedSources();
  std::vector<std::string> originals;
  for (const FuzzSource& source : shipped) {
    // Read before the first case, since CompileCase overwrites the file of this name. Each
    // mutation then starts from the shipped text and not from an earlier mutant.
    originals.push_back(ReadBytes(source.name));
    ASSERT_FALSE(originals.back().empty()) << source.name;
  }
  for (std::uint32_t i = 0; i < cases; i++) {
    // The sources take turns: with four of them, case 5 uses index 1, and 300 cases give each 75.
    const size_t which = i % shipped.size();
    const std::string bytes = mutator.Mutate(originals[which]);
    SCOPED_TRACE(testing::Message()
                 << "case " << i << " of seed " << seed << ", " << shipped[which].name << ":\n"
                 << bytes);
    ASSERT_NO_FATAL_FAILURE(CompileCase(shipped[which], bytes));
  }
  // The shipped sources themselves still compile after all of that.
  for (size_t i = 0; i < shipped.size(); i++) {
    SCOPED_TRACE(shipped[i].name);
    // CompileCase accepts a proper failure as well as a success, so only the counter shows that
    // this source really compiled.
    const long before = tally.compiled;
    ASSERT_NO_FATAL_FAILURE(CompileCase(shipped[i], originals[i]));
    EXPECT_EQ(tally.compiled, before + 1);
  }
}

TEST_F(CompileFuzzTest, SourcesThatCrashedACompilerFailWithMessages) {
  const std::vector<CrashFixture> fixtures = CrashFixtures();
  // Without fixtures the loop below would check nothing and the test would still pass.
  ASSERT_FALSE(fixtures.empty()) << "no fixtures beside the executable";
  for (const CrashFixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.path);
    const std::string bytes = ReadBytes(fixture.path);
    ASSERT_FALSE(bytes.empty());
    const long failedBefore = tally.failed;
    ASSERT_NO_FATAL_FAILURE(CompileCase(*fixture.source, bytes));
    EXPECT_EQ(tally.failed, failedBefore + 1) << "a fixture compiled";
  }
}

}  // namespace
