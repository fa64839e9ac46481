#pragma once

#include <cstdint>
#include <string>

// The loop of the compiler layer's helper programs (the HLSL compiler, the
// DXBC translator), which CompilerProgram starts: requests on the socket at
// fd 0, each a 64-bit length (in the machine's byte order) and as many
// bytes of body, each answered on the same socket, until the client closes
// its end. Built into the programs only.
//
//   PROGRAM [--parent=PID] [--memory-limit=MIB] [--cpu-limit=SECONDS] [--warm-up]
//
// --parent names the client: the program ends when it does (and at once
// when it is already gone). --memory-limit bounds the address space the
// program may take beyond what it has at its start, --cpu-limit the CPU
// time of each request (SIGXCPU ends it past that); zero or absent, none.
// --warm-up runs the program's warm-up before the first request. A crash or
// a limit reached leaves no core file.
class HelperLoop {
public:
  struct Work {
    // No request of the program comes near this; a longer one is not one.
    std::uint64_t longestRequest;
    // The whole reply message (header included) to a request's body.
    std::string (*answer)(const std::string& body);
    // The whole reply that says the program ran out of memory.
    std::string (*outOfMemory)();
    // What --warm-up runs; null for nothing.
    void (*warmUp)();
  };

  // The program's exit status: 0 once the client closed its end, 1 when the
  // socket broke, the client is gone or a request is too long, 2 after
  // running out of memory (said on the socket first).
  static int Run(int argc, char** argv, const Work& work);
};
