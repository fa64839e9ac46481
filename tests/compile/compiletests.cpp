/*
 * Google Test cases that compile HLSL files with D3DX11CompileFromFileW and check the returned
 * result, the code blob and the message blob. A test normally passes empty Blob holders to Compile
 * and hands a successful program to ExpectProgram; tests that need a null output address, a pump,
 * an include handler or the separate result call the function directly. Off Windows the fixture
 * compares the count of live objects before and after each test, so a reference that is not given
 * up fails the test that took it. Some tests also create or remove files in the working directory,
 * which must therefore be writable.
 */
#include <windows.h>
#include <d3dcommon.h>
#include <d3dx11async.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#ifndef _WIN32
#include <platformtest/faultseam.h>
#endif

// The compile call as the shader classes use it, on both builds. The HLSL
// sources live in the test's working directory.
namespace {

// Win32 errors 2, 3 and 5 carried in the low word of an HRESULT. The cast is needed because the
// unsigned literals lie above the range of the signed HRESULT.
const HRESULT FileNotFound = static_cast<HRESULT>(0x80070002u);
const HRESULT PathNotFound = static_cast<HRESULT>(0x80070003u);
const HRESULT AccessDenied = static_cast<HRESULT>(0x80070005u);

const UINT Strict = D3D10_SHADER_ENABLE_STRICTNESS;
const UINT StrictDebug = D3D10_SHADER_DEBUG | D3D10_SHADER_ENABLE_STRICTNESS;

// Holds one reference to a blob and gives it up at the end of the test.
class Blob {
public:
  Blob() = default;
  // A copy would release the same single reference a second time.
  Blob(const Blob&) = delete;
  Blob& operator=(const Blob&) = delete;
  ~Blob() { Reset(); }

  // The compile call writes straight into this slot and nothing releases an earlier blob first, so
  // the holder must be empty when its address is handed out.
  ID3D10Blob** Address() { return &blob; }
  ID3D10Blob* Get() const { return blob; }
  void Reset() {
    if (blob != nullptr) {
      blob->Release();
      // Cleared so that a later Reset, the destructor's included, does not release the blob again.
      blob = nullptr;
    }
  }

  // The blob's bytes as text, up to a terminating zero if it has one.
  std::string Text() const {
    // The blob must not be null here. Callers check Get() first, or stream the text into an
    // assertion that fails only when there is a blob; gtest evaluates streamed text only on
    // failure.
    const char* bytes = static_cast<const char*>(blob->GetBufferPointer());
    std::string text(bytes, blob->GetBufferSize());
    // Without a zero, find gives npos and substr keeps the whole text.
    return text.substr(0, text.find('\0'));
  }

private:
  ID3D10Blob* blob = nullptr;
};

HRESULT Compile(const wchar_t* file, const char* entry, const char* profile, UINT flags, Blob& code,
                Blob& messages, const D3D10_SHADER_MACRO* defines = nullptr) {
  // With no pump and no separate result address, the outcome comes back as the return value. No
  // include handler is passed, so a source with an #include needs a direct call.
  return D3DX11CompileFromFileW(file, defines, nullptr, entry, profile, flags, 0, nullptr,
                                code.Address(), messages.Address(), nullptr);
}

// Cuts each wide character down to one char, which is right for ASCII names only. It serves trace
// texts and the search for a file name in messages.
std::string Narrow(const wchar_t* text) {
  std::string narrow;
  for (; *text != L'\0'; ++text) {
    narrow += static_cast<char>(*text);
  }
  return narrow;
}

// Compiled code in the build's own format: DXBC containers on Windows,
// SPIR-V words on Linux.
void ExpectProgram(const Blob& code) {
  // A failed ASSERT leaves only this function; the calling test runs on.
  ASSERT_NE(code.Get(), nullptr);
  const SIZE_T size = code.Get()->GetBufferSize();
  // Guards the four-byte reads below.
  ASSERT_GE(size, 4u);
  const void* bytes = code.Get()->GetBufferPointer();
#ifdef _WIN32
  EXPECT_EQ(std::memcmp(bytes, "DXBC", 4), 0);
#else
  // SPIR-V is a stream of 32-bit words, so a size such as 10 could not be a whole module.
  EXPECT_EQ(size % 4, 0u);
  std::uint32_t magic;
  // Copied rather than read through a cast pointer, which would assume alignment.
  std::memcpy(&magic, bytes, 4);
  // The SPIR-V magic number as read in the host's byte order.
  EXPECT_EQ(magic, 0x07230203u);
#endif
}

class CompileTest : public ::testing::Test {
protected:
#ifndef _WIN32
  void SetUp() override {
    // A starting count instead of zero keeps objects that were alive before the test out of the
    // comparison.
    liveAtStart = platformtest::LiveObjectCount();
  }
  // Every blob a test received has been released once by now.
  void TearDown() override {
    platformtest::ClearFaults();
    // The locals of the test body are destroyed before TearDown runs, so the Blob destructors have
    // already released their references.
    EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart);
  }

private:
  long liveAtStart = 0;
#endif
};

TEST_F(CompileTest, ValidProgramsGiveCode) {
  struct Case {
    const wchar_t* file;
    const char* entry;
    const char* profile;
    UINT flags;
  };
  const Case cases[] = {
      {L"plain.vs", "PlainVertexShader", "vs_5_0", Strict},
      {L"plain.ps", "PlainPixelShader", "ps_5_0", Strict},
      {L"lit.vs", "LightVertexShader", "vs_5_0", StrictDebug},
      {L"lit.ps", "LightPixelShader", "ps_5_0", StrictDebug},
      {L"lit.vs", "LightVertexShader", "vs_5_0", 0},
      // Shader model 4, which older programs ask for.
      {L"plain.vs", "PlainVertexShader", "vs_4_0", Strict},
      {L"plain.ps", "PlainPixelShader", "ps_4_0", Strict},
      {L"lit.vs", "LightVertexShader", "vs_4_1", Strict},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.file) + " " + c.entry + " flags " + std::to_string(c.flags));
    Blob code;
    Blob messages;
    HRESULT result = Compile(c.file, c.entry, c.profile, c.flags, code, messages);
    // The message blob may be null even on failure, as with a missing file, hence the check before
    // Text. The ASSERT ends the whole test at the first failing case.
    ASSERT_EQ(result, S_OK) << (messages.Get() != nullptr ? messages.Text() : "");
    ExpectProgram(code);
  }
}

TEST_F(CompileTest, SyntaxErrorFailsWithTextNamingTheFile) {
  Blob code;
  Blob messages;
  EXPECT_EQ(Compile(L"broken.vs", "BrokenVertexShader", "vs_5_0", Strict, code, messages), E_FAIL);
  EXPECT_EQ(code.Get(), nullptr);
  // An ASSERT, because Text below reads through the pointer.
  ASSERT_NE(messages.Get(), nullptr);
  const std::string text = messages.Text();
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text.find("broken.vs"), std::string::npos) << text;
}

TEST_F(CompileTest, UnreadableSourceFailsWithoutMessages) {
  // Removing a file that is not there is no error, so this works whether or not one was left
  // behind.
  std::filesystem::remove("missing.vs");
  // A directory with a shader's name exists but cannot be read as a source. A directory left from
  // an earlier run is accepted as it is.
  std::filesystem::create_directory("folder.vs");
  struct Case {
    const wchar_t* file;
    HRESULT result;
  };
  // A missing file in an existing folder and a missing folder give different results, and both
  // kinds of slash must count as separators.
  const Case cases[] = {
      {L"missing.vs", FileNotFound},
      {L"nofolder/missing.vs", PathNotFound},
      {L"nofolder\\missing.vs", PathNotFound},
      {L"folder.vs", AccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.file));
    Blob code;
    Blob messages;
    EXPECT_EQ(Compile(c.file, "PlainVertexShader", "vs_5_0", Strict, code, messages), c.result);
    EXPECT_EQ(code.Get(), nullptr);
    // No compiler ran, so there is no text: the result alone tells the caller what went wrong.
    EXPECT_EQ(messages.Get(), nullptr) << messages.Text();
  }
}

TEST_F(CompileTest, WrongEntryPointFailsWithText) {
  Blob code;
  Blob messages;
  // The file itself compiles under its own entry point in other tests, so only the entry name can
  // cause this failure.
  EXPECT_EQ(Compile(L"plain.vs", "LightVertexShader", "vs_5_0", Strict, code, messages), E_FAIL);
  EXPECT_EQ(code.Get(), nullptr);
  ASSERT_NE(messages.Get(), nullptr);
  EXPECT_NE(messages.Text().find("plain.vs"), std::string::npos) << messages.Text();
}

TEST_F(CompileTest, UnknownProfileFails) {
  for (const char* profile : {"xs_5_0", "", "vs_9_9"}) {
    SCOPED_TRACE(std::string("profile \"") + profile + "\"");
    Blob code;
    Blob messages;
    HRESULT result = Compile(L"plain.vs", "PlainVertexShader", profile, Strict, code, messages);
    // Windows need only fail; the exact code is pinned further down for Linux alone.
    EXPECT_TRUE(FAILED(result));
    EXPECT_EQ(code.Get(), nullptr);
#ifndef _WIN32
    EXPECT_EQ(result, E_INVALIDARG);
#endif
  }
}

#ifndef _WIN32
// Profiles that Direct3D has but the Linux platform does not compile. Wine's
// compiler accepts them (even gs_5_0 for a vertex program), so this holds on
// Linux only.
TEST_F(CompileTest, ProfilesOutsideTheSubsetAreNotImplemented) {
  // Unlike the unknown names above, which give E_INVALIDARG, these are real profiles and must give
  // E_NOTIMPL with a message that quotes the profile.
  for (const char* profile : {"vs_4_0_level_9_3", "gs_5_0", "cs_5_0", "ps_4_0_level_9_3"}) {
    SCOPED_TRACE(profile);
    Blob code;
    Blob messages;
    EXPECT_EQ(Compile(L"plain.vs", "PlainVertexShader", profile, Strict, code, messages),
              E_NOTIMPL);
    EXPECT_EQ(code.Get(), nullptr);
    ASSERT_NE(messages.Get(), nullptr);
    EXPECT_NE(messages.Text().find(std::string("the profile ") + profile + " is not compiled here"),
              std::string::npos)
        << messages.Text();
  }
}

// Flags that ask for what the Linux compiler does not do: the same, with a
// message naming them.
TEST_F(CompileTest, FlagsOutsideTheSubsetAreNotImplemented) {
  const UINT software = 1u << 6;        // a vertex program for software processing
  const UINT compatibility = 1u << 12;  // shader model 3 syntax in a model 4 program
  // Each flag is passed alone, so the refusal can be put down to that one bit. The trace shows
  // them in decimal, as 64 and 4096.
  for (UINT flags : {software, compatibility}) {
    SCOPED_TRACE(flags);
    Blob code;
    Blob messages;
    EXPECT_EQ(Compile(L"plain.vs", "PlainVertexShader", "vs_5_0", flags, code, messages),
              E_NOTIMPL);
    EXPECT_EQ(code.Get(), nullptr);
    ASSERT_NE(messages.Get(), nullptr);
    EXPECT_NE(messages.Text().find("not done here"), std::string::npos) << messages.Text();
  }
}
#endif

TEST_F(CompileTest, MacrosReachTheSource) {
  {
    Blob code;
    Blob messages;
    // The source must fail without the macro; otherwise the success below would not prove that the
    // define arrived.
    EXPECT_EQ(Compile(L"defined.ps", "DefinedPixelShader", "ps_5_0", Strict, code, messages),
              E_FAIL);
    EXPECT_EQ(code.Get(), nullptr);
    EXPECT_NE(messages.Get(), nullptr);
  }
  // The list carries no length: the pair of null pointers ends it.
  const D3D10_SHADER_MACRO defines[] = {{"SHADE", "float4(1.0f, 0.5f, 0.0f, 1.0f)"},
                                        {nullptr, nullptr}};
  Blob code;
  Blob messages;
  EXPECT_EQ(Compile(L"defined.ps", "DefinedPixelShader", "ps_5_0", Strict, code, messages, defines),
            S_OK);
  ExpectProgram(code);
}

// Which constructs draw a warning is each compiler's own choice; the
// contract is the same: the code, and the text beside it.
TEST_F(CompileTest, WarningsComeBackBesideTheCode) {
#ifdef _WIN32
  const wchar_t* file = L"truncates.vs";
  const char* entry = "TruncatingVertexShader";
#else
  const wchar_t* file = L"extension.vs";
  const char* entry = "ExtensionVertexShader";
#endif
  Blob code;
  Blob messages;
  EXPECT_EQ(Compile(file, entry, "vs_5_0", Strict, code, messages), S_OK);
  ExpectProgram(code);
  // A message blob beside S_OK is a warning, so its presence alone does not mean failure.
  ASSERT_NE(messages.Get(), nullptr);
  EXPECT_NE(messages.Text().find(Narrow(file)), std::string::npos) << messages.Text();
}

TEST_F(CompileTest, MessagesAreOptional) {
  Blob code;
  // A null message address must not hide the failure or change its code.
  EXPECT_EQ(D3DX11CompileFromFileW(L"broken.vs", nullptr, nullptr, "BrokenVertexShader", "vs_5_0",
                                   Strict, 0, nullptr, code.Address(), nullptr, nullptr),
            E_FAIL);
  EXPECT_EQ(code.Get(), nullptr);
  // The same holder can be used again because the failed call left it null.
  EXPECT_EQ(D3DX11CompileFromFileW(L"plain.vs", nullptr, nullptr, "PlainVertexShader", "vs_5_0",
                                   Strict, 0, nullptr, code.Address(), nullptr, nullptr),
            S_OK);
  ExpectProgram(code);
}

TEST_F(CompileTest, ResultAddressReceivesTheResult) {
  struct Case {
    const wchar_t* file;
    HRESULT result;
  };
  for (const Case& c : {Case{L"plain.vs", S_OK}, Case{L"missing.vs", FileNotFound}}) {
    SCOPED_TRACE(Narrow(c.file));
    Blob code;
    Blob messages;
    // Neither case expects E_POINTER, so an address that was never written shows up.
    HRESULT separate = E_POINTER;
    EXPECT_EQ(
        D3DX11CompileFromFileW(c.file, nullptr, nullptr, "PlainVertexShader", "vs_5_0", Strict, 0,
                               nullptr, code.Address(), messages.Address(), &separate),
        c.result);
    EXPECT_EQ(separate, c.result);
  }
}

TEST_F(CompileTest, RefusesWhatItCannotDo) {
  Blob messages;
  // Without an address for the code there is nowhere to put the program, which counts as a bad
  // argument even though the source is valid.
  EXPECT_EQ(D3DX11CompileFromFileW(L"plain.vs", nullptr, nullptr, "PlainVertexShader", "vs_5_0",
                                   Strict, 0, nullptr, nullptr, messages.Address(), nullptr),
            E_INVALIDARG);
  EXPECT_EQ(messages.Get(), nullptr);

  // Never called: the pump is refused before anything is compiled.
  ID3DX11ThreadPump* pump = reinterpret_cast<ID3DX11ThreadPump*>(&messages);
  Blob code;
  EXPECT_EQ(D3DX11CompileFromFileW(L"plain.vs", nullptr, nullptr, "PlainVertexShader", "vs_5_0",
                                   Strict, 0, pump, code.Address(), messages.Address(), nullptr),
            E_NOTIMPL);
  EXPECT_EQ(code.Get(), nullptr);
  EXPECT_EQ(messages.Get(), nullptr);
}

TEST_F(CompileTest, FileNamesNeedNotBeAscii) {
  // The copy is made at run time under a name with U+00E4, written as an escape so that this
  // source stays ASCII.
  const std::filesystem::path copy = std::filesystem::u8path(u8"fl\u00e4che.vs");
  // Overwriting lets the test run again after a copy was left behind.
  std::filesystem::copy_file("plain.vs", copy, std::filesystem::copy_options::overwrite_existing);
  Blob code;
  Blob messages;
  EXPECT_EQ(Compile(L"fl\u00e4che.vs", "PlainVertexShader", "vs_5_0", Strict, code, messages),
            S_OK);
  ExpectProgram(code);
  std::filesystem::remove(copy);
}

TEST_F(CompileTest, BlobsAnswerForTheirInterfaces) {
  Blob code;
  Blob messages;
  ASSERT_EQ(Compile(L"plain.vs", "PlainVertexShader", "vs_5_0", Strict, code, messages), S_OK);

  void* asBlob = nullptr;
  // QueryInterface adds a reference that no Blob holds, so it has to be released by hand.
  ASSERT_EQ(code.Get()->QueryInterface(__uuidof(ID3D10Blob), &asBlob), S_OK);
  EXPECT_EQ(asBlob, code.Get());
  void* asUnknown = nullptr;
  ASSERT_EQ(code.Get()->QueryInterface(__uuidof(IUnknown), &asUnknown), S_OK);
  // COM identity: IUnknown must lead back to the same object.
  EXPECT_EQ(static_cast<IUnknown*>(asUnknown), static_cast<IUnknown*>(code.Get()));
  // The count goes from 1 to 3 through the two queries and back to 2 here.
  static_cast<IUnknown*>(asUnknown)->Release();

  // Two references now: the test's and the one QueryInterface added.
  EXPECT_EQ(static_cast<ID3D10Blob*>(asBlob)->Release(), 1u);

  const GUID other = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
  // Starts as a non-null pointer, so the check below proves that a refused query clears it.
  void* asOther = &asBlob;
  EXPECT_EQ(code.Get()->QueryInterface(other, &asOther), E_NOINTERFACE);
  EXPECT_EQ(asOther, nullptr);
}

#ifndef _WIN32
TEST_F(CompileTest, InjectedFaultReturnsItsResultWithoutBlobs) {
  // Armed before the first compile; the second compile below must succeed, so the fault applies to
  // one call only.
  platformtest::FailCall("D3DX11CompileFromFileW", E_OUTOFMEMORY);
  {
    Blob code;
    Blob messages;
    EXPECT_EQ(Compile(L"plain.vs", "PlainVertexShader", "vs_5_0", Strict, code, messages),
              E_OUTOFMEMORY);
    EXPECT_EQ(code.Get(), nullptr);
    EXPECT_EQ(messages.Get(), nullptr);
  }
  Blob code;
  Blob messages;
  EXPECT_EQ(Compile(L"plain.vs", "PlainVertexShader", "vs_5_0", Strict, code, messages), S_OK);
  ExpectProgram(code);
}

// A lone surrogate is no character; Linux file names are UTF-8 and cannot
// carry it.
TEST_F(CompileTest, NamesThatAreNoUnicodeAreRefused) {
  const wchar_t name[] = {L'a', static_cast<wchar_t>(0xD800), L'.', L'v', L's', L'\0'};
  Blob code;
  Blob messages;
  EXPECT_EQ(Compile(name, "PlainVertexShader", "vs_5_0", Strict, code, messages), E_INVALIDARG);
  EXPECT_EQ(code.Get(), nullptr);
  EXPECT_EQ(messages.Get(), nullptr);
}

#endif

// The include handler reaches the compiler, here the standard file include.
TEST_F(CompileTest, IncludeHandlersFindTheIncludedFiles) {
  Blob code;
  Blob messages;
  // The value 1 is the marker for the standard file include, not the address of an object, so it
  // must not be dereferenced.
  const LPD3D10INCLUDE standard = reinterpret_cast<LPD3D10INCLUDE>(static_cast<UINT_PTR>(1));
  EXPECT_EQ(
      D3DX11CompileFromFileW(L"includes.ps", nullptr, standard, "IncludingPixelShader", "ps_5_0",
                             Strict, 0, nullptr, code.Address(), messages.Address(), nullptr),
      S_OK)
      << (messages.Get() != nullptr ? messages.Text() : "");
  ExpectProgram(code);
}

}  // namespace
