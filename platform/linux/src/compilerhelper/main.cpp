// The viewer's HLSL compiler program. The viewer starts it beside itself and
// keeps it for its compiles: a request on the socket at fd 0, the reply back
// on the same socket, until the viewer closes its end. A source that
// crashes the compiler library ends this program, not the viewer.
//
//   engine-hlslc [--warm-up]
//
// --warm-up builds the compiler's tables for both stages before the first
// request, while the viewer that started it early does other work.

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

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
  return "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0";
}

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--warm-up") == 0) {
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
