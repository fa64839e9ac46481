// The process entry point on Linux: Windows starts a GUI program at WinMain,
// so main hands over to it.

#include <string>

#include <windows.h>

#include "compiler/compilerprocess.h"
#include "stopsignals.h"
#include "vulkan/gpudevice.h"
#include "window/videosystem.h"

int main(int argc, char** argv) {
  StopSignals::Install();
  // The viewer compiles its shaders once its window and device are up; the
  // compiler program gets ready meanwhile.
  CompilerProcess::StartAhead();
  // SDL's video start may fork (D-Bus finding its bus does) and run code in
  // the child that needs a lock a thread of ours might hold at the fork, so
  // it comes before that thread.
  VideoSystem::Available();
  // Then the Vulkan loader, its drivers and the instance get ready while SDL
  // opens the window.
  GpuDevice::StartAhead();
  std::string commandLine;
  for (int i = 1; i < argc; i++) {
    if (i > 1) {
      commandLine += ' ';
    }
    commandLine += argv[i];
  }
  const int status =
      WinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
  // The shell left its loop as on any WM_QUIT; a display that went away is
  // no ordinary end.
  return VideoSystem::DisplayLost() ? 1 : status;
}
