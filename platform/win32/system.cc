// Windows' side of the class library's needs (platform/system.h) and the
// UTF-8 calls of windows_api.h: the window's object kept in its user data,
// the message loop with the dialog keys, the common Open dialog, drops from
// Explorer, and the input looked at during a long command.
#include "platform/system.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/text.h"

#undef SetCursor
#undef UpdateWindow

namespace {

// The window system is one per process, and so is what the glue knows of
// it: the main windows with dialog keys, and whether they are busy.
struct Glue {
  std::vector<HWND> dialog_key_windows;
  bool busy = false;
};

Glue& glue() {
  static Glue g;
  return g;
}

bool HasDialogKeys(HWND top) {
  for (HWND w : glue().dialog_key_windows)
    if (w == top) return true;
  return false;
}

bool IsClass(HWND window, const wchar_t* name) {
  wchar_t found[32] = L"";
  GetClassNameW(window, found, 32);
  return lstrcmpiW(found, name) == 0;
}

// Drops the clicks and keys waiting for the program's windows.
void DropInput() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The first edit field of the main window of `window`, or 0.
HWND FirstField(HWND window) {
  HWND main = GetAncestor(window, GA_ROOT);
  for (HWND child = GetWindow(main, GW_CHILD); child;
       child = GetWindow(child, GW_HWNDNEXT))
    if (IsClass(child, L"Edit")) return child;
  return nullptr;
}

// A drop of files from Explorer: the first one goes into the field as the
// File Open dialog puts a chosen one there, when it fits the field's limit.
void DropFiles(HWND window, HDROP drop) {
  UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring wide(length + 1, L'\0');
  DragQueryFileW(drop, 0, &wide[0], length + 1);
  DragFinish(drop);
  wide.resize(length);
  HWND field = FirstField(window);
  std::string shown;
  if (!field || wide.empty() || !PathForField(Utf8(wide), &shown)) return;
  LRESULT limit = SendMessageW(field, EM_GETLIMITTEXT, 0, 0);
  if (limit > 0 && Wide(shown).size() > static_cast<size_t>(limit)) return;
  SetWindowText(field, shown.c_str());
}

// An edit field holds at most its limit in bytes of UTF-8, as the classic
// field held characters of one byte: EM_LIMITTEXT counts UTF-16 units, and
// a name longer in UTF-8 than the buffer it is read into would be cut. The
// field's own procedure is kept in a property, and the limit in another; a
// change that goes past the limit is taken back, with a beep, as the
// system's own limit does.
const wchar_t kFieldProcedure[] = L"TarvikFieldProcedure";
const wchar_t kFieldBytes[] = L"TarvikFieldBytes";

std::wstring TextOf(HWND window) {
  int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(GetWindowTextW(window, &text[0], length + 1));
  return text;
}

LRESULT CALLBACK ByteLimitedField(HWND window, UINT message, WPARAM wParam,
                                  LPARAM lParam) {
  auto own = reinterpret_cast<WNDPROC>(GetPropW(window, kFieldProcedure));
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
    RemovePropW(window, kFieldProcedure);
    RemovePropW(window, kFieldBytes);
    return CallWindowProcW(own, window, message, wParam, lParam);
  }
  bool edits = message == WM_CHAR || message == WM_IME_CHAR ||
               message == WM_PASTE || message == EM_REPLACESEL ||
               message == WM_UNDO || message == EM_UNDO;
  if (!edits) return CallWindowProcW(own, window, message, wParam, lParam);
  const std::wstring before = TextOf(window);
  DWORD from = 0, to = 0;
  CallWindowProcW(own, window, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                  reinterpret_cast<LPARAM>(&to));
  LRESULT result = CallWindowProcW(own, window, message, wParam, lParam);
  size_t bytes = reinterpret_cast<size_t>(GetPropW(window, kFieldBytes));
  if (Utf8(TextOf(window)).size() > bytes) {
    CallWindowProcW(own, window, WM_SETTEXT, 0,
                    reinterpret_cast<LPARAM>(before.c_str()));
    CallWindowProcW(own, window, EM_SETSEL, from, to);
    MessageBeep(MB_OK);
  }
  return result;
}

// Holds the edit field `window` to `bytes` bytes of UTF-8 (0: no limit of
// ours).
void LimitFieldBytes(HWND window, size_t bytes) {
  if (bytes == 0 || !IsClass(window, L"Edit")) return;
  SetPropW(window, kFieldBytes, reinterpret_cast<HANDLE>(bytes));
  if (GetPropW(window, kFieldProcedure)) return;
  LONG_PTR own = SetWindowLongPtrW(
      window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ByteLimitedField));
  SetPropW(window, kFieldProcedure, reinterpret_cast<HANDLE>(own));
}

}  // namespace

TWindowsObject* WindowObject(HWND window, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  return reinterpret_cast<TWindowsObject*>(
      GetWindowLongPtrW(window, GWLP_USERDATA));
}

void SetWindowObject(HWND window, TWindowsObject* object) {
  if (IsWindow(window))
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(object));
}

void EnableDialogKeys(HWND window) {
  if (!HasDialogKeys(window)) glue().dialog_key_windows.push_back(window);
}

int RunMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    HWND top = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (top && HasDialogKeys(top)) {
      // Return presses the focused button, as Space does; in the field it
      // presses nothing, the window having no default button.
      HWND focus = GetFocus();
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && focus &&
          IsClass(focus, L"Button")) {
        SendMessageW(focus, BM_CLICK, 0, 0);
        continue;
      }
      if (IsDialogMessageW(top, &msg)) continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

int ChooseFileToOpen(HWND owner, const std::string& pattern,
                     std::string* path) {
  std::wstring filter = L"All files";
  filter += L'\0';
  filter += pattern == "*" ? L"*.*" : Wide(pattern);
  filter += L'\0';
  std::vector<wchar_t> file(32768, L'\0');
  OPENFILENAMEW open = {};
  open.lStructSize = sizeof open;
  open.hwndOwner = owner;
  open.lpstrFilter = filter.c_str();
  open.lpstrFile = file.data();
  open.nMaxFile = static_cast<DWORD>(file.size());
  // The dialog leaves the current directory alone: PathForField changes it
  // once the path is taken.
  open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
               OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&open)) return IDCANCEL;
  *path = Utf8(file.data());
  return IDOK;
}

HINSTANCE ProgramInstance() { return GetModuleHandleW(nullptr); }

bool PathForField(const std::string& chosen, std::string* shown) {
  // An absolute path: a drive's ("C:\dir\name") or a share's
  // ("\\server\share\name").
  bool drive = chosen.size() > 2 && chosen[1] == ':' && IsSeparator(chosen[2]);
  bool share =
      chosen.size() > 2 && IsSeparator(chosen[0]) && IsSeparator(chosen[1]);
  size_t cut = chosen.find_last_of("\\/");
  if (!(drive || share) || cut == std::string::npos || cut + 1 == chosen.size())
    return false;
  std::string fits = chosen;
  if (fits.size() > static_cast<size_t>(MAXPATH - 1))
    fits = chosen.substr(cut + 1);
  if (fits.size() > static_cast<size_t>(MAXPATH - 1)) return false;
  std::string dir = chosen.substr(0, drive && cut == 2 ? 3 : cut);
  if (!SetCurrentDirectoryW(Wide(dir).c_str())) return false;
  *shown = fits;
  return true;
}

std::string AbsolutePath(const std::string& given) {
  std::wstring wide = Wide(given);
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (given.empty() || size == 0) return given;
  std::wstring full(size, L'\0');
  DWORD got = GetFullPathNameW(wide.c_str(), size, &full[0], nullptr);
  if (got == 0 || got >= size) return given;
  full.resize(got);
  return Utf8(full);
}

BOOL RegisterClass(const WNDCLASSA* wndClass) {
  if (!wndClass || !wndClass->lpszClassName) return FALSE;
  std::wstring name = Wide(wndClass->lpszClassName);
  std::wstring menu =
      wndClass->lpszMenuName ? Wide(wndClass->lpszMenuName) : std::wstring();
  WNDCLASSW wide = {};
  wide.style = wndClass->style;
  wide.lpfnWndProc = wndClass->lpfnWndProc;
  wide.cbClsExtra = wndClass->cbClsExtra;
  wide.cbWndExtra = wndClass->cbWndExtra;
  wide.hInstance = wndClass->hInstance;
  wide.hIcon = wndClass->hIcon;
  wide.hCursor = wndClass->hCursor;
  wide.hbrBackground = wndClass->hbrBackground;
  wide.lpszMenuName = wndClass->lpszMenuName ? menu.c_str() : nullptr;
  wide.lpszClassName = name.c_str();
  return RegisterClassW(&wide) != 0;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASSA* wndClass) {
  if (!className) return FALSE;
  WNDCLASSW wide;
  if (!GetClassInfoW(instance, Wide(className).c_str(), &wide)) return FALSE;
  if (wndClass) {
    wndClass->style = wide.style;
    wndClass->lpfnWndProc = wide.lpfnWndProc;
    wndClass->cbClsExtra = wide.cbClsExtra;
    wndClass->cbWndExtra = wide.cbWndExtra;
    wndClass->hInstance = wide.hInstance;
    wndClass->hIcon = wide.hIcon;
    wndClass->hCursor = wide.hCursor;
    wndClass->hbrBackground = wide.hbrBackground;
    wndClass->lpszMenuName = nullptr;
    wndClass->lpszClassName = nullptr;
  }
  return TRUE;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x,
                  int y, int width, int height, HWND parent, int menuOrId,
                  HINSTANCE instance, void* param) {
  HMENU id = (style & WS_CHILD)
                 ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(menuOrId))
                 : nullptr;
  return CreateWindowExW(0, Wide(className ? className : "").c_str(),
                         Wide(windowName ? windowName : "").c_str(), style, x,
                         y, width, height, parent, id, instance, param);
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (!(GetWindowLongW(window, GWL_STYLE) & WS_CHILD))
        DragAcceptFiles(window, TRUE);
      break;
    case WM_DROPFILES:
      // During a conversion a drop is refused, as clicks are: it would
      // change the current directory under the conversion.
      if (glue().busy)
        DragFinish(reinterpret_cast<HDROP>(wParam));
      else
        DropFiles(window, reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_SETCURSOR:
      // The class's arrow would replace the wait cursor at every move.
      if (glue().busy) {
        ::SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == EM_LIMITTEXT) LimitFieldBytes(window, wParam);
  return SendMessageW(window, message, wParam, lParam);
}

int GetWindowText(HWND window, LPSTR text, int maxCount) {
  if (!text || maxCount <= 0) return 0;
  text[0] = '\0';
  int length = GetWindowTextLengthW(window);
  if (length <= 0) return 0;
  std::wstring wide(length + 1, L'\0');
  wide.resize(GetWindowTextW(window, &wide[0], length + 1));
  std::string utf8 = Utf8(wide);
  size_t n = std::min(utf8.size(), static_cast<size_t>(maxCount - 1));
  // Never half a character: a cut name could name another file.
  while (n > 0 && n < utf8.size() && (utf8[n] & 0xC0) == 0x80) --n;
  utf8.copy(text, n);
  text[n] = '\0';
  return static_cast<int>(n);
}

BOOL SetWindowText(HWND window, LPCSTR text) {
  return SetWindowTextW(window, Wide(text ? text : "").c_str());
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  return MessageBoxW(owner, Wide(text ? text : "").c_str(),
                     Wide(caption ? caption : "").c_str(), style);
}

BOOL UpdateWindowLookingAtInput(HWND window) {
  BOOL painted = ::UpdateWindow(window);
  if (!glue().busy) return painted;
  HWND main = GetAncestor(window, GA_ROOT);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    bool key = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
    bool mouse = msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST;
    bool frame_click =
        msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK;
    if (key && msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
      SendMessageW(main, WM_KEYDOWN, VK_ESCAPE, 0);
    else if (key && msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4)
      SendMessageW(main, WM_CLOSE, 0, 0);  // Alt+F4 closes, as Close does
    else if (frame_click && msg.message == WM_NCLBUTTONDOWN &&
             msg.wParam == HTCLOSE)
      SendMessageW(main, WM_CLOSE, 0, 0);
    else if (!key && !mouse && !frame_click)
      DispatchMessageW(&msg);
  }
  return painted;
}

HCURSOR SetBusyCursor(HCURSOR cursor) {
  bool busy = cursor && cursor == LoadCursorA(nullptr, IDC_WAIT);
  // What was clicked or typed while busy is dropped with it.
  if (glue().busy && !busy) DropInput();
  glue().busy = busy;
  return ::SetCursor(cursor);
}
