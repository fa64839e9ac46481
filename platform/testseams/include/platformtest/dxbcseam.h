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
// Translations so far that ended with the program crashing, ending, or
// being stopped, since the process started.
long DxbcTranslatorStops();

}  // namespace platformtest
