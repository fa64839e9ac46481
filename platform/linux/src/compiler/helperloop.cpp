#include "helperloop.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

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

// RLIMIT_CPU counts the program's whole life: each request gets the limit
// on top of what the program has used so far (rounded up to a second).
void LimitNextRequest(unsigned long seconds) {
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

}  // namespace

// Built with AddressSanitizer, a program would turn its library's crashes
// into reports of its own and an exit status; a crash is to end it on its
// signal, which the client names. A memory limit reached is a
// std::bad_alloc, as without the sanitizer. (Unused in other builds.)
extern "C" const char* __asan_default_options() {
  return "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0:"
         "allocator_may_return_null=1";
}

int HelperLoop::Run(int argc, char** argv, const Work& work) {
  const Arguments given = Parse(argc, argv);
  // Dies with the client, wherever it is; a client gone before this line
  // would never send the signal.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (given.parent != 0 && getppid() != static_cast<pid_t>(given.parent)) {
    return 1;
  }
  rlimit noCore{};
  setrlimit(RLIMIT_CORE, &noCore);
  LimitMemory(given.memoryMiB);
  if (given.warm && work.warmUp != nullptr) {
    try {
      work.warmUp();
    } catch (const std::bad_alloc&) {
      // The first request meets the shortage again, and says so.
    }
  }
  for (;;) {
    std::uint64_t length = 0;
    const Got got = ReadExactly(reinterpret_cast<char*>(&length), sizeof length);
    if (got == Got::End) {
      return 0;
    }
    if (got == Got::Broken || length > work.longestRequest) {
      return 1;
    }
    std::string reply;
    LimitNextRequest(given.cpuSeconds);
    try {
      std::string body(static_cast<size_t>(length), '\0');
      if (ReadExactly(&body[0], body.size()) != Got::All) {
        return 1;
      }
      reply = work.answer(body);
    } catch (const std::bad_alloc&) {
      // What is left of the request may still be unread: say so, and end,
      // so that the client starts a fresh program for its next request.
      WriteAll(work.outOfMemory());
      return 2;
    } catch (const std::length_error&) {
      return 2;
    }
    if (!WriteAll(reply)) {
      return 1;
    }
  }
}
