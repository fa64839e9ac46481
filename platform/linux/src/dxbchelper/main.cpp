// The platform's DXBC translator program. A device starts it beside the
// running executable and keeps it for its shaders: the bytecode as a
// request on the socket at fd 0, the SPIR-V and input signature back on
// the same socket, until the device's process closes its end. Bytecode that
// makes the translator library abort ends this program, not the caller.

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "compiler/dxbctranslator.h"
#include "compiler/dxbcwire.h"

namespace {

const int Channel = 0;
// No shader's bytecode comes near this; a longer request is not one.
const std::uint64_t LongestRequest = 64u << 20;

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

}  // namespace

// Built with AddressSanitizer, the program would turn the library's aborts
// into reports of its own; a crash is to end it on its signal, which the
// caller names. (Unused in other builds.)
extern "C" const char* __asan_default_options() {
  return "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0";
}

int main() {
  // The library's own notes on what it does not translate, and the text of
  // a failed assertion, stay out of the caller's terminal: the caller
  // writes one line of its own for a refused program.
  setenv("VKD3D_SHADER_DEBUG", "none", 0);
  if (std::freopen("/dev/null", "w", stderr) == nullptr) {
    return 1;
  }
  for (;;) {
    std::uint64_t length = 0;
    const Got got = ReadExactly(reinterpret_cast<char*>(&length), sizeof length);
    if (got == Got::End) {
      return 0;
    }
    if (got == Got::Broken || length > LongestRequest) {
      return 1;
    }
    std::string reply;
    try {
      std::string body(static_cast<size_t>(length), '\0');
      if (ReadExactly(&body[0], body.size()) != Got::All) {
        return 1;
      }
      reply = DxbcWire::EncodeReply(DxbcTranslator::Translate(body.data(), body.size()));
    } catch (const std::bad_alloc&) {
      DxbcWire::Reply out;
      out.status = DxbcWire::Status::OutOfMemory;
      WriteAll(DxbcWire::EncodeReply(out));
      return 2;
    } catch (const std::length_error&) {
      return 2;
    }
    if (!WriteAll(reply)) {
      return 1;
    }
  }
}
