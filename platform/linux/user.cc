// Window classes, windows, messages, window text and system metrics, on the
// active WindowSystem.
#include "platform/linux/user.h"

#include <strings.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/gdi.h"
#include "platform/linux/window_system.h"

namespace {

// Keeps the window classes and the windows in one process-wide record and answers the window calls
// from it, leaving the visible part to the active WindowSystem. CreateWindow copies what it needs
// from a class into a new window object, works out the client area and asks the backend for a
// body. SendMessage calls the window's procedure directly, with no queue in between. Destruction
// walks the tree twice, first to send WM_DESTROY and then to end the windows, before the backend
// drops its part. The objects stay allocated afterwards, so a dead handle can still be tested.
struct WindowClass {
  std::string name;
  std::string menu_name;
  WNDCLASS attributes;
  WindowKind kind;
};

struct Windows {
  std::vector<WindowClass> classes;
  std::vector<std::unique_ptr<HWND__>> handles;  // never reused
  HCURSOR cursor = LoadCursor(nullptr, IDC_ARROW);
  HWND focus = nullptr;  // the control SetFocus gave the focus last

  // Seeds the system classes, so RegisterClass finds their names taken and refuses them.
  Windows() {
    for (auto kind : {WindowKind::kButton, WindowKind::kEdit}) {
      WindowClass c;
      c.name = kind == WindowKind::kButton ? "BUTTON" : "EDIT";
      c.attributes = WNDCLASS{};
      c.attributes.lpfnWndProc = DefWindowProc;
      c.attributes.hCursor = LoadCursor(nullptr, IDC_ARROW);
      c.attributes.hbrBackground =
          static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      c.kind = kind;
      classes.push_back(c);
    }
  }

  // Compares without regard to case, so "Button" finds "BUTTON". The result points into `classes`
  // and holds only until a class is added.
  WindowClass* Find(LPCSTR name) {
    if (!name) return nullptr;
    for (WindowClass& c : classes)
      if (strcasecmp(c.name.c_str(), name) == 0) return &c;
    return nullptr;
  }
};

// Built on first use, so the cursor and brush lookups in the constructor do not run during static
// initialisation.
Windows& windows() {
  static Windows w;
  return w;
}

bool Alive(HWND window) { return window && window->alive; }

// The live windows whose parent is `window`, in creation order.
std::vector<HWND> ChildrenOf(HWND window) {
  // The result is a copy: a window procedure may create windows while a caller walks it, which can
  // reallocate `handles`. A null `window` yields the top-level windows, whose parent is null.
  std::vector<HWND> children;
  for (auto& h : windows().handles)
    if (h->alive && h->parent == window) children.push_back(h.get());
  return children;
}

// The parent hears first, while its children are still alive. Children are listed after its
// handler has run, so those it destroyed itself are left out.
void SendDestroy(HWND window) {
  SendMessage(window, WM_DESTROY, 0, 0);
  for (HWND child : ChildrenOf(window)) SendDestroy(child);
}

// Works from the leaves up. Each procedure gets WM_NCDESTROY while `alive` and `param` still
// stand, so it can reach its object one last time; from then on SendMessage ignores the handle.
void MarkDead(HWND window) {
  for (HWND child : ChildrenOf(window)) MarkDead(child);
  window->proc(window, WM_NCDESTROY, 0, 0);
  window->alive = false;
  window->param = nullptr;
}

}  // namespace

BOOL RegisterClass(const WNDCLASS* wndClass) {
  if (!wndClass || !wndClass->lpszClassName ||
      windows().Find(wndClass->lpszClassName))
    return FALSE;
  WindowClass c;
  c.name = wndClass->lpszClassName;
  c.menu_name = wndClass->lpszMenuName ? wndClass->lpszMenuName : "";
  c.attributes = *wndClass;
  c.kind = WindowKind::kGeneric;
  windows().classes.push_back(c);
  WindowClass& stored = windows().classes.back();
  stored.attributes.lpszClassName = stored.name.c_str();
  stored.attributes.lpszMenuName =
      wndClass->lpszMenuName ? stored.menu_name.c_str() : nullptr;
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* wndClass) {
  WindowClass* c = windows().Find(className);
  if (!c) return FALSE;
  // A null `wndClass` just asks whether the class exists.
  if (wndClass) {
    *wndClass = c->attributes;
    // The system classes have no name in their attributes, so it is filled in from the class's own
    // string.
    wndClass->lpszClassName = c->name.c_str();
  }
  return TRUE;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x,
                  int y, int width, int height, HWND parent, int menuOrId,
                  HINSTANCE, void* param) {
  WindowClass* c = windows().Find(className);
  if (!c) return nullptr;
  // A child needs a live parent; for other styles `parent` is ignored and stored as null.
  if ((style & WS_CHILD) && !Alive(parent)) return nullptr;
  auto h = std::make_unique<HWND__>();
  h->param = param;
  h->proc =
      c->attributes.lpfnWndProc ? c->attributes.lpfnWndProc : DefWindowProc;
  h->parent = (style & WS_CHILD) ? parent : nullptr;
  h->kind = c->kind;
  h->class_name = c->name;
  // Only a child has a control id; a menu passed for another window is not kept.
  h->id = (style & WS_CHILD) ? menuOrId : 0;
  h->style = style;
  h->x = x;
  h->y = y;
  // A window whose size is left to the system (its height is then ignored)
  // gets three quarters of the screen.
  if (width == CW_USEDEFAULT) {
    width = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
    height = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
  }
  h->width = width;
  h->height = height;
  // With WS_OVERLAPPEDWINDOW and the default 480 x 360, the frame takes 8 each way and the caption
  // 20, leaving 472 x 332.
  ClientSizeFor(style, width, height, &h->client_width, &h->client_height);
  h->text_limit = -1;
  HBRUSH brush = c->attributes.hbrBackground;
  h->background = brush ? brush->color : RGB(255, 255, 255);
  h->icon = c->attributes.hIcon;
  h->alive = true;
  h->native = nullptr;
  HWND window = h.get();
  // Listed before the backend is called, so lookups made meanwhile find the window. Growth of the
  // vector moves only the owning pointers, so handles stay valid.
  windows().handles.push_back(std::move(h));
  if (!ActiveWindowSystem().CreateNative(window,
                                         windowName ? windowName : "")) {
    // The failed window stays in the list as a dead handle, and no WM_DESTROY is sent.
    window->alive = false;
    window->param = nullptr;
    return nullptr;
  }
  return window;
}

BOOL DestroyWindow(HWND window) {
  if (!Alive(window)) return FALSE;
  // The procedures run here may call DestroyWindow again on the same window, so its state has to
  // be checked once more afterwards.
  SendDestroy(window);
  if (!Alive(window)) return TRUE;  // destroyed while it was told
  MarkDead(window);
  ActiveWindowSystem().DestroyNative(window);
  return TRUE;
}

BOOL IsWindow(HWND window) { return Alive(window) ? TRUE : FALSE; }

BOOL ShowWindow(HWND window, int cmdShow) {
  if (!Alive(window)) return FALSE;
  ActiveWindowSystem().Show(window, cmdShow);
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  if (!Alive(window) || !rect) return FALSE;
  *rect = RECT{0, 0, window->client_width, window->client_height};
  return TRUE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Alive(window)) return 0;
  return window->proc(window, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (!Alive(window)) return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (BeginPaint(window, &paint)) EndPaint(window, &paint);
      return 0;
    }
    case EM_LIMITTEXT:
      if (window->kind == WindowKind::kEdit) {
        // A limit of 0 means the default of 0x7FFE, 32766 characters.
        window->text_limit = wParam ? static_cast<int>(wParam) : 0x7FFE;
        ActiveWindowSystem().LimitText(window, window->text_limit);
      }
      return 0;
    default:
      return 0;
  }
}

int GetWindowText(HWND window, LPSTR text, int maxCount) {
  if (!text || maxCount <= 0) return 0;
  // Set before the window is checked, so a dead handle leaves an empty string.
  text[0] = '\0';
  if (!Alive(window)) return 0;
  std::string s = ActiveWindowSystem().GetText(window);
  // With `maxCount` 5, "README" is cut to the 4 characters "READ", which leaves room for the
  // terminator. The check for `maxCount` <= 0 above keeps the subtraction from wrapping to a huge
  // size.
  size_t n = std::min(s.size(), static_cast<size_t>(maxCount - 1));
  s.copy(text, n);
  text[n] = '\0';
  return static_cast<int>(n);
}

BOOL SetWindowText(HWND window, LPCSTR text) {
  if (!Alive(window)) return FALSE;
  ActiveWindowSystem().SetText(window, text ? text : "");
  return TRUE;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return 640;
    case SM_CYSCREEN:
      return 480;
    case SM_CYCAPTION:
      return 20;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    default:
      return 0;
  }
}

void ClientSizeFor(DWORD style, int width, int height, int* clientWidth,
                   int* clientHeight) {
  int w = width, h = height;
  // A child loses nothing to a frame: its client area is its full size.
  if (!(style & WS_CHILD)) {
    // Tested before WS_BORDER, because WS_CAPTION includes that bit and a sizing window would
    // otherwise get the thin border.
    if (style & WS_THICKFRAME) {
      w -= 2 * GetSystemMetrics(SM_CXFRAME);
      h -= 2 * GetSystemMetrics(SM_CYFRAME);
    } else if (style & WS_BORDER) {
      w -= 2 * GetSystemMetrics(SM_CXBORDER);
      h -= 2 * GetSystemMetrics(SM_CYBORDER);
    }
    // WS_CAPTION is two bits and both must be set; a plain WS_BORDER shares one of them and has no
    // caption.
    if ((style & WS_CAPTION) == WS_CAPTION) h -= GetSystemMetrics(SM_CYCAPTION);
  }
  *clientWidth = w < 0 ? 0 : w;
  *clientHeight = h < 0 ? 0 : h;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = windows().cursor;
  // A null cursor changes nothing and just reads the current one; the backend hears only of real
  // changes.
  if (cursor && cursor != old) {
    windows().cursor = cursor;
    ActiveWindowSystem().SetCursorShape(cursor->shape);
  }
  return old;
}

BOOL UpdateWindow(HWND window) {
  if (!Alive(window)) return FALSE;
  ActiveWindowSystem().Update(window);
  return TRUE;
}

HWND SetFocus(HWND window) {
  if (!Alive(window)) return nullptr;
  // The remembered control may have been destroyed since, in which case there is no previous focus
  // to report.
  HWND old = Alive(windows().focus) ? windows().focus : nullptr;
  windows().focus = window;
  ActiveWindowSystem().SetFocus(window);
  return old;
}

HWND GetWindow(HWND window, UINT command) {
  if (!Alive(window)) return nullptr;
  if (command == GW_CHILD) {
    std::vector<HWND> children = ChildrenOf(window);
    return children.empty() ? nullptr : children.front();
  }
  if (command == GW_HWNDNEXT) {
    // For a top-level window the parent is null, so its siblings are the other top-level windows.
    std::vector<HWND> siblings = ChildrenOf(window->parent);
    auto at = std::find(siblings.begin(), siblings.end(), window);
    return at != siblings.end() && at + 1 != siblings.end() ? *(at + 1)
                                                            : nullptr;
  }
  return nullptr;
}
