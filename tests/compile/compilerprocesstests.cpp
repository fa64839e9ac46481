// The compile call's compiler program on Linux: whatever becomes of the
// program (missing, crashing, ending, hanging, talking nonsense, refused by
// a fault) is a failed compile with a message naming the file, and the
// next compile has a working program again. Stand-ins for the program are
// small shell scripts written by the tests.

#include <windows.h>
#include <d3dcommon.h>
#include <d3dx11async.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <platformtest/compilerseam.h>
#include <platformtest/faultseam.h>

namespace {

const UINT Strict = D3D10_SHADER_ENABLE_STRICTNESS;

struct Outcome {
  HRESULT result = S_OK;
  bool code = false;
  std::string messages;
};

Outcome Compile(const wchar_t* file) {
  ID3D10Blob* code = nullptr;
  ID3D10Blob* messages = nullptr;
  Outcome outcome;
  outcome.result = D3DX11CompileFromFileW(file, nullptr, nullptr, "PlainVertexShader", "vs_5_0",
                                          Strict, 0, nullptr, &code, &messages, nullptr);
  if (code != nullptr) {
    outcome.code = true;
    code->Release();
  }
  if (messages != nullptr) {
    const char* text = static_cast<const char*>(messages->GetBufferPointer());
    outcome.messages.assign(text, messages->GetBufferSize());
    outcome.messages = outcome.messages.substr(0, outcome.messages.find('\0'));
    messages->Release();
  }
  return outcome;
}

int OpenDescriptors() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    count++;
  }
  return count;
}

// True when this process has a child that ended and was never reaped.
bool HasUnreapedChild() {
  siginfo_t info{};
  return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

class CompilerProcessTest : public ::testing::Test {
protected:
  void SetUp() override {
    liveAtStart = platformtest::LiveObjectCount();
    folder = std::filesystem::current_path() / ("programs-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // A working program first, so that the counts below see only what the
    // cases leave.
    ASSERT_EQ(Compile(L"plain.vs").result, S_OK);
    platformtest::UseCompilerProgram("");
    descriptorsAtStart = OpenDescriptors();
  }

  void TearDown() override {
    platformtest::UseCompilerProgram("");
    platformtest::SetCompileTimeLimit(std::chrono::milliseconds(0));
    platformtest::SetCompilerLimits(0, 0);
    platformtest::ClearFaults();
    EXPECT_EQ(OpenDescriptors(), descriptorsAtStart) << "descriptors left open";
    EXPECT_FALSE(HasUnreapedChild());
    EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart);
    std::filesystem::remove_all(folder);
  }

  std::string Script(const std::string& name, const std::string& body) {
    const std::filesystem::path path = folder / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
  }

  // The real program answers again, and compiles, within the default time
  // (a case's short limit would fail a first compile on a loaded machine).
  void ExpectWorkingAgain() {
    platformtest::UseCompilerProgram("");
    platformtest::SetCompileTimeLimit(std::chrono::milliseconds(0));
    const Outcome again = Compile(L"plain.vs");
    EXPECT_EQ(again.result, S_OK) << again.messages;
    EXPECT_TRUE(again.code);
  }

  long liveAtStart = 0;
  int descriptorsAtStart = 0;
  std::filesystem::path folder;
};

TEST_F(CompilerProcessTest, AProgramThatFailsIsAFailedCompileWithItsMessage) {
  // A source larger than the socket holds, so that a program gone before
  // reading it breaks the sending.
  {
    std::ifstream plain("plain.vs");
    std::string source((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
    source += "\n// " + std::string(4u << 20, 'x') + "\n";
    std::ofstream((folder / "large.vs").string()) << source;
  }
  const std::wstring large = (folder / "large.vs").wstring();
  struct Case {
    const char* what;
    std::string program;
    std::chrono::milliseconds limit;
    const wchar_t* file;
    const char* said;
    bool stopped;  // counted as a compile the program did not finish
  };
  const Case cases[] = {
      {"missing", (folder / "nothing-here").string(), std::chrono::milliseconds(0), L"plain.vs",
       "could not be started: No such file or directory", false},
      {"crashes", Script("crashes", "kill -SEGV $$"), std::chrono::milliseconds(0), L"plain.vs",
       "stopped with signal 11 (SIGSEGV) while compiling this file", true},
      {"aborts while reading", Script("aborts", "head -c 100 >/dev/null; kill -ABRT $$"),
       std::chrono::milliseconds(0), large.c_str(), "stopped with signal 6 (SIGABRT)", true},
      {"ends unread", Script("ends", "exit 3"), std::chrono::milliseconds(0), large.c_str(),
       "stopped with exit status 3 while compiling this file", true},
      {"hangs", Script("hangs", "exec sleep 30"), std::chrono::milliseconds(300), L"plain.vs",
       "did not finish within 0.3 seconds and was stopped", true},
      {"answers nonsense",
       Script("nonsense",
              "head -c 8 >/dev/null; printf 'nonsense, and more of it' >&0; exec sleep 30"),
       std::chrono::milliseconds(0), L"plain.vs", "answer could not be read", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platformtest::UseCompilerProgram(c.program);
    platformtest::SetCompileTimeLimit(c.limit);
    const long stopsBefore = platformtest::CompilerStops();
    const auto began = std::chrono::steady_clock::now();
    const Outcome failed = Compile(c.file);
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(failed.result, E_FAIL);
    EXPECT_FALSE(failed.code);
    const std::string file = c.file == large.c_str() ? (folder / "large.vs").string() : "plain.vs";
    EXPECT_EQ(failed.messages.rfind(file + ": error: ", 0), 0u) << failed.messages;
    EXPECT_NE(failed.messages.find(c.said), std::string::npos) << failed.messages;
    EXPECT_EQ(platformtest::CompilerStops() - stopsBefore, c.stopped ? 1 : 0);
    // None of them waits out a program that is as good as gone.
    EXPECT_LT(took, std::chrono::seconds(5));
    ExpectWorkingAgain();
    platformtest::UseCompilerProgram(c.program);
  }
}

TEST_F(CompilerProcessTest, AFaultBeforeTheProgramRunsGivesItsResultAndAMessage) {
  const HRESULT injected = static_cast<HRESULT>(0x80FE1234u);
  platformtest::FailCall("CompilerProcess::Compile", injected);
  const Outcome failed = Compile(L"plain.vs");
  EXPECT_EQ(failed.result, injected);
  EXPECT_FALSE(failed.code);
  EXPECT_EQ(failed.messages,
            "plain.vs: error: the HLSL compiler program could not be run (0x80FE1234)\n");
  const Outcome again = Compile(L"plain.vs");
  EXPECT_EQ(again.result, S_OK) << again.messages;
}

// A program short of memory, wherever that hits it (loading, the
// compiler's tables, the compile), still ends in a failed compile that says
// so, and the next program is whole again.
TEST_F(CompilerProcessTest, AProgramShortOfMemoryIsAFailedCompileWithAMessage) {
  const std::filesystem::path real =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "engine-hlslc";
  const std::filesystem::path source = folder / "starved.vs";
  {
    std::ifstream plain("plain.vs");
    std::ofstream(source) << plain.rdbuf() << "\n// " << std::string(4u << 20, 'x') << "\n";
  }
  for (const char* kib : {"8000", "16000", "18000", "20000", "22000", "26000"}) {
    SCOPED_TRACE(std::string("address space limit ") + kib + " KiB");
    platformtest::UseCompilerProgram(
        Script("starved", std::string("ulimit -v ") + kib + "\nexec '" + real.string() + "'"));
    const Outcome starved = Compile(source.wstring().c_str());
    if (SUCCEEDED(starved.result)) {
      EXPECT_TRUE(starved.code);
      continue;
    }
    EXPECT_TRUE(starved.result == E_FAIL || starved.result == E_OUTOFMEMORY) << starved.result;
    EXPECT_FALSE(starved.code);
    EXPECT_EQ(starved.messages.rfind(source.string() + ": error: ", 0), 0u) << starved.messages;
    ExpectWorkingAgain();
  }
}

// One program serves the compiles: no new one per compile, and one that
// was killed between compiles is replaced by the next.
TEST_F(CompilerProcessTest, TheProgramIsKeptBetweenCompilesAndReplacedAfterItEnds) {
  const std::filesystem::path real =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "engine-hlslc";
  const std::filesystem::path log = folder / "started";
  // The script's process becomes the program, so its number is the program's.
  platformtest::UseCompilerProgram(
      Script("logging", "echo $$ >> '" + log.string() + "'\nexec '" + real.string() + "'"));
  const auto started = [&log] {
    std::vector<pid_t> pids;
    std::ifstream in(log);
    for (pid_t pid; in >> pid;) {
      pids.push_back(pid);
    }
    return pids;
  };
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(Compile(L"plain.vs").result, S_OK);
  }
  EXPECT_EQ(started().size(), 1u);
  EXPECT_EQ(Compile(L"broken.vs").result, E_FAIL);
  ASSERT_EQ(started().size(), 1u) << "a source that does not compile leaves the program running";

  const long stops = platformtest::CompilerStops();
  ASSERT_EQ(kill(started()[0], SIGKILL), 0);
  // Gone, whenever the next compile looks.
  for (int i = 0; i < 200 && kill(started()[0], 0) == 0 && !HasUnreapedChild(); i++) {
    usleep(5000);
  }
  const Outcome next = Compile(L"plain.vs");
  EXPECT_EQ(next.result, S_OK) << next.messages;
  EXPECT_EQ(started().size(), 2u);
  EXPECT_EQ(platformtest::CompilerStops(), stops) << "no compile was cut short";
}

}  // namespace

namespace {

// What a source refused before any compile says, and that it is refused
// at once: nothing read from a FIFO or a device, nothing held of a file
// past the limit.
TEST_F(CompilerProcessTest, ASourceThatIsNoRegularFileOrTooLargeIsRefusedAtOnce) {
  const std::filesystem::path fifo = folder / "fifo.vs";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path zero = folder / "zero.vs";
  std::filesystem::create_symlink("/dev/zero", zero);
  const std::filesystem::path sparse = folder / "sparse.vs";
  {
    const int file = open(sparse.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(ftruncate(file, off_t{2} << 30), 0);
    close(file);
  }
  const std::filesystem::path over = folder / "over.vs";
  {
    std::ifstream plain("plain.vs");
    std::ofstream out(over);
    out << plain.rdbuf() << "\n// ";
    out << std::string((16u << 20) - static_cast<size_t>(out.tellp()), 'x') << "\n";
  }
  const std::filesystem::path socketPath = folder / "socket.vs";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  struct Case {
    const char* what;
    std::filesystem::path file;
    const char* said;
  };
  const Case cases[] = {
      {"a FIFO", fifo, "is a FIFO, not a regular file"},
      {"a link to /dev/zero", zero, "is a character device, not a regular file"},
      {"a socket", socketPath, "is a socket, not a regular file"},
      {"2 GiB", sparse, "is 2147483648 bytes, more than the 16 MiB a source may be"},
      {"one byte past 16 MiB", over, "is 16777217 bytes, more than the 16 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const long stops = platformtest::CompilerStops();
    const auto began = std::chrono::steady_clock::now();
    const Outcome refused = Compile(c.file.wstring().c_str());
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
    EXPECT_EQ(refused.result, E_FAIL);
    EXPECT_FALSE(refused.code);
    EXPECT_EQ(refused.messages.rfind(c.file.string() + ": error: the shader source ", 0), 0u)
        << refused.messages;
    EXPECT_NE(refused.messages.find(c.said), std::string::npos) << refused.messages;
    EXPECT_EQ(platformtest::CompilerStops(), stops) << "the compiler was not asked";
  }
  close(listener);

  // Exactly the limit is a source like any other.
  std::filesystem::resize_file(over, 16u << 20);
  const Outcome atLimit = Compile(over.wstring().c_str());
  EXPECT_EQ(atLimit.result, S_OK) << atLimit.messages.substr(0, 300);
}

}  // namespace
