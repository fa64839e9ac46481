#pragma once

#include <windows.h>

// GetAsyncKeyState's answer: the X server's keymap when the windows are on
// X11 (the keyboard as a whole, whichever window has the focus), otherwise
// SDL's state of the keyboard as its windows see it. The keyboard is read
// at most once per message pump or shown frame (and again when a program
// does neither for a while), so that the keys a frame asks about cost one
// round trip between them, not one each; within a frame the program sees
// the keyboard as it was at the frame's start.
class KeyboardState {
public:
  // Returns true and sets down to answer in the platform's place.
  typedef bool (*Answer)(int code, SHORT& state);

  // available is false where no display can be reached (or headless).
  static SHORT Query(int code, bool available);
  static void SetAnswer(Answer answer);

  // The message pump has run: SDL's state is current, the server's is read
  // again at the next query.
  static void Pumped();
  // A frame was shown: the next query reads the keyboard again.
  static void FrameShown();
  // A key-down message was made of the key: the next query says it was
  // pressed, even when it is up again by then.
  static void NotePressed(int code);
  // The keyboard's layout changed: keys are looked up again.
  static void MappingChanged();

  // How often the keyboard was read from the window system.
  static int Reads();
};
