// The process entry point on Linux: Windows starts a GUI program at WinMain,
// so main hands over to it.

#include <string>

#include <windows.h>

#include "compiler/compilerprocess.h"

int main(int argc, char** argv) {
  // The viewer compiles its shaders once its window and device are up; the
  // compiler program gets ready meanwhile.
  CompilerProcess::StartAhead();
  std::string commandLine;
  for (int i = 1; i < argc; i++) {
    if (i > 1) {
      commandLine += ' ';
    }
    commandLine += argv[i];
  }
  return WinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
