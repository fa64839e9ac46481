#pragma once

#include <chrono>
#include <string>

// The DXBC translator program that the device runs Direct3D bytecode
// through. Linux build only.
namespace platformtest {

// Starts program in place of the one beside the executable for the next
// translations (empty: that one again). The running program is ended.
void UseDxbcTranslator(const std::string& program);
// The time one translation may take before the program is stopped and the
// bytecode refused (zero: the default of ten seconds). The running program
// is ended.
void SetDxbcTimeLimit(std::chrono::milliseconds limit);
// The program's own limits: memory beyond what it has at its start, and CPU
// time a translation (zero: the defaults of 512 MiB and 10 s). The running
// program is ended.
void SetDxbcLimits(unsigned memoryMiB, unsigned cpuSeconds);
// The running program's process id; -1 when none runs.
int RunningDxbcTranslator();
// Translations so far that ended with the program crashing, ending, or
// being stopped, since the process started.
long DxbcTranslatorStops();

}  // namespace platformtest
