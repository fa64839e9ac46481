// The platform's DXBC translator program. A device starts it beside the
// running executable and keeps it for its shaders (HelperLoop: the bytecode
// as a request on the socket at fd 0, the SPIR-V and input signature back on
// the same socket, until the device's process closes its end; that
// process's id and the limits as arguments). Bytecode that makes the
// translator library abort ends this program, not the caller.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "compiler/dxbctranslator.h"
#include "compiler/dxbcwire.h"
#include "compiler/helperloop.h"

namespace {

// No shader's bytecode comes near this; a longer request is not one.
const std::uint64_t LongestRequest = 64u << 20;

std::string Answer(const std::string& body) {
  return DxbcWire::EncodeReply(DxbcTranslator::Translate(body.data(), body.size()));
}

std::string OutOfMemory() {
  DxbcWire::Reply out;
  out.status = DxbcWire::Status::OutOfMemory;
  return DxbcWire::EncodeReply(out);
}

}  // namespace

int main(int argc, char** argv) {
  // The library's own notes on what it does not translate, and the text of
  // a failed assertion, stay out of the caller's terminal: the caller
  // writes one line of its own for a refused program.
  setenv("VKD3D_SHADER_DEBUG", "none", 0);
  if (std::freopen("/dev/null", "w", stderr) == nullptr) {
    return 1;
  }
  const HelperLoop::Work work = {LongestRequest, Answer, OutOfMemory, nullptr};
  return HelperLoop::Run(argc, argv, work);
}
