/*
 * Maps keys between SDL, Windows and X11 through one table, with letters and digits worked out by
 * arithmetic instead. FromSdl goes from a key event to a single code, so it stops at the first
 * table row that fits. Scancodes and Keysyms go the other way and gather every row with the code,
 * since several physical keys can stand for one. The order of the rows therefore matters to
 * FromSdl's answer, but only to the order of the results in the other two.
 */
#include "virtualkeys.h"

#include <windows.h>
#include <X11/keysym.h>

namespace {

// One pairing of a Windows code with a physical key and its X11 symbol. Codes and scancodes may
// both repeat across rows: VK_RETURN has two rows, and the left Shift scancode appears under
// VK_SHIFT and VK_LSHIFT.
struct Key {
  int code;
  SDL_Scancode scancode;
  unsigned long keysym;
};

// Keys other than letters and digits. The generic Shift, Ctrl and Alt codes
// come before the sided ones: key messages carry the generic code.
const Key keys[] = {
    {VK_BACK, SDL_SCANCODE_BACKSPACE, XK_BackSpace},
    {VK_TAB, SDL_SCANCODE_TAB, XK_Tab},
    {VK_RETURN, SDL_SCANCODE_RETURN, XK_Return},
    {VK_RETURN, SDL_SCANCODE_KP_ENTER, XK_KP_Enter},
    {VK_SHIFT, SDL_SCANCODE_LSHIFT, XK_Shift_L},
    {VK_SHIFT, SDL_SCANCODE_RSHIFT, XK_Shift_R},
    {VK_CONTROL, SDL_SCANCODE_LCTRL, XK_Control_L},
    {VK_CONTROL, SDL_SCANCODE_RCTRL, XK_Control_R},
    {VK_MENU, SDL_SCANCODE_LALT, XK_Alt_L},
    {VK_MENU, SDL_SCANCODE_RALT, XK_Alt_R},
    {VK_LSHIFT, SDL_SCANCODE_LSHIFT, XK_Shift_L},
    {VK_RSHIFT, SDL_SCANCODE_RSHIFT, XK_Shift_R},
    {VK_LCONTROL, SDL_SCANCODE_LCTRL, XK_Control_L},
    {VK_RCONTROL, SDL_SCANCODE_RCTRL, XK_Control_R},
    {VK_LMENU, SDL_SCANCODE_LALT, XK_Alt_L},
    {VK_RMENU, SDL_SCANCODE_RALT, XK_Alt_R},
    {VK_PAUSE, SDL_SCANCODE_PAUSE, XK_Pause},
    {VK_CAPITAL, SDL_SCANCODE_CAPSLOCK, XK_Caps_Lock},
    {VK_ESCAPE, SDL_SCANCODE_ESCAPE, XK_Escape},
    {VK_SPACE, SDL_SCANCODE_SPACE, XK_space},
    {VK_PRIOR, SDL_SCANCODE_PAGEUP, XK_Prior},
    {VK_NEXT, SDL_SCANCODE_PAGEDOWN, XK_Next},
    {VK_END, SDL_SCANCODE_END, XK_End},
    {VK_HOME, SDL_SCANCODE_HOME, XK_Home},
    {VK_LEFT, SDL_SCANCODE_LEFT, XK_Left},
    {VK_UP, SDL_SCANCODE_UP, XK_Up},
    {VK_RIGHT, SDL_SCANCODE_RIGHT, XK_Right},
    {VK_DOWN, SDL_SCANCODE_DOWN, XK_Down},
    {VK_SNAPSHOT, SDL_SCANCODE_PRINTSCREEN, XK_Print},
    {VK_INSERT, SDL_SCANCODE_INSERT, XK_Insert},
    {VK_DELETE, SDL_SCANCODE_DELETE, XK_Delete},
    {VK_LWIN, SDL_SCANCODE_LGUI, XK_Super_L},
    {VK_RWIN, SDL_SCANCODE_RGUI, XK_Super_R},
    {VK_APPS, SDL_SCANCODE_APPLICATION, XK_Menu},
    {VK_NUMPAD0, SDL_SCANCODE_KP_0, XK_KP_0},
    {VK_NUMPAD1, SDL_SCANCODE_KP_1, XK_KP_1},
    {VK_NUMPAD2, SDL_SCANCODE_KP_2, XK_KP_2},
    {VK_NUMPAD3, SDL_SCANCODE_KP_3, XK_KP_3},
    {VK_NUMPAD4, SDL_SCANCODE_KP_4, XK_KP_4},
    {VK_NUMPAD5, SDL_SCANCODE_KP_5, XK_KP_5},
    {VK_NUMPAD6, SDL_SCANCODE_KP_6, XK_KP_6},
    {VK_NUMPAD7, SDL_SCANCODE_KP_7, XK_KP_7},
    {VK_NUMPAD8, SDL_SCANCODE_KP_8, XK_KP_8},
    {VK_NUMPAD9, SDL_SCANCODE_KP_9, XK_KP_9},
    {VK_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, XK_KP_Multiply},
    {VK_ADD, SDL_SCANCODE_KP_PLUS, XK_KP_Add},
    {VK_SUBTRACT, SDL_SCANCODE_KP_MINUS, XK_KP_Subtract},
    {VK_DECIMAL, SDL_SCANCODE_KP_PERIOD, XK_KP_Decimal},
    {VK_DIVIDE, SDL_SCANCODE_KP_DIVIDE, XK_KP_Divide},
    {VK_F1, SDL_SCANCODE_F1, XK_F1},
    {VK_F2, SDL_SCANCODE_F2, XK_F2},
    {VK_F3, SDL_SCANCODE_F3, XK_F3},
    {VK_F4, SDL_SCANCODE_F4, XK_F4},
    {VK_F5, SDL_SCANCODE_F5, XK_F5},
    {VK_F6, SDL_SCANCODE_F6, XK_F6},
    {VK_F7, SDL_SCANCODE_F7, XK_F7},
    {VK_F8, SDL_SCANCODE_F8, XK_F8},
    {VK_F9, SDL_SCANCODE_F9, XK_F9},
    {VK_F10, SDL_SCANCODE_F10, XK_F10},
    {VK_F11, SDL_SCANCODE_F11, XK_F11},
    {VK_F12, SDL_SCANCODE_F12, XK_F12},
    {VK_NUMLOCK, SDL_SCANCODE_NUMLOCKCLEAR, XK_Num_Lock},
    {VK_SCROLL, SDL_SCANCODE_SCROLLLOCK, XK_Scroll_Lock},
    {VK_OEM_1, SDL_SCANCODE_SEMICOLON, XK_semicolon},
    {VK_OEM_PLUS, SDL_SCANCODE_EQUALS, XK_equal},
    {VK_OEM_COMMA, SDL_SCANCODE_COMMA, XK_comma},
    {VK_OEM_MINUS, SDL_SCANCODE_MINUS, XK_minus},
    {VK_OEM_PERIOD, SDL_SCANCODE_PERIOD, XK_period},
    {VK_OEM_2, SDL_SCANCODE_SLASH, XK_slash},
    {VK_OEM_3, SDL_SCANCODE_GRAVE, XK_grave},
    {VK_OEM_4, SDL_SCANCODE_LEFTBRACKET, XK_bracketleft},
    {VK_OEM_5, SDL_SCANCODE_BACKSLASH, XK_backslash},
    {VK_OEM_6, SDL_SCANCODE_RIGHTBRACKET, XK_bracketright},
    {VK_OEM_7, SDL_SCANCODE_APOSTROPHE, XK_apostrophe},
};

// Windows codes for letters are the capital ASCII letters, so lowercase values do not pass.
bool IsLetter(int code) {
  return code >= 'A' && code <= 'Z';
}
bool IsDigit(int code) {
  return code >= '0' && code <= '9';
}

}  // namespace

int VirtualKeys::FromSdl(const SDL_Keysym& key) {
  // Letters and digits follow the keyboard layout, as their codes do on
  // Windows; the other keys follow their position.
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
    // SDLK_a to SDLK_z are consecutive, so SDLK_c gives 'A' + 2, which is 'C'. This must come
    // before the table search: on a French layout M sits where the table has VK_OEM_1, and would
    // otherwise be reported as that.
    return 'A' + (key.sym - SDLK_a);
  }
  if (key.sym >= SDLK_0 && key.sym <= SDLK_9) {
    return '0' + (key.sym - SDLK_0);
  }
  for (const Key& entry : keys) {
    // The first row wins. The left Shift scancode meets the VK_SHIFT row before the VK_LSHIFT one,
    // so the sided codes are not returned from here.
    if (entry.scancode == key.scancode) {
      return entry.code;
    }
  }
  return 0;
}

// For VK_SHIFT this gives both Shift scancodes, for VK_LSHIFT just the left one, and for a code
// that is neither a letter, a digit nor in the table an empty list.
std::vector<SDL_Scancode> VirtualKeys::Scancodes(int code) {
  std::vector<SDL_Scancode> result;
  if (IsLetter(code)) {
    // Goes through the current layout, to agree with FromSdl: 'C' becomes SDLK_a + 2, then
    // whichever position types c. SDL answers SDL_SCANCODE_UNKNOWN when the layout has no such
    // key, and that value is put in the list too.
    result.push_back(SDL_GetScancodeFromKey(SDLK_a + (code - 'A')));
  } else if (IsDigit(code)) {
    result.push_back(SDL_GetScancodeFromKey(SDLK_0 + (code - '0')));
  }
  for (const Key& entry : keys) {
    if (entry.code == code) {
      result.push_back(entry.scancode);
    }
  }
  return result;
}

std::vector<unsigned long> VirtualKeys::Keysyms(int code) {
  std::vector<unsigned long> result;
  if (IsLetter(code)) {
    // X11 has separate symbols for small and capital letters; the small one is used, so 'C' gives
    // XK_a + 2, which is XK_c.
    result.push_back(XK_a + (code - 'A'));
  } else if (IsDigit(code)) {
    result.push_back(XK_0 + (code - '0'));
  }
  for (const Key& entry : keys) {
    if (entry.code == code) {
      result.push_back(entry.keysym);
    }
  }
  return result;
}
