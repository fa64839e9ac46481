// The compiler's own calls (<d3dcompiler.h>) on both builds: D3DCompile from
// memory and D3DCompileFromFile, with defines, include handlers (the
// program's own and the standard file include), warnings as errors and
// shader model 4 profiles; and D3DCreateBlob.

#include <windows.h>
#include <d3dcompiler.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "compilerquirks.h"

namespace {

// One blob reference, given up at the end of the test.
class Blob {
public:
  Blob() = default;
  // Two holders of one reference would release it twice.
  Blob(const Blob&) = delete;
  Blob& operator=(const Blob&) = delete;
  ~Blob() {
    if (blob != nullptr) blob->Release();
  }
  // The call writes over the pointer without releasing an old one, so pass only an empty holder.
  ID3DBlob** Address() { return &blob; }
  ID3DBlob* Get() const { return blob; }
  std::string Text() const {
    // Lets a test stream the text into any assertion without checking for a blob first.
    if (blob == nullptr) return "(no messages)";
    const char* bytes = static_cast<const char*>(blob->GetBufferPointer());
    std::string text(bytes, blob->GetBufferSize());
    // Drops the terminating zero and what follows; with no zero, npos keeps everything.
    return text.substr(0, text.find('\0'));
  }

private:
  ID3DBlob* blob = nullptr;
};

// A program in the build's own format: DXBC on Windows, SPIR-V on Linux.
void ExpectProgram(const Blob& code) {
  ASSERT_NE(code.Get(), nullptr);
  // Four bytes must exist before the format mark is read.
  ASSERT_GE(code.Get()->GetBufferSize(), 4u);
#ifdef _WIN32
  EXPECT_EQ(std::memcmp(code.Get()->GetBufferPointer(), "DXBC", 4), 0);
#else
  std::uint32_t magic = 0;
  // Copied out, so the buffer needs no particular alignment.
  std::memcpy(&magic, code.Get()->GetBufferPointer(), 4);
  EXPECT_EQ(magic, 0x07230203u);
#endif
}

// The smallest pixel program for tests that are not about the source; its entry point matches
// CompileText's default.
const char* const Pixel = "float4 Main() : SV_TARGET { return float4(1.0f, 0.0f, 0.0f, 1.0f); }";

// The include handler comes before the defines here, the reverse of D3DCompile's order, so tests
// that only pass defines give a null handler first.
HRESULT CompileText(const std::string& source, const char* profile, Blob& code, Blob& messages,
                    ID3DInclude* include = nullptr, const D3D_SHADER_MACRO* defines = nullptr,
                    UINT flags = 0, const char* entry = "Main") {
  // The length is passed along, so the end of the text does not depend on a zero. The name stands
  // in for a file name in the compiler's messages, where a test looks for it.
  return D3DCompile(source.data(), source.size(), "memory.hlsl", defines, include, entry, profile,
                    flags, 0, code.Address(), messages.Address());
}

TEST(D3DCompile, CompilesASourceInMemoryForModelFourAndFive) {
  const std::string vertex = "float4 Main(float4 p : POSITION) : SV_POSITION { return p; }";
  for (const char* profile : {"vs_4_0", "vs_5_0"}) {
    SCOPED_TRACE(profile);
    Blob code, messages;
    ASSERT_EQ(S_OK, CompileText(vertex, profile, code, messages)) << messages.Text();
    ExpectProgram(code);
  }
  for (const char* profile : {"ps_4_0", "ps_5_0"}) {
    SCOPED_TRACE(profile);
    Blob code, messages;
    ASSERT_EQ(S_OK, CompileText(Pixel, profile, code, messages)) << messages.Text();
    ExpectProgram(code);
  }
}

TEST(D3DCompile, AFailedCompileNamesTheSourceAndHandsOutNoCode) {
  Blob code, messages;
  // The source is well formed except for an undeclared name, so the error comes from the compiler
  // and must cite the source name.
  EXPECT_TRUE(FAILED(
      CompileText("float4 Main() : SV_TARGET { return nothing; }", "ps_5_0", code, messages)));
  EXPECT_EQ(nullptr, code.Get());
  ASSERT_NE(nullptr, messages.Get());
  EXPECT_NE(std::string::npos, messages.Text().find("memory.hlsl")) << messages.Text();
}

TEST(D3DCompile, DefinesReachTheSource) {
  // The #error makes the compile without the macro fail for certain, so the later success shows
  // that the define took effect.
  const std::string source =
      "#ifndef SHADE\n#error SHADE is not defined\n#endif\n"
      "float4 Main() : SV_TARGET { return SHADE; }";
  {
    Blob code, messages;
    EXPECT_TRUE(FAILED(CompileText(source, "ps_5_0", code, messages)));
    EXPECT_EQ(nullptr, code.Get());
  }
  // The null pair ends the list.
  const D3D_SHADER_MACRO defines[] = {{"SHADE", "float4(0.0f, 1.0f, 0.0f, 1.0f)"},
                                      {nullptr, nullptr}};
  Blob code, messages;
  EXPECT_EQ(S_OK, CompileText(source, "ps_5_0", code, messages, nullptr, defines))
      << messages.Text();
  ExpectProgram(code);
}

// The program's include handler: files from a table, every open and close
// noted.
class TableInclude : public ID3DInclude {
public:
  // Open hands out pointers into these strings, so the table must stay unchanged while a compile
  // runs.
  std::map<std::string, std::string> files;
  std::vector<std::pair<std::string, D3D_INCLUDE_TYPE>> opened;
  // Filled in step with opened: parents[1] belongs to opened[1].
  std::vector<LPCVOID> parents;
  // Successful opens less closes; 0 after a compile means that each opened file was closed.
  int open = 0;

  HRESULT STDMETHODCALLTYPE Open(D3D_INCLUDE_TYPE type, LPCSTR name, LPCVOID parent, LPCVOID* data,
                                 UINT* bytes) override {
    // Noted before the lookup, so a request for an unknown file is recorded too.
    opened.emplace_back(name, type);
    parents.push_back(parent);
    auto found = files.find(name);
    // A failed open is not counted, since there is nothing to close.
    if (found == files.end()) return E_FAIL;
    *data = found->second.data();
    *bytes = static_cast<UINT>(found->second.size());
    ++open;
    return S_OK;
  }
  // Frees nothing, because the table owns the text; only the count goes down.
  HRESULT STDMETHODCALLTYPE Close(LPCVOID) override {
    --open;
    return S_OK;
  }
};

TEST(D3DCompile, AnIncludeHandlerOpensEachFileAndClosesItAgain) {
  TableInclude include;
  // Quotes ask for a local include and angle brackets for a system one, so the two files exercise
  // both types. SHADE becomes COLOR_OF_SHADE and then the float4, so the compile succeeds only if
  // both were read.
  include.files["shade.hlsli"] = "#include <color.hlsli>\n#define SHADE COLOR_OF_SHADE\n";
  include.files["color.hlsli"] = "#define COLOR_OF_SHADE float4(1.0f, 1.0f, 0.0f, 1.0f)\n";
  const std::string source =
      "#include \"shade.hlsli\"\nfloat4 Main() : SV_TARGET { return SHADE; }\n";
  Blob code, messages;
  ASSERT_EQ(S_OK, CompileText(source, "ps_5_0", code, messages, &include)) << messages.Text();
  ExpectProgram(code);
  // Must hold before the entries are indexed below.
  ASSERT_EQ(2u, include.opened.size());
  EXPECT_EQ("shade.hlsli", include.opened[0].first);
  EXPECT_EQ(D3D_INCLUDE_LOCAL, include.opened[0].second);
  EXPECT_EQ("color.hlsli", include.opened[1].first);
  EXPECT_EQ(D3D_INCLUDE_SYSTEM, include.opened[1].second);
  // The nested file's parent is the data of the file that includes it.
  EXPECT_EQ(include.files["shade.hlsli"].data(), include.parents[1]);
  EXPECT_EQ(0, include.open) << "a file was left open";
}

TEST(D3DCompile, AFileTheHandlerCannotOpenFailsTheCompile) {
  TableInclude include;
  const std::string source =
      "#include \"missing.hlsli\"\nfloat4 Main() : SV_TARGET { return 1.0f; }\n";
  Blob code, messages;
  // The handler's table is empty, so Open returns E_FAIL, and that has to end the compile with a
  // message but no code.
  EXPECT_TRUE(FAILED(CompileText(source, "ps_5_0", code, messages, &include)));
  EXPECT_EQ(nullptr, code.Get());
  EXPECT_NE(nullptr, messages.Get());
  ASSERT_EQ(1u, include.opened.size());
  EXPECT_EQ("missing.hlsli", include.opened[0].first);
}

TEST(D3DCompileFromFile, TheStandardIncludeFindsNestedFilesBesideTheSource) {
  {
    Blob code, messages;
    // The same file without a handler must fail, which shows that the success below is owed to the
    // standard include.
    EXPECT_TRUE(FAILED(D3DCompileFromFile(L"includes.ps", nullptr, nullptr, "IncludingPixelShader",
                                          "ps_5_0", 0, 0, code.Address(), messages.Address())))
        << "an #include compiled without a handler";
    EXPECT_EQ(nullptr, code.Get());
  }
  Blob code, messages;
  EXPECT_EQ(S_OK, D3DCompileFromFile(L"includes.ps", nullptr, D3D_COMPILE_STANDARD_FILE_INCLUDE,
                                     "IncludingPixelShader", "ps_4_0", 0, 0, code.Address(),
                                     messages.Address()))
      << messages.Text();
  ExpectProgram(code);
}

TEST(D3DCompileFromFile, AMissingFileFailsAsWindowsSays) {
  Blob code, messages;
  // Win32 error 2, file not found, in HRESULT form.
  EXPECT_EQ(static_cast<HRESULT>(0x80070002u),
            D3DCompileFromFile(L"missing.ps", nullptr, nullptr, "Main", "ps_5_0", 0, 0,
                               code.Address(), messages.Address()));
  EXPECT_EQ(nullptr, code.Get());
}

// Which constructs draw a warning is each compiler's own choice.
TEST(D3DCompileFromFile, WarningsAreErrorsOnlyWhenAskedFor) {
#ifdef _WIN32
  const wchar_t* file = L"truncates.vs";
  const char* entry = "TruncatingVertexShader";
#else
  const wchar_t* file = L"extension.vs";
  const char* entry = "ExtensionVertexShader";
#endif
  {
    Blob code, messages;
    // First without the flag: the warning must leave the result at S_OK and still give both
    // program and message.
    EXPECT_EQ(S_OK, D3DCompileFromFile(file, nullptr, nullptr, entry, "vs_5_0", 0, 0,
                                       code.Address(), messages.Address()));
    ExpectProgram(code);
    EXPECT_NE(nullptr, messages.Get());
  }
  // Asked only after the first half, so the plain warning is checked under Wine as well.
  // GTEST_SKIP returns from the test.
  if (WineCompilerIgnoresWarningsAsErrors()) {
    GTEST_SKIP() << "Wine's compiler ignores D3DCOMPILE_WARNINGS_ARE_ERRORS";
  }
  Blob code, messages;
  EXPECT_TRUE(FAILED(D3DCompileFromFile(file, nullptr, nullptr, entry, "vs_5_0",
                                        D3DCOMPILE_WARNINGS_ARE_ERRORS, 0, code.Address(),
                                        messages.Address())));
  // With the flag the same source gives no code, yet the text still explains why.
  EXPECT_EQ(nullptr, code.Get());
  EXPECT_NE(nullptr, messages.Get());
}

TEST(D3DCompile, FlagsWithoutEffectOnTheProgramAreAccepted) {
  // The UINT casts give the list one element type, without which the loop could not deduce it. The
  // last two entries combine two flags each.
  for (UINT flags : {UINT(D3DCOMPILE_DEBUG), UINT(D3DCOMPILE_SKIP_OPTIMIZATION),
                     UINT(D3DCOMPILE_ENABLE_STRICTNESS | D3DCOMPILE_OPTIMIZATION_LEVEL3),
                     UINT(D3DCOMPILE_IEEE_STRICTNESS | D3DCOMPILE_PARTIAL_PRECISION)}) {
    SCOPED_TRACE(flags);
    Blob code, messages;
    EXPECT_EQ(S_OK, CompileText(Pixel, "ps_5_0", code, messages, nullptr, nullptr, flags))
        << messages.Text();
    ExpectProgram(code);
  }
}

TEST(D3DCreateBlob, HandsOutZeroedBytesOfTheSize) {
  Blob blob;
  // The later lines read through the blob, so a failed creation has to stop the test here.
  ASSERT_EQ(S_OK, D3DCreateBlob(24, blob.Address()));
  ASSERT_EQ(24u, blob.Get()->GetBufferSize());
  const auto* bytes = static_cast<const unsigned char*>(blob.Get()->GetBufferPointer());
  // Each byte is checked by itself, so a failure names its offset.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(0, bytes[i]) << "byte " << i;
}

}  // namespace
