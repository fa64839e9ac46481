/*
 * Creates the application object on the heap, runs it only if initialization succeeds, and shuts
 * it down either way.
 */
#include <new>

#include <windows.h>

#include "applicationclass.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  ApplicationClass* application = new (std::nothrow) ApplicationClass;
  if (!application) {
    return 0;
  }

  if (application->Initialize()) {
    application->Run();
  }

  application->Shutdown();
  delete application;
  application = nullptr;

  return 0;
}
