// The window system's API on Windows: <windows.h> itself, with the few calls
// that carry text taken in UTF-8 (the engine's names are UTF-8; Windows'
// "A" calls would take the ANSI code page), each a wide call underneath, and
// the class library's own constants that Windows lacks. The windows are
// Unicode windows, so that a name typed or dropped in any script reaches the
// engine whole. Included through platform/win.h, user.h, gdi.h,
// message_box.h and help.h.
#ifndef TARVIK_PLATFORM_WIN32_WINDOWS_API_H_
#define TARVIK_PLATFORM_WIN32_WINDOWS_API_H_

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The text-carrying calls, in UTF-8 here, and a name that Windows takes for
// a macro and the class library for a member (TWindow::GetClassName).
#undef CreateWindow
#undef DefWindowProc
#undef GetClassInfo
#undef GetClassName
#undef GetWindowText
#undef MessageBox
#undef RegisterClass
#undef SendMessage
#undef SetWindowText
#undef WinHelp
// CreateFile's CREATE_NEW, which the window never uses, is a name of the
// engine's Disk (engine/disk.h) too.
#undef CREATE_NEW

// A child control's notification reaches its parent's response table as
// ID_FIRST + its id (the class library's numbering, not Windows').
const UINT ID_FIRST = 0x8000;

// RegisterClassW of `wndClass`, its names taken in UTF-8.
BOOL RegisterClass(const WNDCLASSA* wndClass);
// Whether the class `className` exists; its attributes into `wndClass`
// (names left null).
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASSA* wndClass);
// CreateWindowExW, the class and the title in UTF-8, `menuOrId` a child's
// control id, `param` handed to WM_NCCREATE (platform/system.h's
// WindowObject).
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x,
                  int y, int width, int height, HWND parent, int menuOrId,
                  HINSTANCE instance, void* param);
// DefWindowProcW; besides, a main window accepts files dropped from
// Explorer, and a drop (WM_DROPFILES) goes into its edit field as the Linux
// window takes one (DropOnWindow).
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// SendMessageW; EM_LIMITTEXT to an edit field holds it to that many bytes
// of UTF-8 too, which GetWindowText below then reads whole.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The window's text in UTF-8, at most `maxCount` - 1 bytes and a
// terminator, cut at a character's end; returns the bytes copied.
int GetWindowText(HWND window, LPSTR text, int maxCount);
// SetWindowTextW of the UTF-8 `text`.
BOOL SetWindowText(HWND window, LPCSTR text);
// MessageBoxW of the UTF-8 `text` and `caption`.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
// Shows the help file `helpFile` (a bare name: beside the program) in
// Tarvik's own viewer, a process of its own (WinHelp's viewer no longer
// comes with Windows); returns at once. One viewer at a time: a second call
// brings it to the front. FALSE when the viewer cannot be started.
BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, DWORD data);

// Paints what of `window` needs it now (UpdateWindow) from inside a long
// command, and looks at the input that arrived meanwhile: while the wait
// cursor shows, Escape reaches the main window as WM_KEYDOWN and the
// caption's Close as WM_CLOSE; every other click and key is dropped, as the
// Linux window drops them.
BOOL UpdateWindowLookingAtInput(HWND window);
#define UpdateWindow UpdateWindowLookingAtInput
// SetCursor, which also tells UpdateWindowLookingAtInput that the windows
// are busy (the wait cursor) or not.
HCURSOR SetBusyCursor(HCURSOR cursor);
#define SetCursor SetBusyCursor

#endif  // TARVIK_PLATFORM_WIN32_WINDOWS_API_H_
