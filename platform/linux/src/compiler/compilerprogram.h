#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include <sys/types.h>

// One running HLSL compiler program and the viewer's end of its socket:
// started, asked one request at a time, stopped (killed, or left to end
// once its socket closes) and always reaped. Not thread-safe; its owner
// serialises the calls.
//
// The program runs in a process group of its own, which is killed with it,
// so that nothing it started outlives it; its standard output and error go
// to /dev/null, so that it writes nowhere but its socket. It is given its
// limits (memory, CPU time a compile) and the viewer's process id, and dies
// with the thread that started it (the viewer has one).
class CompilerProgram {
public:
  // How one exchange with the program ended.
  enum class Outcome { Answered, Closed, TimedOut, Broken };

  CompilerProgram() = default;
  CompilerProgram(const CompilerProgram&) = delete;
  CompilerProgram& operator=(const CompilerProgram&) = delete;
  // At the viewer's exit the program sees its socket close and ends.
  ~CompilerProgram() { Stop(true); }

  bool Running() const { return pid > 0; }
  pid_t Pid() const { return pid; }

  // What the program may use of the machine.
  struct Limits {
    unsigned memoryMiB = 0;   // address space beyond what it has at its start
    unsigned cpuSeconds = 0;  // CPU time of one compile
  };

  // Starts path (asking it to warm its tables up first when warm); on
  // failure says why in failure.
  bool Start(const std::string& path, bool warm, const Limits& limits, std::string& failure);

  // One request (head, then source's bytes) and its reply within limit; on Outcome::Answered body
  // holds the reply (empty when the reply was too long to be one), on
  // Outcome::Broken error holds the errno.
  Outcome Exchange(const std::string& head, std::string_view source,
                   std::chrono::milliseconds limit, std::string& body, int& error);

  // Ends the program: killed at once, or (gently) given its closed socket
  // and a moment to end by itself first. Says how it ended ("stopped with
  // signal 11 (SIGSEGV)"); empty when none was running.
  std::string Stop(bool gently);
  // The signal that ended the last program reaped; 0 when it exited.
  int EndSignal() const { return endSignal; }

  // A program that ended since the last exchange is reaped, so that the
  // next compile starts a fresh one instead of meeting a dead socket.
  void ReapIfGone();

  // The program beside the running executable; empty when its path is
  // unknown.
  static std::string BesideExecutable();
  static std::string ErrorText(int error);

private:
  // One reply, header and body, by the deadline.
  Outcome Receive(std::chrono::steady_clock::time_point deadline, std::string& body, int& error);
  std::string Reap(bool wait);

  pid_t pid = -1;
  int socketEnd = -1;
  int endSignal = 0;
};
