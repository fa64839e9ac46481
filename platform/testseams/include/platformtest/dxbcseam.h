#pragma once

#include <string>

// The DXBC translator program that the device runs Direct3D bytecode
// through. Linux build only.
namespace platformtest {

// Starts program in place of the one beside the executable for the next
// translations (empty: that one again). The running program is ended.
void UseDxbcTranslator(const std::string& program);
// Translations so far that ended with the program crashing, ending, or
// being stopped, since the process started.
long DxbcTranslatorStops();

}  // namespace platformtest
