/*
 * Compiles HLSL by sending each request to a separate compiler program, one shared by the whole
 * process and started when it is first needed. Compile encodes the request, exchanges it for a
 * reply and turns that into code and message blobs; an exchange without a readable reply stops the
 * program, and the next compile starts another. Every entry point takes the same mutex, so
 * compiles run one after another.
 */
#include "compilerprocess.h"

#include <cstdio>
#include <mutex>
#include <new>

#include "common/faultpoints.h"
#include "common/memoryblob.h"
#include "compilerprogram.h"

namespace {

using Outcome = CompilerProgram::Outcome;

const std::chrono::milliseconds DefaultTimeLimit(60000);

// The process's one compiler program, and what tests asked of it.
struct SharedProgram {
  // Held for the whole of a compile, so that requests and replies on the one program cannot mix.
  std::mutex guard;
  CompilerProgram program;
  std::string programOverride;
  std::chrono::milliseconds timeLimit{0};
  long stops = 0;

  std::string Path() const {
    return programOverride.empty() ? CompilerProgram::BesideExecutable() : programOverride;
  }
  // Zero, the initial value, and negative limits both mean the default.
  std::chrono::milliseconds Limit() const {
    return timeLimit.count() > 0 ? timeLimit : DefaultTimeLimit;
  }
};

SharedProgram& TheProgram() {
  static SharedProgram shared;
  return shared;
}

// The compiler's own messages name the file as "file:line: error: ...";
// the program's failures are told the same way.
std::string FailureText(const std::string& fileName, const std::string& what) {
  return fileName + ": error: " + what + "\n";
}

// Succeeds without making a blob when the caller wants no messages or there are none, so *messages
// is left untouched then.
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
  // If even the message cannot be stored, that failure is answered in place of result.
  return FAILED(made) ? made : result;
}

// Messages are made before the status is looked at, so a compile that succeeds can still hand out
// its warnings.
HRESULT Answer(const HlslCompiler::Result& reply, ID3D10Blob** code, ID3D10Blob** messages) {
  HRESULT made = MessageBlob(reply.messages, messages);
  if (FAILED(made)) {
    return made;
  }
  if (reply.status != HlslCompiler::Status::Compiled) {
    return reply.status == HlslCompiler::Status::OutOfMemory ? E_OUTOFMEMORY : E_FAIL;
  }
  made = MemoryBlob::Create(reply.code.data(), reply.code.size(), code);
  // The caller gets both blobs or neither: when the code cannot be stored, the messages already
  // handed out are taken back.
  if (FAILED(made) && messages != nullptr && *messages != nullptr) {
    (*messages)->Release();
    *messages = nullptr;
  }
  return made;
}

HRESULT CompileLocked(SharedProgram& shared, const CompilerWire::Request& request,
                      ID3D10Blob** code, ID3D10Blob** messages) {
  const std::string& file = request.fileName;
  // Checked before the program is touched, so an armed fault neither starts nor stops it. E_FAIL,
  // for example, reads "(0x80004005)" in the message and is also the answer.
  HRESULT injected = FaultPoints::Check("CompilerProcess::Compile");
  if (FAILED(injected)) {
    char text[96];
    std::snprintf(text, sizeof text, "the HLSL compiler program could not be run (0x%08X)",
                  static_cast<unsigned int>(injected));
    return Failed(file, text, messages, injected);
  }
  const std::string message = CompilerWire::EncodeRequest(request);

  CompilerProgram& program = shared.program;
  program.ReapIfGone();
  std::string failure;
  if (!program.Running() && !program.Start(shared.Path(), false, failure)) {
    return Failed(file, failure, messages);
  }
  std::string body;
  int error = 0;
  const Outcome outcome = program.Exchange(message, shared.Limit(), body, error);
  HlslCompiler::Result reply;
  // An answer that arrives but cannot be decoded falls through to the switch, where it has its own
  // case.
  if (outcome == Outcome::Answered && CompilerWire::DecodeReply(body, reply)) {
    // A program out of memory ends itself after saying so.
    if (reply.status == HlslCompiler::Status::OutOfMemory) {
      // Stopped here so that the next compile starts a fresh program. This stop is not added to
      // stops.
      program.Stop(true);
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

  // Counts only exchanges that ended without a readable reply, not the stops made for a new path,
  // a new limit or a lack of memory.
  shared.stops++;
  switch (outcome) {
    case Outcome::Closed:
      // Stop's answer becomes part of the sentence, so it has to read as what happened to the
      // compiler.
      return Failed(file, "the HLSL compiler " + program.Stop(true) + " while compiling this file",
                    messages);
    // The limit is told in seconds: 1500 ms reads "1.5 seconds".
    case Outcome::TimedOut: {
      program.Stop(false);
      char text[128];
      std::snprintf(text, sizeof text,
                    "the HLSL compiler did not finish within %.1f seconds and was stopped",
                    static_cast<double>(shared.Limit().count()) / 1000.0);
      return Failed(file, text, messages);
    }
    case Outcome::Answered:
      program.Stop(false);
      return Failed(file,
                    "the HLSL compiler's answer could not be read, and the compiler was stopped",
                    messages);
    // Leaves the switch for the general ending below, which tells the error that Exchange
    // reported.
    case Outcome::Broken:
      break;
  }
  program.Stop(false);
  return Failed(file,
                "the HLSL compiler could not be reached (" + CompilerProgram::ErrorText(error) +
                    "), and was stopped",
                messages);
}

}  // namespace

HRESULT CompilerProcess::Compile(const CompilerWire::Request& request, ID3D10Blob** code,
                                 ID3D10Blob** messages) {
  SharedProgram& shared = TheProgram();
  std::lock_guard<std::mutex> lock(shared.guard);
  try {
    return CompileLocked(shared, request, code, messages);
  } catch (const std::bad_alloc&) {
    // An answer may be left unread on the socket: the next compile starts
    // a fresh program.
    shared.program.Stop(false);
    // Passed on, so the caller has to turn it into an answer.
    throw;
  }
}

// Starts the program before any compile needs it. A failure is dropped on purpose: the next
// Compile finds nothing running, tries again and reports what went wrong.
void CompilerProcess::StartAhead() {
  SharedProgram& shared = TheProgram();
  std::lock_guard<std::mutex> lock(shared.guard);
  try {
    std::string failure;
    if (!shared.program.Running()) {
      shared.program.Start(shared.Path(), true, failure);
    }
  } catch (const std::bad_alloc&) {
  }
}

void CompilerProcess::UseProgram(const std::string& path) {
  SharedProgram& shared = TheProgram();
  std::lock_guard<std::mutex> lock(shared.guard);
  // Without this stop a running program would go on serving compiles, and the new path would not
  // take effect until it ended.
  shared.program.Stop(false);
  shared.programOverride = path;
}

void CompilerProcess::SetTimeLimit(std::chrono::milliseconds limit) {
  SharedProgram& shared = TheProgram();
  std::lock_guard<std::mutex> lock(shared.guard);
  shared.program.Stop(false);
  shared.timeLimit = limit;
}

// Waits for a compile in progress, since that holds the lock.
long CompilerProcess::Stops() {
  SharedProgram& shared = TheProgram();
  std::lock_guard<std::mutex> lock(shared.guard);
  return shared.stops;
}
