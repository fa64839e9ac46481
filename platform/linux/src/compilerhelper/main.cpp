// The viewer's HLSL compiler program. The viewer starts it beside itself and
// keeps it for its compiles: a request on the socket at fd 0, the reply back
// on the same socket, until the viewer closes its end. A source that
// crashes the compiler library ends this program, not the viewer.
//
//   engine-hlslc [--parent=PID] [--memory-limit=MIB] [--cpu-limit=SECONDS] [--warm-up]
//
// --parent names the viewer: the program ends when it does (and at once
// when it is already gone). --memory-limit bounds the address space it may
// take beyond what it has at its start, --cpu-limit the CPU time of each
// compile (SIGXCPU ends it past that); zero or absent, none. --warm-up builds
// the compiler's tables for both stages before the first request, while the
// viewer that started it early does other work.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "compiler/compilerwire.h"
#include "compiler/hlslcompiler.h"

namespace {

const int Channel = 0;

enum class Got { All, End, Broken };

Got ReadExactly(char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = read(Channel, bytes + done, size - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return Got::Broken;
    }
    if (got == 0) {
      return done == 0 ? Got::End : Got::Broken;
    }
    done += static_cast<size_t>(got);
  }
  return Got::All;
}

bool WriteAll(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(Channel, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

struct Arguments {
  long parent = 0;
  unsigned long memoryMiB = 0;
  unsigned long cpuSeconds = 0;
  bool warm = false;
};

Arguments Parse(int argc, char** argv) {
  Arguments given;
  for (int i = 1; i < argc; i++) {
    const char* argument = argv[i];
    if (std::strncmp(argument, "--parent=", 9) == 0) {
      given.parent = std::strtol(argument + 9, nullptr, 10);
    } else if (std::strncmp(argument, "--memory-limit=", 15) == 0) {
      given.memoryMiB = std::strtoul(argument + 15, nullptr, 10);
    } else if (std::strncmp(argument, "--cpu-limit=", 12) == 0) {
      given.cpuSeconds = std::strtoul(argument + 12, nullptr, 10);
    } else if (std::strcmp(argument, "--warm-up") == 0) {
      given.warm = true;
    }
  }
  return given;
}

// The address space in use now: the program's libraries, and under
// AddressSanitizer its reserved shadow, which the limit must not count.
rlim_t AddressSpaceNow() {
  unsigned long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%lu", &pages) != 1) {
      pages = 0;
    }
    std::fclose(statm);
  }
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

void LimitMemory(unsigned long mebibytes) {
  if (mebibytes == 0) {
    return;
  }
  const rlim_t now = AddressSpaceNow();
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = now + (static_cast<rlim_t>(mebibytes) << 20);
  setrlimit(RLIMIT_AS, &limit);
}

// RLIMIT_CPU counts the program's whole life: each compile gets the limit
// on top of what the program has used so far (rounded up to a second).
void LimitNextCompile(unsigned long seconds) {
  if (seconds == 0) {
    return;
  }
  rusage usage{};
  rlimit limit{};
  if (getrusage(RUSAGE_SELF, &usage) != 0 || getrlimit(RLIMIT_CPU, &limit) != 0) {
    return;
  }
  const rlim_t used = static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1;
  limit.rlim_cur = used + seconds;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
  }
  setrlimit(RLIMIT_CPU, &limit);
}

HlslCompiler::Result Answer(const std::string& body) {
  CompilerWire::Request request;
  if (!CompilerWire::DecodeRequest(body, request)) {
    HlslCompiler::Result refused;
    refused.status = HlslCompiler::Status::Failed;
    refused.messages = "the compiler program could not read the request\n";
    return refused;
  }
  return HlslCompiler::Compile(request.source, request.fileName, request.options);
}

// Two programs that compile: the first compile of each stage builds
// glslang's built-in tables for it, which most of a first compile's time is.
void WarmUp() {
  HlslCompiler::Options options;
  options.entryPoint = "main";
  options.stage = HlslCompiler::Stage::Vertex;
  HlslCompiler::Compile("float4 main(float4 p : POSITION) : SV_POSITION { return p; }",
                        "warm-up.vs", options);
  options.stage = HlslCompiler::Stage::Pixel;
  HlslCompiler::Compile("float4 main() : SV_TARGET { return float4(0, 0, 0, 1); }", "warm-up.ps",
                        options);
}

}  // namespace

// Built with AddressSanitizer, the program would turn the compiler's
// crashes into reports of its own and an exit status; a crash is to end it
// on its signal, which the viewer names. (Unused in other builds.)
extern "C" const char* __asan_default_options() {
  // A memory limit reached is a std::bad_alloc, as without the sanitizer.
  return "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0:"
         "allocator_may_return_null=1";
}

int main(int argc, char** argv) {
  const Arguments given = Parse(argc, argv);
  // Dies with the viewer, wherever it is; a viewer gone before this line
  // would never send the signal.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (given.parent != 0 && getppid() != static_cast<pid_t>(given.parent)) {
    return 1;
  }
  // A crash or a CPU limit reached leaves no core file in the viewer's folder.
  rlimit noCore{};
  setrlimit(RLIMIT_CORE, &noCore);
  LimitMemory(given.memoryMiB);
  if (given.warm) {
    try {
      WarmUp();
    } catch (const std::bad_alloc&) {
      // The first compile meets the shortage again, and says so.
    }
  }
  for (;;) {
    char header[CompilerWire::HeaderSize];
    const Got got = ReadExactly(header, sizeof header);
    if (got == Got::End) {
      return 0;
    }
    if (got == Got::Broken) {
      return 1;
    }
    std::string reply;
    LimitNextCompile(given.cpuSeconds);
    try {
      std::string body(static_cast<size_t>(CompilerWire::BodyLength(header)), '\0');
      if (ReadExactly(&body[0], body.size()) != Got::All) {
        return 1;
      }
      reply = CompilerWire::EncodeReply(Answer(body));
    } catch (const std::bad_alloc&) {
      // What is left of the request may still be unread: say so, and end,
      // so that the viewer starts a fresh program for its next compile.
      HlslCompiler::Result out;
      out.status = HlslCompiler::Status::OutOfMemory;
      WriteAll(CompilerWire::EncodeReply(out));
      return 2;
    } catch (const std::length_error&) {
      return 2;
    }
    if (!WriteAll(reply)) {
      return 1;
    }
  }
}
