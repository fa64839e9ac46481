#include "compilerprocess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../common/faultpoints.h"
#include "../common/memoryblob.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char* const ProgramName = "engine-hlslc";
const std::chrono::milliseconds DefaultTimeLimit(60000);
// A program that closed its end is given this long to be gone before it is
// killed.
const std::chrono::milliseconds ExitWait(2000);
// No compiled program or message comes near this; a longer answer is broken.
const std::uint64_t LongestReply = 256u << 20;

std::string ErrorText(int error) {
  char buffer[128];
  // The GNU strerror_r, which may or may not use the buffer.
  return strerror_r(error, buffer, sizeof buffer);
}

std::string ProgramBesideExecutable() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    return std::string();
  }
  std::string executable(path, static_cast<size_t>(length));
  return executable.substr(0, executable.find_last_of('/') + 1) + ProgramName;
}

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) {
    return 0;
  }
  // Rounded up, so that a wait never ends just short of the deadline.
  return static_cast<int>(left.count()) + 1;
}

// How one exchange with the program ended.
enum class Outcome { Answered, Closed, TimedOut, Broken };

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

// The running compiler program, if any, and what tests asked of it.
class Helper {
public:
  // At the viewer's exit the program sees its socket close and ends.
  ~Helper() { Stop(true); }

  std::mutex guard;
  std::string programOverride;
  std::chrono::milliseconds timeLimit{0};
  long stops = 0;

  bool Running() const { return pid > 0; }

  // Starts the program, asking it to warm its tables up first when warm;
  // on failure says why in failure.
  bool Start(std::string& failure, bool warm = false);

  // One request and its reply; on Outcome::Answered body holds the reply.
  Outcome Exchange(const std::string& request, std::string& body, int& error);

  // Ends the program: killed at once, or (gently) given its closed socket
  // and a moment to end by itself first. Says how it ended.
  std::string Stop(bool gently);

  // A program that ended since the last compile is reaped, so that the
  // next compile starts a fresh one instead of meeting a dead socket.
  void ReapIfGone();

private:
  std::string Reap(bool wait);

  pid_t pid = -1;
  int socketEnd = -1;
};

bool Helper::Start(std::string& failure, bool warm) {
  const std::string program = programOverride.empty() ? ProgramBesideExecutable() : programOverride;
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
    failure = "the HLSL compiler program \"" + program + "\" could not be started: " + ErrorText(error);
    return false;
  }
  socketEnd = ends[0];
  return true;
}

Outcome Helper::Exchange(const std::string& request, std::string& body, int& error) {
  const std::chrono::milliseconds limit =
      timeLimit.count() > 0 ? timeLimit : DefaultTimeLimit;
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

std::string Helper::Stop(bool gently) {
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

void Helper::ReapIfGone() {
  if (pid > 0 && !Reap(false).empty()) {
    close(socketEnd);
    socketEnd = -1;
  }
}

// How the program ended, once it has: reaped within ExitWait when wait is
// true (killed after that), or only if already over. Empty when it has not
// ended (wait false).
std::string Helper::Reap(bool wait) {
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

Helper& TheHelper() {
  static Helper helper;
  return helper;
}

// The compiler's own messages name the file as "file:line: error: ...";
// the program's failures are told the same way.
std::string FailureText(const std::string& fileName, const std::string& what) {
  return fileName + ": error: " + what + "\n";
}

HRESULT MessageBlob(const std::string& text, ID3D10Blob** messages) {
  if (messages == nullptr || text.empty()) {
    return S_OK;
  }
  // A terminating zero counted in the size, as the Windows compiler's
  // message blobs have.
  return MemoryBlob::Create(text.c_str(), text.size() + 1, messages);
}

// A compile that did not come back from the program: E_FAIL (or result)
// with the text.
HRESULT Failed(const std::string& fileName, const std::string& what, ID3D10Blob** messages,
               HRESULT result = E_FAIL) {
  HRESULT made = MessageBlob(FailureText(fileName, what), messages);
  return FAILED(made) ? made : result;
}

HRESULT Answer(const HlslCompiler::Result& reply, ID3D10Blob** code, ID3D10Blob** messages) {
  HRESULT made = MessageBlob(reply.messages, messages);
  if (FAILED(made)) {
    return made;
  }
  if (reply.status != HlslCompiler::Status::Compiled) {
    return reply.status == HlslCompiler::Status::OutOfMemory ? E_OUTOFMEMORY : E_FAIL;
  }
  made = MemoryBlob::Create(reply.code.data(), reply.code.size(), code);
  if (FAILED(made) && messages != nullptr && *messages != nullptr) {
    (*messages)->Release();
    *messages = nullptr;
  }
  return made;
}

HRESULT CompileLocked(Helper& helper, const CompilerWire::Request& request, ID3D10Blob** code,
                      ID3D10Blob** messages) {
  const std::string& file = request.fileName;
  HRESULT injected = FaultPoints::Check("CompilerProcess::Compile");
  if (FAILED(injected)) {
    char text[96];
    std::snprintf(text, sizeof text, "the HLSL compiler program could not be run (0x%08X)",
                  static_cast<unsigned int>(injected));
    return Failed(file, text, messages, injected);
  }
  const std::string message = CompilerWire::EncodeRequest(request);

  helper.ReapIfGone();
  std::string failure;
  if (!helper.Running() && !helper.Start(failure)) {
    return Failed(file, failure, messages);
  }
  std::string body;
  int error = 0;
  const Outcome outcome = helper.Exchange(message, body, error);
  HlslCompiler::Result reply;
  if (outcome == Outcome::Answered && CompilerWire::DecodeReply(body, reply)) {
    // A program out of memory ends itself after saying so.
    if (reply.status == HlslCompiler::Status::OutOfMemory) {
      helper.Stop(true);
      if (reply.messages.empty()) {
        reply.messages = FailureText(file, "the HLSL compiler ran out of memory");
      }
    }
    // The shader classes read a failure without text as a missing file;
    // the compiler, short of memory, can fail without a word.
    if (reply.status == HlslCompiler::Status::Failed && reply.messages.empty()) {
      reply.messages = FailureText(file, "the HLSL compiler failed without a message");
    }
    return Answer(reply, code, messages);
  }

  helper.stops++;
  switch (outcome) {
    case Outcome::Closed:
      return Failed(file, "the HLSL compiler " + helper.Stop(true) + " while compiling this file",
                    messages);
    case Outcome::TimedOut: {
      helper.Stop(false);
      const auto limit = helper.timeLimit.count() > 0 ? helper.timeLimit : DefaultTimeLimit;
      char text[128];
      std::snprintf(text, sizeof text,
                    "the HLSL compiler did not finish within %.1f seconds and was stopped",
                    static_cast<double>(limit.count()) / 1000.0);
      return Failed(file, text, messages);
    }
    case Outcome::Answered:
      helper.Stop(false);
      return Failed(file, "the HLSL compiler's answer could not be read, and the compiler was stopped",
                    messages);
    case Outcome::Broken:
      break;
  }
  helper.Stop(false);
  return Failed(file, "the HLSL compiler could not be reached (" + ErrorText(error) +
                          "), and was stopped",
                messages);
}

}  // namespace

HRESULT CompilerProcess::Compile(const CompilerWire::Request& request, ID3D10Blob** code,
                                 ID3D10Blob** messages) {
  Helper& helper = TheHelper();
  std::lock_guard<std::mutex> lock(helper.guard);
  try {
    return CompileLocked(helper, request, code, messages);
  } catch (const std::bad_alloc&) {
    // An answer may be left unread on the socket: the next compile starts
    // a fresh program.
    helper.Stop(false);
    throw;
  }
}

void CompilerProcess::StartAhead() {
  Helper& helper = TheHelper();
  std::lock_guard<std::mutex> lock(helper.guard);
  try {
    std::string failure;
    if (!helper.Running()) {
      helper.Start(failure, true);
    }
  } catch (const std::bad_alloc&) {
  }
}

void CompilerProcess::UseProgram(const std::string& path) {
  Helper& helper = TheHelper();
  std::lock_guard<std::mutex> lock(helper.guard);
  helper.Stop(false);
  helper.programOverride = path;
}

void CompilerProcess::SetTimeLimit(std::chrono::milliseconds limit) {
  Helper& helper = TheHelper();
  std::lock_guard<std::mutex> lock(helper.guard);
  helper.Stop(false);
  helper.timeLimit = limit;
}

long CompilerProcess::Stops() {
  Helper& helper = TheHelper();
  std::lock_guard<std::mutex> lock(helper.guard);
  return helper.stops;
}
