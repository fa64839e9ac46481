#pragma once

#include <deque>

#include <windows.h>

// The thread's queue of posted messages and its quit flag. The program has
// one thread, so there is one queue.
class MessageQueue {
public:
  // Called each time the program waits for a message, before it waits.
  typedef void (*WaitHook)();

  static MessageQueue& Instance();

  void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void PostQuit(int exitCode);

  // Takes (or with remove false, copies) the first message that matches the
  // filter. WM_QUIT comes only once no posted message is left, as on Windows.
  bool Take(MSG& msg, HWND window, UINT filterMin, UINT filterMax, bool remove);
  bool Empty() const;
  // Drops what was posted to a window that no longer exists.
  void Forget(HWND window);

  static void SetWaitHook(WaitHook hook);
  static void RunWaitHook();

  static DWORD Now();

private:
  std::deque<MSG> posted;
  bool quitPending = false;
  int quitCode = 0;
};
