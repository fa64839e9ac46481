#pragma once

#include <chrono>
#include <string>

#include <sys/types.h>

// One running HLSL compiler program and the viewer's end of its socket:
// started, asked one request at a time, stopped (killed, or left to end
// once its socket closes) and always reaped. Not thread-safe; its owner
// serialises the calls.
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

  // Starts path (asking it to warm its tables up first when warm); on
  // failure says why in failure.
  bool Start(const std::string& path, bool warm, std::string& failure);

  // One request and its reply within limit; on Outcome::Answered body
  // holds the reply (empty when the reply was too long to be one), on
  // Outcome::Broken error holds the errno.
  Outcome Exchange(const std::string& request, std::chrono::milliseconds limit, std::string& body,
                   int& error);

  // Ends the program: killed at once, or (gently) given its closed socket
  // and a moment to end by itself first. Says how it ended ("stopped with
  // signal 11 (SIGSEGV)"); empty when none was running.
  std::string Stop(bool gently);

  // A program that ended since the last exchange is reaped, so that the
  // next compile starts a fresh one instead of meeting a dead socket.
  void ReapIfGone();

  // The program beside the running executable; empty when its path is
  // unknown.
  static std::string BesideExecutable();
  static std::string ErrorText(int error);

private:
  std::string Reap(bool wait);

  pid_t pid = -1;
  int socketEnd = -1;
};
