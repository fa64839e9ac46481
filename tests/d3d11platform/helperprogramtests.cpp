// The platform's two helper programs, the HLSL compiler (engine-hlslc, run
// by the compile calls) and the DXBC translator (engine-dxbc, run by the
// device's shader calls), are run alike: each within memory and CPU-time
// limits of its own, which end a request that passes them as a failed call
// naming the limit; in a process group of its own, ended with it; writing
// nowhere but its socket; and dying with the process that started it. Each
// case is tried on both programs.

#include <windows.h>
#include <d3d11.h>
#include <d3dcompiler.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <platformtest/compilerseam.h>
#include <platformtest/dxbcseam.h>
#include <platformtest/faultseam.h>

#include "dxbcchecksum.h"
#include "hresult.h"

namespace {

using std::chrono::milliseconds;

// False once the process is gone, or a zombie that nobody reaps.
bool Alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) {
    return false;
  }
  const std::string::size_type close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

bool GoneWithin(pid_t pid, milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (Alive(pid)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    usleep(5000);
  }
  return true;
}

// The first line of a file the stand-ins write, once it is there.
std::string WrittenLine(const std::filesystem::path& file) {
  for (int i = 0; i < 400; i++) {
    std::ifstream in(file);
    std::string line;
    if (std::getline(in, line) && !line.empty()) {
      return line;
    }
    usleep(5000);
  }
  return std::string();
}

bool HasUnreapedChild() {
  siginfo_t info{};
  return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

std::string CapturedStderr(const std::function<void()>& run) {
  std::fflush(stderr);
  FILE* file = std::tmpfile();
  if (file == nullptr) return "(no temporary file)";
  const int saved = dup(2);
  dup2(fileno(file), 2);
  run();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  std::rewind(file);
  char buffer[512];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

std::vector<std::uint8_t> LoadCompiled(const char* name) {
  const std::string path = std::string("../../d3d11/programs/compiled/") + name;
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (bytes.empty()) ADD_FAILURE() << path << " cannot be read.";
  return bytes;
}

// The vertex-colour program of shader model 4 with more instructions
// before its closing ret (a 708-byte program: its code chunk at 0x120,
// ret its last token), the container's sizes and checksum made good.
std::string VertexProgramWith(const std::vector<std::uint8_t>& inserted) {
  std::vector<std::uint8_t> bytes = LoadCompiled("vertexcolor.vs_4_0.cso");
  if (bytes.size() != 708) {
    ADD_FAILURE() << "vertexcolor.vs_4_0.cso is not the 708 bytes the layout was read from.";
    return std::string();
  }
  bytes.insert(bytes.end() - 4, inserted.begin(), inserted.end());
  auto put = [&](std::size_t at, std::size_t value) {
    for (int i = 0; i < 4; i++) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  put(0x18, bytes.size());                 // the container
  put(0x124, bytes.size() - 0x128);        // the code chunk
  put(0x12c, (bytes.size() - 0x128) / 4);  // its program, in tokens
  SealDxbc(bytes);
  return std::string(bytes.begin(), bytes.end());
}

// Copies of one instruction of the program (mov r0, v1) that are only
// long: translating them takes memory with their number.
std::string LongVertexProgram(int moves) {
  const std::vector<std::uint8_t> program = LoadCompiled("vertexcolor.vs_4_0.cso");
  if (program.size() != 708) return std::string();
  std::vector<std::uint8_t> inserted;
  for (int i = 0; i < moves; i++) {
    inserted.insert(inserted.end(), program.begin() + 0x16c, program.begin() + 0x180);
  }
  return VertexProgramWith(inserted);
}

// Conditions nested in one another, which the translator takes CPU time
// for out of all proportion to their length (seconds for some hundreds).
std::string NestedVertexProgram(int depth) {
  const std::uint8_t ifNonZero[] = {0x1f, 0x00, 0x00, 0x03, 0x0a, 0x00, 0x10, 0x00, 0, 0, 0, 0};
  const std::uint8_t endIf[] = {0x15, 0x00, 0x00, 0x01};
  std::vector<std::uint8_t> inserted;
  for (int i = 0; i < depth; i++) inserted.insert(inserted.end(), ifNonZero, ifNonZero + 12);
  for (int i = 0; i < depth; i++) inserted.insert(inserted.end(), endIf, endIf + 4);
  return VertexProgramWith(inserted);
}

// The define chain doubles at each step: its uses expand to 2^depth tokens.
std::string Chain(int depth, const std::string& use) {
  std::string source = "#define X0 1\n";
  for (int i = 1; i <= depth; i++) {
    source += "#define X" + std::to_string(i) + " (X" + std::to_string(i - 1) + "+X" +
              std::to_string(i - 1) + ")\n";
  }
  return source + use;
}

const char* const Entry = "float4 main(float4 p : POSITION) : SV_POSITION";

struct Asked {
  HRESULT result = S_OK;
  std::string said;  // the compiler's messages; the debug device's line
};

// One of the two programs and the calls that reach it.
struct Helper {
  const char* name;
  void (*use)(const std::string&);
  void (*timeLimit)(milliseconds);
  void (*limits)(unsigned, unsigned);
  int (*running)();
  // A request that the program answers at once.
  std::string plain;
  // The call that sends input to the program.
  std::function<Asked(const std::string& input)> ask;
};

class HelperProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    char name[] = "/tmp/helperprograms-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
    ASSERT_TRUE(Succeeded(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr,
                                            D3D11_CREATE_DEVICE_DEBUG, &level, 1, D3D11_SDK_VERSION,
                                            &device, nullptr, nullptr)));
    const std::string vertexProgram = VertexProgramWith({});
    ASSERT_FALSE(vertexProgram.empty());
    helpers = {
        {"engine-hlslc", platformtest::UseCompilerProgram, platformtest::SetCompileTimeLimit,
         platformtest::SetCompilerLimits, platformtest::RunningCompiler,
         std::string(Entry) + " { return p; }\n",
         [](const std::string& input) { return Compile(input); }},
        {"engine-dxbc", platformtest::UseDxbcTranslator, platformtest::SetDxbcTimeLimit,
         platformtest::SetDxbcLimits, platformtest::RunningDxbcTranslator, vertexProgram,
         [this](const std::string& input) { return Translate(input); }},
    };
    for (const Helper& helper : helpers) {
      SCOPED_TRACE(helper.name);
      ExpectWorking(helper);
    }
    liveAtStart = platformtest::LiveObjectCount();
  }

  void TearDown() override {
    for (const Helper& helper : helpers) {
      helper.use("");
      helper.timeLimit(milliseconds(0));
      helper.limits(0, 0);
    }
    EXPECT_FALSE(HasUnreapedChild());
    EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart);
    if (device != nullptr) {
      EXPECT_EQ(0u, device->Release());
    }
    std::filesystem::remove_all(folder);
  }

  static Asked Compile(const std::string& source) {
    ID3DBlob* code = nullptr;
    ID3DBlob* messages = nullptr;
    Asked asked;
    asked.result = D3DCompile(source.data(), source.size(), "runaway.vs", nullptr, nullptr, "main",
                              "vs_5_0", 0, 0, &code, &messages);
    if (code != nullptr) code->Release();
    if (messages != nullptr) {
      asked.said.assign(static_cast<const char*>(messages->GetBufferPointer()),
                        messages->GetBufferSize());
      messages->Release();
    }
    return asked;
  }

  Asked Translate(const std::string& bytecode) {
    Asked asked;
    ID3D11VertexShader* shader = nullptr;
    asked.said = CapturedStderr([&] {
      asked.result = device->CreateVertexShader(bytecode.data(), bytecode.size(), nullptr, &shader);
    });
    if (shader != nullptr) shader->Release();
    return asked;
  }

  // The real program (started afresh) answers again.
  void ExpectWorking(const Helper& helper) {
    helper.use("");
    const Asked again = helper.ask(helper.plain);
    EXPECT_EQ(again.result, S_OK) << again.said;
  }

  std::string Script(const std::string& name, const std::string& body) {
    const std::filesystem::path path = folder / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
  }

  std::string Beside(const char* program) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / program).string();
  }

  ID3D11Device* device = nullptr;
  std::vector<Helper> helpers;
  std::filesystem::path folder;
  long liveAtStart = 0;
};

// A request that needs more than the program's memory or CPU time ends as
// a failed call naming the limit, where the program would have answered
// without it; the next request has a working program. The time a call may
// take is made long, so that the CPU time ends it even on a loaded machine.
TEST_F(HelperProgramTest, ARequestPastTheProgramsLimitsFailsNamingTheLimit) {
  struct Case {
    const char* name;
    std::size_t helper;  // in helpers
    std::string input;
    unsigned memoryMiB, cpuSeconds;
    HRESULT result;
    const char* said;
  };
  const Case cases[] = {
      // Held as a token stream: memory grows with the expansion.
      {"compiler, memory", 0, Chain(24, std::string(Entry) + " { return p * X24; }\n"), 64, 0,
       E_FAIL, "runaway.vs: error: the HLSL compiler ran out of memory (its limit is 64 MiB)"},
      // Evaluated by the preprocessor: CPU time without memory.
      {"compiler, CPU time", 0,
       Chain(40, "#if X40 > 0\n#endif\n" + std::string(Entry) + " { return p; }\n"), 0, 1, E_FAIL,
       "runaway.vs: error: the HLSL compiler ran past its CPU-time limit of 1 seconds"},
      // 20 MB of bytecode, which takes 300 MiB to translate.
      {"translator, memory", 1, LongVertexProgram(1000000), 16, 0, E_INVALIDARG,
       "D3D11 ERROR: ID3D11Device::CreateVertexShader: the DXBC bytecode could not be "
       "translated: the DXBC translator ran out of memory (its limit is 16 MiB)"},
      // 700 nested conditions: seconds of CPU time in a few MiB.
      {"translator, CPU time", 1, NestedVertexProgram(700), 0, 1, E_INVALIDARG,
       "D3D11 ERROR: ID3D11Device::CreateVertexShader: the DXBC bytecode could not be "
       "translated: the DXBC translator ran past its CPU-time limit of 1 seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef __SANITIZE_ADDRESS__
    // The program's address-space limit counts from what it has at its
    // start, which holds the sanitizer's whole reserved heap: no limit.
    if (c.memoryMiB != 0) {
      continue;
    }
#endif
    ASSERT_FALSE(c.input.empty());
    const Helper& helper = helpers[c.helper];
    helper.limits(c.memoryMiB, c.cpuSeconds);
    helper.timeLimit(std::chrono::minutes(5));
    const Asked failed = helper.ask(c.input);
    EXPECT_EQ(failed.result, c.result) << failed.said;
    EXPECT_EQ(failed.said.rfind(c.said, 0), 0u) << failed.said;
    helper.limits(0, 0);
    helper.timeLimit(milliseconds(0));
    ExpectWorking(helper);
  }
}

// A stand-in for the program says where its output goes and which group it
// leads, then hangs in a child: its output goes nowhere, and the child ends
// with it once the call gives up on it.
TEST_F(HelperProgramTest, TheProgramWritesNowhereAndEndsWithWhatItStarted) {
  for (const Helper& helper : helpers) {
    SCOPED_TRACE(helper.name);
    const std::filesystem::path said = folder / (std::string(helper.name) + ".said");
    const std::filesystem::path child = folder / (std::string(helper.name) + ".child");
    helper.use(Script(std::string(helper.name) + "-stand-in",
                      "echo \"$(readlink /proc/$$/fd/1) $(readlink /proc/$$/fd/2) $$ $(cut -d' ' "
                      "-f5 /proc/$$/stat)\" > '" +
                          said.string() + "'\nsleep 30 &\necho $! > '" + child.string() +
                          "'\nwait"));
    helper.timeLimit(milliseconds(300));
    const Asked failed = helper.ask(helper.plain);
    EXPECT_TRUE(FAILED(failed.result));
    EXPECT_NE(failed.said.find("did not finish within 0.3 seconds"), std::string::npos)
        << failed.said;
    char out[64] = {}, error[64] = {};
    long pid = 0, group = 0;
    ASSERT_EQ(std::sscanf(WrittenLine(said).c_str(), "%63s %63s %ld %ld", out, error, &pid, &group),
              4);
    EXPECT_STREQ(out, "/dev/null");
    EXPECT_STREQ(error, "/dev/null");
    EXPECT_EQ(group, pid) << "not the leader of a group of its own";
    const pid_t sleeper = static_cast<pid_t>(std::atol(WrittenLine(child).c_str()));
    ASSERT_GT(sleeper, 0);
    EXPECT_TRUE(GoneWithin(sleeper, milliseconds(1000))) << "its child is left";
    if (Alive(sleeper)) {
      kill(sleeper, SIGKILL);
    }
    helper.timeLimit(milliseconds(0));
    ExpectWorking(helper);
  }
}

// The real program ends when the process that started it does, and at
// once when the process it was started for is no longer its parent.
TEST_F(HelperProgramTest, TheProgramDiesWithItsParent) {
  for (const Helper& helper : helpers) {
    SCOPED_TRACE(helper.name);
    const std::string real = Beside(helper.name);
    const std::filesystem::path fifo = folder / (std::string(helper.name) + ".channel");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path started = folder / (std::string(helper.name) + ".started");
    // A stand-in parent: the program reads a FIFO that never ends.
    const std::string parent = Script(std::string(helper.name) + "-parent",
                                      "'" + real + "' --parent=$$ 0<>'" + fifo.string() +
                                          "' &\necho $! > '" + started.string() + "'\nwait");
    const pid_t shell = fork();
    ASSERT_GE(shell, 0);
    if (shell == 0) {
      execl(parent.c_str(), parent.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const pid_t program = static_cast<pid_t>(std::atol(WrittenLine(started).c_str()));
    ASSERT_GT(program, 0);
    usleep(100000);
    EXPECT_TRUE(Alive(program)) << "the program ended by itself";
    ASSERT_EQ(kill(shell, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(shell, &status, 0), shell);
    EXPECT_TRUE(GoneWithin(program, milliseconds(1000))) << "the program outlived its parent";
    if (Alive(program)) {
      kill(program, SIGKILL);
    }
    // Started for another parent (the one it was meant for gone before it ran).
    const std::string command = "'" + real + "' --parent=1 </dev/null";
    const int ended = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 1) << ended;
  }
}

}  // namespace
