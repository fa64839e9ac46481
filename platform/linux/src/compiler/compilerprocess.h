#pragma once

#include <chrono>
#include <string>

#include <d3dcommon.h>
#include <sys/types.h>

#include "compilerwire.h"

// Runs the HLSL compiler in a program of its own ("engine-hlslc", beside the
// running executable), so that a source that crashes the compiler library
// ends that program and not the viewer. One program serves every compile
// and keeps the compiler's tables warm; a program that stopped is started
// again at the next compile.
//
// Whatever goes wrong around the compiler (the program missing or not
// starting, stopping on a signal or an exit, not answering within the time
// limit, a broken socket or answer) is a failed compile: E_FAIL and a
// message naming the file and what happened. The program is then killed
// if still running, and reaped. So is a compile that runs past the
// program's own limits (memory, and CPU time a compile), which hold even
// when the viewer is stopped or gone; the program dies with the viewer.
class CompilerProcess {
public:
  // On success *code holds the SPIR-V words; *messages (when messages is
  // given) holds the compiler's text whenever there is any. A program that
  // does not compile gives E_FAIL.
  static HRESULT Compile(const CompilerWire::Request& request, ID3D10Blob** code,
                         ID3D10Blob** messages);

  // Starts the program ahead of the first compile, to build the compiler's
  // tables for both stages while the caller does other work. Nothing
  // happens when it cannot start: the first compile tries again and says
  // why.
  static void StartAhead();

  // For tests: the program to start instead of the one beside the
  // executable (empty for that one), and the time limit of one compile
  // (zero for the default of a minute). Both end the running program.
  static void UseProgram(const std::string& path);
  static void SetTimeLimit(std::chrono::milliseconds limit);
  // The program's memory (beyond its start) and CPU time a compile; zero
  // for the defaults of 1024 MiB and 30 s. Ends the running program.
  static void SetProgramLimits(unsigned memoryMiB, unsigned cpuSeconds);
  // The running program's process id; -1 when none runs.
  static pid_t RunningProgram();
  // Compiles that ended with the program stopping or being stopped.
  static long Stops();
};
