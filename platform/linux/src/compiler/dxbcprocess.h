#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include <d3dcommon.h>
#include <sys/types.h>

#include "dxbcwire.h"

// Runs the DXBC translator in a program of its own ("engine-dxbc", beside
// the running executable), as the HLSL compiler runs: the translator
// library aborts on some malformed bytecode, which then ends that program
// and not the caller. One program serves every translation; one that
// stopped is started again at the next. The program runs as the HLSL
// compiler's does (CompilerProgram: a process group of its own, nowhere to
// write but its socket), with limits of its own (memory, CPU time a
// translation) and dying with the thread that started it.
class DxbcProcess {
public:
  // S_OK with the SPIR-V and input signature in reply. E_INVALIDARG when
  // the translator refused the bytecode, stopped on it or did not finish
  // within the time limit (the library loops on some malformed bytecode),
  // E_INVALIDARG too when it ran past its memory or CPU-time limit,
  // E_OUTOFMEMORY when the caller ran out of memory, E_FAIL when it could not be
  // run or reached; *failure then says why in a few words.
  static HRESULT Translate(const void* bytecode, std::size_t length, DxbcWire::Reply& reply,
                           std::string& failure);

  // For tests: the program to start instead of the one beside the
  // executable (empty for that one); ends the running program.
  static void UseProgram(const std::string& path);
  // The time one translation may take (zero: the default of ten seconds);
  // ends the running program.
  static void SetTimeLimit(std::chrono::milliseconds limit);
  // The program's memory (beyond its start) and CPU time a translation;
  // zero for the defaults of 512 MiB and 10 s. Ends the running program.
  static void SetProgramLimits(unsigned memoryMiB, unsigned cpuSeconds);
  // The running program's process id; -1 when none runs.
  static pid_t RunningProgram();
  // Translations that ended with the program stopping or being stopped.
  static long Stops();
};
