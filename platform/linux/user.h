// The window manager's side of the layer: window styles and classes, making
// and destroying windows, messages and their delivery, window text, system
// metrics. A window is made by CreateWindow and lives until DestroyWindow;
// the active WindowSystem (window_system.h) gives it a body on the screen or
// in a test's record.
#ifndef TARVIK_PLATFORM_LINUX_USER_H_
#define TARVIK_PLATFORM_LINUX_USER_H_

#include "platform/linux/win.h"

typedef UINT WPARAM;  // a control's id in the low word, a code in the high
typedef long LPARAM;  // wide enough for a handle
typedef long LRESULT;

struct HICON__;
typedef HICON__* HICON;
struct HCURSOR__;
typedef HCURSOR__* HCURSOR;
struct HGDIOBJ__;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;

inline WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
inline WPARAM MAKEWPARAM(WORD low, WORD high) {
  return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}

// A resource named by number instead of by name.
inline LPCSTR MAKEINTRESOURCE(int id) {
  return reinterpret_cast<LPCSTR>(static_cast<long>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(LPCSTR name) {
  return (reinterpret_cast<unsigned long>(name) >> 16) == 0;
}

struct RECT {
  int left, top, right, bottom;
};

// Window styles.
const DWORD WS_OVERLAPPED = 0x00000000L;
const DWORD WS_CHILD = 0x40000000L;
const DWORD WS_VISIBLE = 0x10000000L;
const DWORD WS_BORDER = 0x00800000L;
const DWORD WS_CAPTION = 0x00C00000L;  // WS_BORDER and the dialog frame
const DWORD WS_SYSMENU = 0x00080000L;
const DWORD WS_THICKFRAME = 0x00040000L;
const DWORD WS_GROUP = 0x00020000L;
const DWORD WS_TABSTOP = 0x00010000L;
const DWORD WS_MINIMIZEBOX = 0x00020000L;
const DWORD WS_MAXIMIZEBOX = 0x00010000L;
const DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU |
                                  WS_THICKFRAME | WS_MINIMIZEBOX |
                                  WS_MAXIMIZEBOX;  // 0x00CF0000
const DWORD BS_PUSHBUTTON = 0x00000000L;
const DWORD BS_DEFPUSHBUTTON = 0x00000001L;
const DWORD ES_LEFT = 0x00000000L;
const DWORD ES_MULTILINE = 0x00000004L;
const DWORD ES_AUTOHSCROLL = 0x00000080L;

const int CW_USEDEFAULT = static_cast<int>(0x8000);

// Class styles.
const UINT CS_VREDRAW = 0x0001;
const UINT CS_HREDRAW = 0x0002;

// Messages beyond those in win.h.
const UINT WM_DESTROY = 0x0002;
const UINT WM_NCCREATE = 0x0081;   // not sent by the stand-in
const UINT WM_NCDESTROY = 0x0082;  // a window's last message
const UINT WM_CLOSE = 0x0010;
const UINT WM_KEYDOWN = 0x0100;    // wParam: the key's virtual-key code
const UINT EM_LIMITTEXT = 0x0415;  // wParam: the most characters typed
const UINT BN_CLICKED = 0;         // the notification code of a click

// Virtual-key codes.
const WPARAM VK_ESCAPE = 0x1B;

// Show states.
const int SW_HIDE = 0;
const int SW_SHOWNORMAL = 1;
const int SW_SHOWMINIMIZED = 2;
const int SW_SHOW = 5;

// System metrics.
const int SM_CXSCREEN = 0;
const int SM_CYSCREEN = 1;
const int SM_CYCAPTION = 4;
const int SM_CXBORDER = 5;
const int SM_CYBORDER = 6;
const int SM_CXFRAME = 32;
const int SM_CYFRAME = 33;

// The system cursor and icon resources.
const int IDC_ARROW_ID = 32512;
#define IDC_ARROW MAKEINTRESOURCE(IDC_ARROW_ID)
const int IDC_WAIT_ID = 32514;
#define IDC_WAIT MAKEINTRESOURCE(IDC_WAIT_ID)

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASS {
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
};

// Window classes. The system classes "BUTTON" and "EDIT" exist from the
// start; any other is registered once by name. A class keeps copies of its
// name and menu name.
BOOL RegisterClass(const WNDCLASS* wndClass);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wndClass);

// Makes a window of `className`; `param` is handed to the class's procedure
// as the window's own (WindowObject, platform/system.h: the object that
// answers its messages). For a window with WS_CAPTION
// or WS_THICKFRAME, `width` and `height` are those of the whole window,
// frame and caption included; its client area is what is left inside them
// (ClientSizeFor). A child (WS_CHILD) lies at `x`, `y` in its parent's client
// area, `menuOrId` being its control id. 0 when the window cannot be made.
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x,
                  int y, int width, int height, HWND parent, int menuOrId,
                  HINSTANCE instance, void* param);
// Sends WM_DESTROY to the window and then to its children, then
// WM_NCDESTROY to the children and then to the window, destroys them all and
// leaves their handles dead. FALSE for a dead or null handle.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL ShowWindow(HWND window, int cmdShow);
BOOL GetClientRect(HWND window, RECT* rect);

// Gives the keyboard focus to the control `window`: at once when its
// top-level window has the focus, else as soon as it gets it. Returns the
// window that had it (0 when none is known). 0 for a dead or null handle.
HWND SetFocus(HWND window);

// GetWindow's relations: the first child, the next sibling.
const UINT GW_HWNDNEXT = 2;
const UINT GW_CHILD = 5;
// The window in the relation `command` to `window` (children in creation
// order); 0 when there is none.
HWND GetWindow(HWND window, UINT command);

// Hands the message to the window's class procedure at once; returns its
// result.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// What a window does with a message that nothing else answered: WM_CLOSE
// destroys it, WM_PAINT validates it, EM_LIMITTEXT limits an edit field.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Asks the message loop to end with `exitCode`.
void PostQuitMessage(int exitCode);

// Copies at most `maxCount` - 1 characters of the window's text and a
// terminator into `text`; returns the number of characters copied.
int GetWindowText(HWND window, LPSTR text, int maxCount);
BOOL SetWindowText(HWND window, LPCSTR text);

// Makes `cursor` (LoadCursor's) the cursor over the program's windows and
// returns the one it replaces. While it is the wait cursor the windows are
// busy: the clicks and keys that reach them are dropped, the ones already
// waiting when it is put back too.
// Escape and the window manager's Close still reach a busy main window, as
// WM_KEYDOWN with VK_ESCAPE and as WM_CLOSE, so that a long command can be
// asked to stop.
HCURSOR SetCursor(HCURSOR cursor);
// Paints what of `window` needs it now, from inside a long command (the
// input that arrives meanwhile is dropped while the wait cursor shows).
BOOL UpdateWindow(HWND window);

// The metrics of Windows 3.x on a VGA display: a sizing frame of 4 pixels on
// each side and a caption 20 pixels high.
int GetSystemMetrics(int index);
// The client area of a window of `width` x `height` with `style`.
void ClientSizeFor(DWORD style, int width, int height, int* clientWidth,
                   int* clientHeight);

#endif  // TARVIK_PLATFORM_LINUX_USER_H_
