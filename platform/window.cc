// TWindowsObject and TWindow: the object tree, the response tables, creating
// and closing windows, and the default painting.
#include "platform/window.h"

#include <algorithm>
#include <cstring>

#include "platform/application.h"
#include "platform/system.h"

TWindowsObject::TWindowsObject(TWindowsObject* parent, const char* title)
    : Parent(parent), HWindow(nullptr), title_(title ? title : "") {
  if (Parent) Parent->children_.push_back(this);
}

TWindowsObject::~TWindowsObject() {
  // The list is emptied and each child's Parent cleared before the delete, so a child's destructor
  // does not call RemoveChild on the vector being walked.
  std::vector<TWindowsObject*> children;
  children.swap(children_);
  for (TWindowsObject* child : children) {
    child->Parent = nullptr;
    delete child;
  }
  if (Parent) Parent->RemoveChild(this);
  TApplication* app = GetApplication();
  if (app && app->MainWindow == this) app->MainWindow = nullptr;
}

void TWindowsObject::RemoveChild(TWindowsObject* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child),
                  children_.end());
}

TApplication* TWindowsObject::GetApplication() const {
  return GetApplicationObject();
}

BOOL TWindowsObject::Create() { return FALSE; }

void TWindowsObject::SetupWindow() {
  for (TWindowsObject* child : children_)
    if (child->AutoCreate && !child->HWindow) child->Create();
}

BOOL TWindowsObject::CanClose() {
  // Children without a window are not asked, and the first refusal ends the search.
  for (TWindowsObject* child : children_)
    if (child->HWindow && !child->CanClose()) return FALSE;
  return TRUE;
}

void TWindowsObject::CloseWindow() {
  if (CanClose()) ShutDownWindow();
}

void TWindowsObject::Destroy() {
  if (HWindow) DestroyWindow(HWindow);
}

void TWindowsObject::ShutDownWindow() {
  // The window goes first, while the object is whole: WM_DESTROY still finds it as MainWindow and
  // posts the quit message. After the delete no caller may touch the object.
  Destroy();
  delete this;
}

void TWindowsObject::EnableKBHandler() {
  // The flag covers a call made before the window exists; TWindow::Create reads it later.
  kb_handler_ = true;
  if (HWindow) EnableDialogKeys(HWindow);
}

void TWindowsObject::Show(int cmdShow) {
  if (HWindow) ShowWindow(HWindow, cmdShow);
}

LRESULT TWindowsObject::HandleMessage(UINT message, WPARAM wParam,
                                      LPARAM lParam) {
  // The message lives on the stack, so its Result can still be returned after a response function
  // has deleted the object.
  TMessage msg{HWindow, message, wParam, lParam, 0};
  // A child's notification carries the child's handle; a menu command none.
  UINT number = message;
  // A control with id 5 is looked up as 0x8005, while msg.Message stays WM_COMMAND for the default
  // handling.
  if (message == WM_COMMAND && lParam != 0) number = ID_FIRST + LOWORD(wParam);
  if (responses_) {
    for (const TResponseEntry* e = responses_; e->Function; ++e) {
      if (e->Message == number) {
        (this->*(e->Function))(msg);
        return msg.Result;
      }
    }
  }
  DefaultResponse(msg);
  return msg.Result;
}

void TWindowsObject::DefaultResponse(TMessage& msg) {
  switch (msg.Message) {
    // Not passed on to DefWndProc, since Windows' own handling would destroy the window whatever
    // CanClose answered. CloseWindow may have deleted the object on return.
    case WM_CLOSE:
      CloseWindow();
      return;
    case WM_DESTROY: {
      TApplication* app = GetApplication();
      if (app && app->MainWindow == this) PostQuitMessage(0);
      DefWndProc(msg);
      return;
    }
    default:
      DefWndProc(msg);
  }
}

void TWindowsObject::DefWndProc(TMessage& msg) {
  msg.Result = DefWindowProc(msg.Receiver, msg.Message, msg.WParam, msg.LParam);
}

// CW_USEDEFAULT works for overlapped windows; a child needs its position and size set in Attr
// before Create.
TWindow::TWindow(TWindowsObject* parent, const char* title)
    : TWindowsObject(parent, title),
      Attr{static_cast<DWORD>(parent ? WS_CHILD | WS_VISIBLE
                                     : WS_OVERLAPPEDWINDOW),
           CW_USEDEFAULT,
           0,
           CW_USEDEFAULT,
           0,
           0} {}

TWindow::~TWindow() {
  // Once detached, the window's last messages bypass this half-destroyed object, so no quit
  // message is posted from here and HWindow must be cleared by hand. IsWindow covers a window that
  // already died with its parent's.
  if (HWindow && IsWindow(HWindow)) {
    // The object is going: its window goes without telling it.
    SetWindowObject(HWindow, nullptr);
    DestroyWindow(HWindow);
    HWindow = nullptr;
  }
}

// A derived class that changes GetWindowClass needs its own name too: a name already registered
// keeps its first attributes.
LPCSTR TWindow::GetClassName() { return "OWLWindow31"; }

void TWindow::GetWindowClass(WNDCLASS& AWndClass) {
  TApplication* app = GetApplication();
  AWndClass.style = CS_HREDRAW | CS_VREDRAW;
  AWndClass.lpfnWndProc = StdWndProc;
  AWndClass.cbClsExtra = 0;
  AWndClass.cbWndExtra = 0;
  AWndClass.hInstance = app ? app->hInstance : nullptr;
  AWndClass.hIcon = nullptr;
  AWndClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  AWndClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  AWndClass.lpszMenuName = nullptr;
  AWndClass.lpszClassName = GetClassName();
}

BOOL TWindow::Create() {
  if (HWindow) return TRUE;
  TApplication* app = GetApplication();
  HINSTANCE instance = app ? app->hInstance : nullptr;
  LPCSTR class_name = GetClassName();
  WNDCLASS wc;
  if (!GetClassInfo(instance, class_name, &wc)) {
    // Zeroed so that a field which an overriding GetWindowClass leaves unset is not garbage.
    std::memset(&wc, 0, sizeof wc);
    GetWindowClass(wc);
    if (!RegisterClass(&wc)) return FALSE;
  }
  // A WS_CHILD window cannot be made without a parent window, so creating a child before its
  // parent ends in FALSE.
  HWND parent = Parent ? Parent->HWindow : nullptr;
  // `this` comes back with WM_NCCREATE, where StdWndProc ties window and object together.
  HWindow = CreateWindow(class_name, Title(), Attr.Style, Attr.X, Attr.Y,
                         Attr.W, Attr.H, parent, Attr.Id, instance, this);
  if (!HWindow) return FALSE;
  if (KBHandlerEnabled()) EnableDialogKeys(HWindow);
  SetupWindow();
  return TRUE;
}

void TWindow::Paint(HDC, PAINTSTRUCT&) {}

void TWindow::WMPaint(TMessage&) {
  PAINTSTRUCT paint;
  // BeginPaint also marks the area as painted; without it Windows would keep sending WM_PAINT.
  HDC dc = BeginPaint(HWindow, &paint);
  if (!dc) return;
  Paint(dc, paint);
  EndPaint(HWindow, &paint);
}

void TWindow::DefaultResponse(TMessage& msg) {
  if (msg.Message == WM_PAINT)
    WMPaint(msg);
  else
    TWindowsObject::DefaultResponse(msg);
}

namespace {

// Clears the windows of `object`'s children, and of theirs, that are gone.
void ForgetChildWindows(TWindowsObject* object) {
  for (TWindowsObject* child : object->Children()) {
    // A child whose window still exists keeps its handle; the walk goes on below it either way.
    if (child->HWindow && !IsWindow(child->HWindow)) child->HWindow = nullptr;
    ForgetChildWindows(child);
  }
}

}  // namespace

LRESULT StdWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null before WM_NCCREATE has stored the object and after SetWindowObject has cleared it; such
  // messages get the default handling below.
  TWindowsObject* object = WindowObject(window, message, lParam);
  if (object) {
    // Windows sends messages before CreateWindow returns: the object knows
    // its window from the first one on.
    if (message == WM_NCCREATE) object->HWindow = window;
    // The window's last message: the object outlives it, without it, and
    // so do its controls' objects, whose windows (answered by the system's
    // own procedures) died with it.
    if (message == WM_NCDESTROY) {
      if (object->HWindow == window) object->HWindow = nullptr;
      ForgetChildWindows(object);
      SetWindowObject(window, nullptr);
    } else {
      // Returned at once, because the object may no longer exist after this call.
      return object->HandleMessage(message, wParam, lParam);
    }
  }
  return DefWindowProc(window, message, wParam, lParam);
}
