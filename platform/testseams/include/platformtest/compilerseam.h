#pragma once

#include <chrono>
#include <string>

// The HLSL compiler program that the compile call runs its compiles in.
// Linux build only.
namespace platformtest {

// Starts program in place of the one beside the executable for the next
// compiles (empty: that one again). The running program is ended.
void UseCompilerProgram(const std::string& program);
// The time one compile may take before the program is stopped (zero: the
// default of a minute). The running program is ended.
void SetCompileTimeLimit(std::chrono::milliseconds limit);
// The program's own limits: memory beyond what it has at its start, and CPU
// time a compile (zero: the defaults of 1024 MiB and 30 s). The running
// program is ended.
void SetCompilerLimits(unsigned memoryMiB, unsigned cpuSeconds);
// The running program's process id; -1 when none runs.
int RunningCompiler();
// What the Linux viewer's main does first: the program started ahead of
// the first compile, warming its tables up meanwhile.
void StartCompilerAhead();
// Compiles so far that ended with the program crashing, ending, or being
// stopped, since the process started.
long CompilerStops();

}  // namespace platformtest
