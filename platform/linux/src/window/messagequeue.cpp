/*
 * Holds the messages that wait for the program's one thread. Posting appends a time-stamped
 * message to the back, and taking scans from the front, so messages that pass the same filter come
 * out in posting order. Quitting is a flag beside the queue, turned into a message only when a
 * take finds no posted match.
 */
#include "messagequeue.h"

#include <chrono>

namespace {

MessageQueue::WaitHook waitHook = nullptr;

// A null window matches messages of every window, and a range of 0 to 0 matches every message.
bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
  if (window != nullptr && msg.hwnd != window) {
    return false;
  }
  if (filterMin == 0 && filterMax == 0) {
    return true;
  }
  return msg.message >= filterMin && msg.message <= filterMax;
}

}  // namespace

[[gnu::hot]] MessageQueue& MessageQueue::Instance() {
  static MessageQueue queue;
  return queue;
}

void MessageQueue::Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg = {};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = Now();
  posted.push_back(msg);
}

void MessageQueue::PostQuit(int exitCode) {
  quitPending = true;
  quitCode = exitCode;
}

[[gnu::hot]] bool MessageQueue::Take(MSG& msg, HWND window, UINT filterMin, UINT filterMax,
                                     bool remove) {
  for (auto it = posted.begin(); it != posted.end(); ++it) {
    if (Matches(*it, window, filterMin, filterMax)) {
      msg = *it;
      if (remove) {
        posted.erase(it);
      }
      return true;
    }
  }
  // The window filter is not applied here: a take for one window still gets the quit.
  if (quitPending &&
      (filterMin == 0 && filterMax == 0 ? true : WM_QUIT >= filterMin && WM_QUIT <= filterMax)) {
    msg = MSG();
    msg.message = WM_QUIT;
    msg.wParam = static_cast<WPARAM>(quitCode);
    msg.time = Now();
    if (remove) {
      quitPending = false;
    }
    return true;
  }
  return false;
}

bool MessageQueue::Empty() const {
  return posted.empty() && !quitPending;
}

void MessageQueue::Forget(HWND window) {
  for (auto it = posted.begin(); it != posted.end();) {
    if (it->hwnd == window) {
      // Erasing invalidates the iterator, so the loop goes on from the one returned.
      it = posted.erase(it);
    } else {
      ++it;
    }
  }
}

void MessageQueue::SetWaitHook(WaitHook hook) {
  waitHook = hook;
}

void MessageQueue::RunWaitHook() {
  if (waitHook != nullptr) {
    waitHook();
  }
}

DWORD MessageQueue::Now() {
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}
