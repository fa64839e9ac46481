/*
 * Translates DXBC bytecode in a separate program, started when a translation first needs it and
 * kept for later ones. One mutex guards the program, its settings and the stop count, and is held
 * for a whole translation, so translations run one at a time and a settings change waits for the
 * one under way. Each outcome becomes a result and a message: E_INVALIDARG blames the bytecode,
 * E_FAIL the program or its socket, E_OUTOFMEMORY this process's own memory.
 */
#include "dxbcprocess.h"

#include <csignal>
#include <cstdio>
#include <mutex>
#include <new>

#include "compilerprogram.h"

namespace {

using Outcome = CompilerProgram::Outcome;

const char* const ProgramName = "engine-dxbc";
// Translating a program takes milliseconds; the library can also loop on
// malformed bytecode, and a program that takes this long is taken to.
const std::chrono::milliseconds DefaultTimeLimit(10000);
// A translation takes a few MiB and milliseconds of CPU time; the limits
// hold even while the caller is stopped.
const unsigned DefaultMemoryMiB = 512;
const unsigned DefaultCpuSeconds = 10;

// Callers hold guard while they use the rest. Zero or empty settings mean the defaults, which are
// looked up at each use, so setting zero brings a default back.
struct SharedProgram {
  std::mutex guard;
  CompilerProgram program;
  std::string programOverride;
  std::chrono::milliseconds timeLimit{0};
  CompilerProgram::Limits limits;
  long stops = 0;

  std::chrono::milliseconds Limit() const {
    return timeLimit.count() > 0 ? timeLimit : DefaultTimeLimit;
  }
  // Each limit falls back by itself: 0 MiB and 3 seconds give 512 MiB and 3 seconds.
  CompilerProgram::Limits ProgramLimits() const {
    CompilerProgram::Limits given;
    given.memoryMiB = limits.memoryMiB > 0 ? limits.memoryMiB : DefaultMemoryMiB;
    given.cpuSeconds = limits.cpuSeconds > 0 ? limits.cpuSeconds : DefaultCpuSeconds;
    return given;
  }

  std::string Path() const {
    if (!programOverride.empty()) {
      return programOverride;
    }
    // This path names the other compiler program, so only its folder is kept:
    // "/opt/x/engine-hlslc" becomes "/opt/x/engine-dxbc". An unknown path stays empty, which Start
    // refuses.
    const std::string beside = CompilerProgram::BesideExecutable();
    return beside.empty() ? beside : beside.substr(0, beside.find_last_of('/') + 1) + ProgramName;
  }
};

SharedProgram& TheProgram() {
  // Built at the first call; its destruction at exit stops the program through CompilerProgram's
  // destructor.
  static SharedProgram shared;
  return shared;
}

HRESULT TranslateLocked(SharedProgram& shared, const void* bytecode, std::size_t length,
                        DxbcWire::Reply& reply, std::string& failure) {
  const std::string message = DxbcWire::EncodeRequest(bytecode, length);
  CompilerProgram& program = shared.program;
  const CompilerProgram::Limits limits = shared.ProgramLimits();
  // Must come before the Running test, which stays true for a program that died while idle. The
  // request would then meet a closed socket and the bytecode would be blamed.
  program.ReapIfGone();
  if (!program.Running() && !program.Start(shared.Path(), false, limits, failure)) {
    failure = "the DXBC translator program could not be started";
    return E_FAIL;
  }
  std::string body;
  int error = 0;
  const Outcome outcome =
      program.Exchange(message, std::string_view(), shared.Limit(), body, error);
  // An answer that does not decode, such as the empty body Exchange gives for an overlong reply,
  // falls through to be counted and its program killed.
  if (outcome == Outcome::Answered && DxbcWire::DecodeReply(body, reply)) {
    switch (reply.status) {
      case DxbcWire::Status::Translated:
        return S_OK;
      case DxbcWire::Status::OutOfMemory: {
        // The program is not used again after running out of memory: its socket is closed and it
        // gets a moment to exit before it is killed.
        program.Stop(true);
        char text[96];
        std::snprintf(text, sizeof text,
                      "the DXBC translator ran out of memory (its limit is %u MiB)",
                      limits.memoryMiB);
        failure = text;
        // Bytecode that needs more than the limit is taken for malformed.
        return E_INVALIDARG;
      }
      // A refusal is an ordinary answer, so the program keeps running for the next translation.
      case DxbcWire::Status::Refused:
        break;
    }
    // The translator's first line says what it refused.
    failure = reply.messages.substr(0, reply.messages.find('\n'));
    return E_INVALIDARG;
  }
  // Reached when the socket closed, the time ran out, the exchange broke or the answer did not
  // decode; the out-of-memory answer above returns without being counted.
  shared.stops++;
  if (outcome == Outcome::Closed) {
    // Stop says how the program ended, giving for instance "the DXBC translator stopped with
    // signal 11 (SIGSEGV) on the bytecode". It must run before EndSignal, which tells of the last
    // program reaped.
    failure = "the DXBC translator " + program.Stop(true) + " on the bytecode";
    if (program.EndSignal() == SIGXCPU) {
      char text[112];
      std::snprintf(text, sizeof text,
                    "the DXBC translator ran past its CPU-time limit of %u seconds on the "
                    "bytecode, and was stopped",
                    limits.cpuSeconds);
      failure = text;
    }
    return E_INVALIDARG;
  }
  // Killed at once, since a program stuck in a loop would not notice its socket closing.
  program.Stop(false);
  if (outcome == Outcome::TimedOut) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "the DXBC translator did not finish within %.1f seconds and was stopped",
                  static_cast<double>(shared.Limit().count()) / 1000.0);
    failure = text;
    return E_INVALIDARG;
  }
  failure = "the DXBC translator could not be reached";
  return E_FAIL;
}

}  // namespace

HRESULT DxbcProcess::Translate(const void* bytecode, std::size_t length, DxbcWire::Reply& reply,
                               std::string& failure) {
  SharedProgram& shared = TheProgram();
  std::lock_guard<std::mutex> lock(shared.guard);
  try {
    return TranslateLocked(shared, bytecode, length, reply, failure);
  } catch (const std::bad_alloc&) {
    // An answer may be left unread on the socket: the next translation
    // starts a fresh program.
    shared.program.Stop(false);
    failure = "out of memory";
    return E_OUTOFMEMORY;
  }
}

void DxbcProcess::UseProgram(const std::string& path) {
  SharedProgram& shared = TheProgram();
  std::lock_guard<std::mutex> lock(shared.guard);
  // The program now running came from the old path; once it is stopped, the next translation
  // starts the new one.
  shared.program.Stop(false);
  shared.programOverride = path;
}

void DxbcProcess::SetTimeLimit(std::chrono::milliseconds limit) {
  SharedProgram& shared = TheProgram();
  std::lock_guard<std::mutex> lock(shared.guard);
  shared.program.Stop(false);
  shared.timeLimit = limit;
}

void DxbcProcess::SetProgramLimits(unsigned memoryMiB, unsigned cpuSeconds) {
  SharedProgram& shared = TheProgram();
  std::lock_guard<std::mutex> lock(shared.guard);
  // Limits reach a program only as arguments at its start, so a running one would keep the old
  // values.
  shared.program.Stop(false);
  shared.limits.memoryMiB = memoryMiB;
  shared.limits.cpuSeconds = cpuSeconds;
}

pid_t DxbcProcess::RunningProgram() {
  SharedProgram& shared = TheProgram();
  std::lock_guard<std::mutex> lock(shared.guard);
  // A program that has ended but is not yet reaped still shows its id here.
  return shared.program.Pid();
}

long DxbcProcess::Stops() {
  SharedProgram& shared = TheProgram();
  std::lock_guard<std::mutex> lock(shared.guard);
  return shared.stops;
}
