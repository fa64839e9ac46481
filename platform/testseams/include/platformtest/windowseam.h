#pragma once

#include <functional>
#include <string>
#include <vector>

#include <windows.h>

// Lets a test see and steer what the window layer does with the user: the
// message boxes it shows, the debugger output it writes, the keyboard state
// it reports and the waits for messages. Both builds: on Windows the calls
// to user32 and kernel32 are routed through here.
namespace platformtest {

struct CapturedMessageBox {
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT style;
};

// From now on message boxes are recorded instead of shown, and answered OK.
void CaptureMessageBoxes();
std::vector<CapturedMessageBox> CapturedMessageBoxes();

// Runs action each time a captured message box is shown, before it is
// answered; a test sends there what the box's own message loop would have
// dispatched while the user read it.
void OnMessageBox(std::function<void()> action);

// From now on debugger output is recorded instead of written.
void CaptureDebugOutput();
std::wstring CapturedDebugOutput();

// From now on GetAsyncKeyState answers from a table in which every key is
// up until SetKeyState gives it a state (0x8000 down, 0x0001 pressed since
// the last query, or both).
void InjectKeyStates();
void SetKeyState(int key, SHORT state);

// Runs action each time the program calls WaitMessage, before it waits; a
// test posts there what would have arrived meanwhile.
void OnWaitMessage(std::function<void()> action);
int WaitMessageCalls();

// Back to the platform's own behaviour for all of the above.
void RestoreWindowSeams();

}  // namespace platformtest
