/*
 * Programs driven by messages use these declarations in a fixed order: register a class that
 * carries a WNDPROC, create a window of it, then loop. PeekMessage or GetMessage fills an MSG,
 * TranslateMessage derives character messages from key messages, and DispatchMessage calls the
 * window's WNDPROC, which passes what it doesn't handle to DefWindowProc. PostQuitMessage ends the
 * loop by way of WM_QUIT. Functions that take text come as a wide W and a narrow A form, and the
 * block at the end picks one set for the unsuffixed names.
 */
#pragma once

// The window, message and dialog part of Win32 (user32), declared for Linux.
// Values and layouts are those of the Windows headers; the functions are the
// platform's own, over SDL2.

#include "basetypes.h"
#include "gdi32.h"

// Signed, which GetAsyncKeyState relies on: its top bit means the key is down, so a held key gives
// a negative result.
typedef std::int16_t SHORT;
typedef WORD ATOM;

ENGINE_DECLARE_HANDLE(HICON);
ENGINE_DECLARE_HANDLE(HMENU);
// The same type as HICON, so cursors and icons mix without a cast; HMENU stays distinct.
typedef HICON HCURSOR;

// One type serves both character sets, so the compiler can't tell a wide procedure from a narrow
// one.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT;

typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT;

typedef struct tagMSG {
  HWND hwnd;
  // With WM_QUIT, wParam holds the exit code given to PostQuitMessage.
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG;
typedef MSG* LPMSG;

typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  // GetStockObject returns an untyped HGDIOBJ, which needs a cast to HBRUSH here.
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW;

// Differs from WNDCLASSW only in the character type of the two names, so both have the same size
// and offsets.
typedef struct tagWNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASSA;

typedef struct tagWNDCLASSEXA {
  // Callers set this to sizeof the structure before the call, by Win32's convention; it is what
  // tells the versions of the structure apart.
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXA;

typedef struct tagWNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXW;

// Splits packed parameters: a WM_SIZE lParam of 0x02580320 gives LOWORD 0x0320 = 800 for the width
// and HIWORD 0x0258 = 600 for the height. The result is unsigned, so a WM_MOVE position of -8
// reads as 65528 until it is cast to SHORT.
#define LOWORD(l) (static_cast<WORD>(static_cast<ULONG_PTR>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<ULONG_PTR>(l) >> 16) & 0xffff))
// Each half is cut to 16 bits before joining, or a negative low half would overwrite the high one:
// MAKELONG(-1, 2) is 0x0002FFFF.
#define MAKELONG(low, high)                                       \
  (static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(low)) | \
                     (static_cast<DWORD>(static_cast<WORD>(high)) << 16)))
// The step through DWORD stops sign extension: MAKELPARAM(0, 0x8000) is 0x80000000, where a direct
// cast from LONG would set the upper 32 bits of a 64-bit LPARAM as well.
#define MAKELPARAM(low, high) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(low, high))))
// Carries a 16-bit number in a pointer's place. The result must not be read as text; test with
// IS_INTRESOURCE first.
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
// True when nothing is set above the low 16 bits: 32512 is 0x7F00 and passes. A null pointer
// passes too.
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)

// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// Ends the message loop and belongs to no window, so a WNDPROC doesn't see it through
// DispatchMessage.
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
// Win32 sends the SYS forms for keys pressed while Alt is held, and for F10; a handler of
// WM_KEYDOWN alone misses those.
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSCOMMAND 0x0112
// The first number free for a program's own messages; add offsets to it, as in WM_USER + 1.
#define WM_USER 0x0400

// A wParam of WM_SYSCOMMAND. Win32 uses its low four bits internally, so compare (wParam & 0xFFF0)
// with it.
#define SC_CLOSE 0xF060

// WM_SIZE's wParam.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Key message lParam flags (in the high word).
#define KF_EXTENDED 0x0100
// Test these against HIWORD(lParam): 0x2000 there is bit 29 of the whole lParam, 0x4000 bit 30 and
// 0x8000 bit 31.
#define KF_ALTDOWN 0x2000
#define KF_REPEAT 0x4000
#define KF_UP 0x8000

// Window styles.
#define WS_OVERLAPPED 0x00000000L
// long has 64 bits on 64-bit Linux, so this is a positive number there; it still converts to a
// DWORD style unchanged.
#define WS_POPUP 0x80000000L
#define WS_VISIBLE 0x10000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
// Two bits, 0x00800000 and 0x00400000. Compare (style & WS_CAPTION) == WS_CAPTION, since a nonzero
// result may come from one bit alone.
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// Adds up to 0x00CF0000.
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_APPWINDOW 0x00040000L

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_OWNDC 0x0020

// The lowest int, -2147483648, which no real position or size would use.
#define CW_USEDEFAULT (static_cast<int>(0x80000000))

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
// The same number as SW_SHOWMAXIMIZED, so a switch can't list both.
#define SW_MAXIMIZE 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Message boxes.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ICONERROR 0x00000010L
// The icon is a number in bits 4 to 7, not a flag: 0x30 contains MB_ICONERROR's 0x10. Mask with
// 0xF0 and compare.
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#define IDOK 1
#define IDCANCEL 2

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

// The system's cursors and icons, named as the character set of the build
// names them (UNICODE: wide).
#define IDC_ARROW MAKEINTRESOURCE(32512)
// Shares 32512 with IDC_ARROW; only the choice of LoadIcon or LoadCursor tells them apart.
// MAKEINTRESOURCE is defined further down, which works because a macro is expanded where it is
// used.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_WINLOGO MAKEINTRESOURCE(32517)

// ChangeDisplaySettingsW.
#define CDS_FULLSCREEN 0x00000004
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)

// Virtual-key codes.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
// Codes 0x30 to 0x39 and 0x41 to 0x5A have no names: they are the digit and letter keys, equal to
// their ASCII capitals, so W is 'W' or 0x57.
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// Consecutive, so digit n is VK_NUMPAD0 + n: 5 gives 0x65.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Consecutive as well: function key n is VK_F1 + n - 1, so F12 is 0x70 + 11 = 0x7B.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// Win32's key messages carry the plain VK_SHIFT, VK_CONTROL or VK_MENU in wParam; the sided codes
// are for state queries such as GetAsyncKeyState.
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

// Window classes and windows.
ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* windowClass);
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass);
ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass);
ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass);
BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* windowClass);
BOOL WINAPI GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* windowClass);
// In Win32 WM_NCCREATE and WM_CREATE reach the WNDPROC before this returns, so the procedure must
// not depend on the handle the caller is about to store. param travels with those two messages.
HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param);
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param);
#define CreateWindowW(className, windowName, style, x, y, width, height, parent, menu, instance, \
                      param)                                                                     \
  CreateWindowExW(0L, className, windowName, style, x, y, width, height, parent, menu, instance, \
                  param)
#define CreateWindowA(className, windowName, style, x, y, width, height, parent, menu, instance, \
                      param)                                                                     \
  CreateWindowExA(0L, className, windowName, style, x, y, width, height, parent, menu, instance, \
                  param)
BOOL WINAPI DestroyWindow(HWND window);
BOOL WINAPI IsWindow(HWND window);
HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName);
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName);
// The result tells whether the window was visible before, not whether the call succeeded.
BOOL WINAPI ShowWindow(HWND window, int command);
BOOL WINAPI SetForegroundWindow(HWND window);
HWND WINAPI SetFocus(HWND window);
// Client coordinates start at 0, 0, so right and bottom are the width and height. GetWindowRect
// gives screen coordinates and includes the frame.
BOOL WINAPI GetClientRect(HWND window, RECT* rect);
BOOL WINAPI GetWindowRect(HWND window, RECT* rect);
int WINAPI GetSystemMetrics(int index);
HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name);
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
LONG WINAPI ChangeDisplaySettingsW(DEVMODEW* mode, DWORD flags);

// Messages.
BOOL WINAPI PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// Waits for a message; FALSE for WM_QUIT, -1 when none can ever come.
BOOL WINAPI GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
// The result has three cases, so a loop on plain truth would go on after -1; test for > 0.
BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
// Call it before dispatching. The message stays as it is; any character arrives as a separate
// WM_CHAR.
BOOL WINAPI TranslateMessage(const MSG* msg);
LRESULT WINAPI DispatchMessageW(const MSG* msg);
LRESULT WINAPI DispatchMessageA(const MSG* msg);
BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the WNDPROC and returns its answer, while PostMessage only queues the message and returns
// at once.
LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int exitCode);
BOOL WINAPI WaitMessage();
LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Keyboard and dialogs.
SHORT WINAPI GetAsyncKeyState(int key);
int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Rectangles: the left and top edges are inside, the right and bottom ones
// outside.
BOOL WINAPI SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL WINAPI SetRectEmpty(RECT* rect);
BOOL WINAPI CopyRect(RECT* destination, const RECT* source);
BOOL WINAPI OffsetRect(RECT* rect, int dx, int dy);
// Moves every edge outwards, so the width grows by twice dx: 10..20 with dx 5 becomes 5..25.
// Negative values shrink.
BOOL WINAPI InflateRect(RECT* rect, int dx, int dy);
// 0..100 and 50..150 share 50..100. Rectangles that only touch, such as 0..100 and 100..200, share
// nothing and give FALSE.
BOOL WINAPI IntersectRect(RECT* destination, const RECT* a, const RECT* b);
// The smallest rectangle around both, which may cover area that lies in neither.
BOOL WINAPI UnionRect(RECT* destination, const RECT* a, const RECT* b);
BOOL WINAPI IsRectEmpty(const RECT* rect);
// For 0, 0, 800, 600 the point 799, 599 is inside and 800, 599 is not.
BOOL WINAPI PtInRect(const RECT* rect, POINT point);
BOOL WINAPI EqualRect(const RECT* a, const RECT* b);

// The generic names, wide where UNICODE is defined, as the SDK maps them.
#ifdef UNICODE
typedef WNDCLASSW WNDCLASS;
typedef WNDCLASSEXW WNDCLASSEX;
#define MAKEINTRESOURCE MAKEINTRESOURCEW
// These macros replace the word wherever it occurs, including methods of that name in other
// classes. Files that share such a class must agree on UNICODE, or the method gets two different
// names and linking fails.
#define RegisterClass RegisterClassW
#define RegisterClassEx RegisterClassExW
#define UnregisterClass UnregisterClassW
#define GetClassInfoEx GetClassInfoExW
#define CreateWindow CreateWindowW
#define CreateWindowEx CreateWindowExW
#define FindWindow FindWindowW
#define LoadIcon LoadIconW
#define LoadCursor LoadCursorW
#define ChangeDisplaySettings ChangeDisplaySettingsW
#define PeekMessage PeekMessageW
#define GetMessage GetMessageW
#define DispatchMessage DispatchMessageW
#define PostMessage PostMessageW
#define SendMessage SendMessageW
#define DefWindowProc DefWindowProcW
#define MessageBox MessageBoxW
#else
typedef WNDCLASSA WNDCLASS;
typedef WNDCLASSEXA WNDCLASSEX;
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define RegisterClass RegisterClassA
#define RegisterClassEx RegisterClassExA
#define UnregisterClass UnregisterClassA
#define GetClassInfoEx GetClassInfoExA
// Names another macro, which the preprocessor expands in turn to CreateWindowExA with an extended
// style of 0.
#define CreateWindow CreateWindowA
#define CreateWindowEx CreateWindowExA
#define FindWindow FindWindowA
#define LoadIcon LoadIconA
#define LoadCursor LoadCursorA
#define PeekMessage PeekMessageA
#define GetMessage GetMessageA
#define DispatchMessage DispatchMessageA
#define PostMessage PostMessageA
#define SendMessage SendMessageA
#define DefWindowProc DefWindowProcA
#define MessageBox MessageBoxA
#endif

// The GUI entry point, written by the program. On Linux the platform's main
// calls it.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand);
