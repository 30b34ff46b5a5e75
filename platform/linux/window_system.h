// The window system under the layer: what a backend gives the windows made by
// CreateWindow, the painting of the display contexts, the file-open dialog and
// the help viewer. Backends: the desktop's on FLTK (real windows on X11) and
// the headless one of the tests. Without a backend nothing can be shown:
// windows cannot be made, dialogs cannot run, help is not shown.
#ifndef TARVIK_PLATFORM_LINUX_WINDOW_SYSTEM_H_
#define TARVIK_PLATFORM_LINUX_WINDOW_SYSTEM_H_

#include <string>

#include "platform/linux/gdi.h"
#include "platform/linux/user.h"

enum class WindowKind { kGeneric, kButton, kEdit };

// A window: what CreateWindow made of it. Handles are never reused, so a dead
// handle stays recognisable.
struct HWND__ {
  void* param;   // CreateWindow's last argument (WindowObject)
  WNDPROC proc;  // its class's procedure
  HWND parent;
  WindowKind kind;
  std::string class_name;
  int id;
  DWORD style;
  int x, y;                         // CW_USEDEFAULT: the system's choice
  int width, height;                // as given to CreateWindow
  int client_width, client_height;  // the client area
  int text_limit;                   // an edit field's (EM_LIMITTEXT); -1
  COLORREF background;              // the class brush's colour
  HICON icon;                       // the class icon, or 0
  bool alive;
  void* native;  // the backend's own
};

class WindowSystem {
 public:
  virtual ~WindowSystem() {}

  // Gives the new window `window` (all its fields set) a body, with `text`
  // as its caption or its control text. False when it cannot.
  virtual bool CreateNative(HWND window, const char* text) = 0;
  // Ends the bodies of `window` and of its children (already marked dead).
  virtual void DestroyNative(HWND window) = 0;
  virtual void Show(HWND window, int cmdShow) = 0;
  virtual std::string GetText(HWND window) = 0;
  virtual void SetText(HWND window, const char* text) = 0;
  // At most `limit` characters can be typed into the edit field `window`.
  virtual void LimitText(HWND window, int limit) = 0;

  // Delivers the user's input and the paint requests as messages until
  // PostQuitMessage has been called; returns its code.
  virtual int RunLoop() = 0;

  // Painting in the client area of `window`, in client coordinates.
  virtual void Fill(HWND window, const RECT& rect, COLORREF color) = 0;
  // `pixels` holds `width` x `height` colours, row by row from the top.
  virtual void DrawPixels(HWND window, int x, int y, int width, int height,
                          const COLORREF* pixels) = 0;
  // `align` is a TA_ combination; the font is the system font.
  virtual void DrawText(HWND window, int x, int y, const std::string& text,
                        UINT align, COLORREF color, int bkMode,
                        COLORREF bkColor) = 0;

  // The file-open dialog, modal over `owner`, listing the files that match
  // `filter` ("*": all). On IDOK, `path` holds the chosen file's absolute
  // path, case as on disk; any other result otherwise.
  virtual int ChooseFile(HWND owner, const std::string& filter,
                         std::string* path) = 0;
  // Shows the help file `file` (a bare name: the viewer looks for it) in a
  // viewer of its own; returns at once.
  virtual bool Help(HWND owner, const char* file, UINT command, DWORD data) = 0;

  // The cursor over the program's windows: IDC_ARROW_ID or IDC_WAIT_ID
  // (busy: input to the windows is dropped, see SetCursor).
  virtual void SetCursorShape(int shape) = 0;
  // Paints what `window` needs painted now (UpdateWindow).
  virtual void Update(HWND window) = 0;

  // Gives the keyboard focus to the control `window` (SetFocus): at once
  // when its top-level window has it, else when that window gets it. A
  // backend without a keyboard does nothing.
  virtual void SetFocus(HWND window) { (void)window; }
  // The dialog-style keyboard handling of the top-level window `window`
  // (TWindowsObject::EnableKBHandler): Tab and Shift+Tab move the focus
  // through its WS_TABSTOP controls in creation order, and Return presses
  // the focused push button. A backend without a keyboard does nothing.
  virtual void EnableDialogKeys(HWND window) { (void)window; }
};

// Makes `system` the active backend (the caller keeps ownership) and returns
// the one that it replaces; nullptr restores "no window system".
WindowSystem* SetWindowSystem(WindowSystem* system);
WindowSystem& ActiveWindowSystem();

// The loop's side of PostQuitMessage: QuitPosted is true once a quit was
// posted; TakeQuit returns its code and clears it.
bool QuitPosted();
int TakeQuit();

#endif  // TARVIK_PLATFORM_LINUX_WINDOW_SYSTEM_H_
