#include "compilerprogram.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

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
Outcome SendAll(int fd, const std::string& bytes, Clock::time_point deadline, int& error) {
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

bool CompilerProgram::Start(const std::string& program, bool warm, std::string& failure) {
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
    if (error == 0) {
      error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    char warmUp[] = "--warm-up";
    char* arguments[] = {const_cast<char*>(program.c_str()), warm ? warmUp : nullptr, nullptr};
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

Outcome CompilerProgram::Exchange(const std::string& request, std::chrono::milliseconds limit,
                                  std::string& body, int& error) {
  const Clock::time_point deadline = Clock::now() + limit;
  Outcome outcome = SendAll(socketEnd, request, deadline, error);
  if (outcome != Outcome::Answered) {
    return outcome;
  }
  char header[CompilerWire::HeaderSize];
  outcome = ReceiveExactly(socketEnd, header, sizeof header, deadline, error);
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
    kill(pid, SIGKILL);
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
// ended (wait false).
std::string CompilerProgram::Reap(bool wait) {
  const Clock::time_point giveUp = Clock::now() + ExitWait;
  bool killed = false;
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, wait && killed ? 0 : WNOHANG);
    if (done < 0 && errno == EINTR) {
      continue;
    }
    if (done < 0) {
      // Reaped by someone else (SIGCHLD ignored): how it ended is unknown.
      pid = -1;
      return "stopped";
    }
    if (done == pid) {
      break;
    }
    if (!wait) {
      return std::string();
    }
    if (Clock::now() >= giveUp) {
      kill(pid, SIGKILL);
      killed = true;
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  pid = -1;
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
