#include "compilerprogram.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "compilerwire.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using Outcome = CompilerProgram::Outcome;

const char* const ProgramName = "engine-hlslc";
// A program that closed its end is given this long to be gone before it is
// killed.
const std::chrono::milliseconds ExitWait(2000);
// No compiled program or message comes near this; a longer answer is broken.
const std::uint64_t LongestReply = 256u << 20;

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) {
    return 0;
  }
  // Rounded up, so that a wait never ends just short of the deadline.
  return static_cast<int>(left.count()) + 1;
}

// Waits until fd is ready for events or the deadline has passed.
Outcome WaitFor(int fd, short events, Clock::time_point deadline, int& error) {
  for (;;) {
    if (Clock::now() >= deadline) {
      return Outcome::TimedOut;
    }
    pollfd entry{fd, events, 0};
    int ready = poll(&entry, 1, MillisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready < 0) {
      error = errno;
      return Outcome::Broken;
    }
    if (ready > 0) {
      return Outcome::Answered;
    }
  }
}

// The socket never raises SIGPIPE: a program gone shows as a closed socket.
Outcome SendAll(int fd, std::string_view bytes, Clock::time_point deadline, int& error) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      done += static_cast<size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      Outcome waited = WaitFor(fd, POLLOUT, deadline, error);
      if (waited != Outcome::Answered) {
        return waited;
      }
      continue;
    }
    if (sent < 0 && (errno == EPIPE || errno == ECONNRESET)) {
      return Outcome::Closed;
    }
    error = sent < 0 ? errno : EIO;
    return Outcome::Broken;
  }
  return Outcome::Answered;
}

Outcome ReceiveExactly(int fd, char* bytes, size_t size, Clock::time_point deadline, int& error) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = recv(fd, bytes + done, size - done, MSG_DONTWAIT);
    if (got > 0) {
      done += static_cast<size_t>(got);
      continue;
    }
    if (got == 0) {
      return Outcome::Closed;
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      Outcome waited = WaitFor(fd, POLLIN, deadline, error);
      if (waited != Outcome::Answered) {
        return waited;
      }
      continue;
    }
    if (errno == ECONNRESET) {
      return Outcome::Closed;
    }
    error = errno;
    return Outcome::Broken;
  }
  return Outcome::Answered;
}

}  // namespace

std::string CompilerProgram::BesideExecutable() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    return std::string();
  }
  std::string executable(path, static_cast<size_t>(length));
  return executable.substr(0, executable.find_last_of('/') + 1) + ProgramName;
}

std::string CompilerProgram::ErrorText(int error) {
  char buffer[128];
  // The GNU strerror_r, which may or may not use the buffer.
  return strerror_r(error, buffer, sizeof buffer);
}

bool CompilerProgram::Start(const std::string& program, bool warm, const Limits& limits,
                            std::string& failure) {
  if (program.empty()) {
    failure = "the HLSL compiler program could not be found: the running program's path is unknown";
    return false;
  }
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    failure = "the HLSL compiler program could not be started: " + ErrorText(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  int error = posix_spawn_file_actions_init(&actions);
  if (error == 0) {
    error = posix_spawnattr_init(&attributes);
    if (error != 0) {
      posix_spawn_file_actions_destroy(&actions);
    }
  }
  if (error == 0) {
    // The program's end of the socket is its fd 0; none of the viewer's
    // other descriptors (windows, devices) go with it.
    error = posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    if (error == 0) {
      error = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    if (error == 0) {
      error = posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    if (error == 0) {
      error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    }
    // Default signal handling and no blocked signals, whatever the viewer
    // set for itself: a crash must end the program.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    if (error == 0) {
      error = posix_spawnattr_setsigdefault(&attributes, &all);
    }
    if (error == 0) {
      error = posix_spawnattr_setsigmask(&attributes, &none);
    }
    // A group of its own: what it starts is ended with it, and a terminal's
    // Ctrl+C reaches the viewer, whose end ends the program.
    if (error == 0) {
      error = posix_spawnattr_setpgroup(&attributes, 0);
    }
    if (error == 0) {
      error = posix_spawnattr_setflags(
          &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    }
    char parent[32], memory[32], cpu[32];
    std::snprintf(parent, sizeof parent, "--parent=%ld", static_cast<long>(getpid()));
    std::snprintf(memory, sizeof memory, "--memory-limit=%u", limits.memoryMiB);
    std::snprintf(cpu, sizeof cpu, "--cpu-limit=%u", limits.cpuSeconds);
    char warmUp[] = "--warm-up";
    char* arguments[] = {
        const_cast<char*>(program.c_str()), parent, memory, cpu, warm ? warmUp : nullptr, nullptr};
    pid_t started = -1;
    if (error == 0) {
      error = posix_spawn(&started, program.c_str(), &actions, &attributes, arguments, environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error == 0) {
      pid = started;
    }
  }
  close(ends[1]);
  if (error != 0) {
    close(ends[0]);
    failure =
        "the HLSL compiler program \"" + program + "\" could not be started: " + ErrorText(error);
    return false;
  }
  socketEnd = ends[0];
  return true;
}

Outcome CompilerProgram::Exchange(const std::string& head, std::string_view source,
                                  std::chrono::milliseconds limit, std::string& body, int& error) {
  const Clock::time_point deadline = Clock::now() + limit;
  Outcome outcome = SendAll(socketEnd, head, deadline, error);
  if (outcome == Outcome::Answered) {
    outcome = SendAll(socketEnd, source, deadline, error);
  }
  if (outcome == Outcome::Closed) {
    // A program that ended before reading the whole request may have said
    // why first (a request larger than its memory).
    int unused = 0;
    return Receive(deadline, body, unused) == Outcome::Answered ? Outcome::Answered
                                                                : Outcome::Closed;
  }
  if (outcome != Outcome::Answered) {
    return outcome;
  }
  return Receive(deadline, body, error);
}

Outcome CompilerProgram::Receive(Clock::time_point deadline, std::string& body, int& error) {
  char header[CompilerWire::HeaderSize];
  Outcome outcome = ReceiveExactly(socketEnd, header, sizeof header, deadline, error);
  if (outcome != Outcome::Answered) {
    return outcome;
  }
  const std::uint64_t length = CompilerWire::BodyLength(header);
  if (length > LongestReply) {
    // Read as an answer that does not decode.
    body.clear();
    return Outcome::Answered;
  }
  body.assign(static_cast<size_t>(length), '\0');
  return ReceiveExactly(socketEnd, &body[0], body.size(), deadline, error);
}

std::string CompilerProgram::Stop(bool gently) {
  if (socketEnd >= 0) {
    close(socketEnd);
    socketEnd = -1;
  }
  if (pid <= 0) {
    return std::string();
  }
  if (!gently) {
    kill(-pid, SIGKILL);
  }
  return Reap(true);
}

void CompilerProgram::ReapIfGone() {
  if (pid > 0 && !Reap(false).empty()) {
    close(socketEnd);
    socketEnd = -1;
  }
}

// How the program ended, once it has: reaped within ExitWait when wait is
// true (killed after that), or only if already over. Empty when it has not
// ended (wait false). What is left of its group is killed before the
// program is reaped, while its number cannot yet be anyone else's.
std::string CompilerProgram::Reap(bool wait) {
  const Clock::time_point giveUp = Clock::now() + ExitWait;
  bool killed = false;
  siginfo_t info{};
  for (;;) {
    info.si_pid = 0;
    int waited = waitid(P_PID, static_cast<id_t>(pid), &info,
                        WEXITED | WNOWAIT | (wait && killed ? 0 : WNOHANG));
    if (waited < 0 && errno == EINTR) {
      continue;
    }
    if (waited < 0) {
      // Reaped by someone else (SIGCHLD ignored): how it ended is unknown.
      kill(-pid, SIGKILL);
      pid = -1;
      endSignal = 0;
      return "stopped";
    }
    if (info.si_pid == pid) {
      break;
    }
    if (!wait) {
      return std::string();
    }
    if (Clock::now() >= giveUp) {
      kill(-pid, SIGKILL);
      killed = true;
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  pid = -1;
  endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  char text[96];
  if (WIFSIGNALED(status)) {
    const char* name = sigabbrev_np(WTERMSIG(status));
    std::snprintf(text, sizeof text, "stopped with signal %d (SIG%s)", WTERMSIG(status),
                  name != nullptr ? name : "?");
  } else {
    std::snprintf(text, sizeof text, "stopped with exit status %d", WEXITSTATUS(status));
  }
  return text;
}
