// The viewer's HLSL compiler program. The viewer starts it beside itself and
// keeps it for its compiles (HelperLoop: a request on the socket at fd 0,
// the reply back on the same socket, until the viewer closes its end; the
// viewer's process id and the limits as arguments). A source that crashes
// the compiler library ends this program, not the viewer. --warm-up builds
// the compiler's tables for both stages before the first request, while the
// viewer that started it early does other work.

#include <cstdint>
#include <limits>
#include <string>

#include "compiler/compilerwire.h"
#include "compiler/helperloop.h"
#include "compiler/hlslcompiler.h"

namespace {

std::string Answer(const std::string& body) {
  CompilerWire::Request request;
  if (!CompilerWire::DecodeRequest(body, request)) {
    HlslCompiler::Result refused;
    refused.status = HlslCompiler::Status::Failed;
    refused.messages = "the compiler program could not read the request\n";
    return CompilerWire::EncodeReply(refused);
  }
  return CompilerWire::EncodeReply(
      HlslCompiler::Compile(request.source, request.fileName, request.options));
}

std::string OutOfMemory() {
  HlslCompiler::Result out;
  out.status = HlslCompiler::Status::OutOfMemory;
  return CompilerWire::EncodeReply(out);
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

int main(int argc, char** argv) {
  // A source's length is bounded by the viewer; a request the program
  // cannot hold is a shortage of memory, said as one.
  const HelperLoop::Work work = {std::numeric_limits<std::uint64_t>::max(), Answer, OutOfMemory,
                                 WarmUp};
  return HelperLoop::Run(argc, argv, work);
}
