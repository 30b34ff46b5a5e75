// Window objects of the class library: TWindowsObject, the base of every
// object that can own a window, and TWindow, a window with a caption and a
// frame. An object exists before its window and without it: HWindow is 0
// until Create makes the window, and stays 0 where no window is ever made
// (tarvik-cli, the tests of the engine).
//
// Objects form a tree: an object made with a parent is one of the parent's
// children, in creation order; the parent owns it and deletes it with itself.
// Messages reach an object through its response table, which binds message
// numbers to member functions: a child control's notification comes as
// ID_FIRST + the control's id, painting as WM_PAINT. What the table does not
// bind gets the library's default handling.
#ifndef TARVIK_PLATFORM_WINDOW_H_
#define TARVIK_PLATFORM_WINDOW_H_

#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/user.h"
#include "platform/win.h"

class TApplication;
class TWindowsObject;

// One message as the response functions receive it.
struct TMessage {
  HWND Receiver;
  UINT Message;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;
};

typedef void (TWindowsObject::*TResponseFunction)(TMessage&);

// One line of a response table; a table ends with {0, nullptr}.
struct TResponseEntry {
  UINT Message;
  TResponseFunction Function;
};

// A table line binding `message` to a member function of a class `T`
// derived from TWindowsObject.
template <class T>
constexpr TResponseEntry Response(UINT message,
                                  void (T::*function)(TMessage&)) {
  return TResponseEntry{message, static_cast<TResponseFunction>(function)};
}

class TWindowsObject {
 public:
  // `title` is copied; nullptr gives an empty title. With a parent, the
  // object becomes the parent's last child.
  TWindowsObject(TWindowsObject* parent, const char* title);
  // Deletes the children, leaves the parent's list, and stops being the
  // application's main window.
  virtual ~TWindowsObject();
  // An object owns its children and its window: it is never copied.
  TWindowsObject(const TWindowsObject&) = delete;
  TWindowsObject& operator=(const TWindowsObject&) = delete;

  TWindowsObject* Parent;
  HWND HWindow;
  const char* Title() const { return title_.c_str(); }
  // The children, in creation order.
  const std::vector<TWindowsObject*>& Children() const { return children_; }
  // The application object of this process, or nullptr when there is none.
  TApplication* GetApplication() const;

  // Makes the object's window; TRUE when it exists afterwards.
  virtual BOOL Create();
  // Called once the window exists: makes the children's windows, in
  // creation order.
  virtual void SetupWindow();
  // Whether the window may close now: TRUE when every child agrees.
  virtual BOOL CanClose();
  // Closing as the system menu's Close does it: if CanClose, ShutDownWindow.
  virtual void CloseWindow();
  // Destroys the window (and so its children's).
  virtual void Destroy();
  // Destroys the window and deletes the object.
  void ShutDownWindow();
  void Show(int cmdShow);
  // The dialog-style keyboard handling for this window, as the class
  // library's dialogs have it (WindowSystem::EnableDialogKeys): Tab and
  // Shift+Tab move the focus through the controls, Return presses the
  // focused button. Off unless called; takes effect once the window exists.
  void EnableKBHandler();

  // Hands a message that reached the window to the response table, or to
  // the default handling. The response function may delete the object.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The window class's own handling of `msg`.
  void DefWndProc(TMessage& msg);

 protected:
  // Binds the messages of `table` (ended by {0, nullptr}) for this object.
  void SetResponseTable(const TResponseEntry* table) { responses_ = table; }
  // What happens to a message that the table does not bind.
  virtual void DefaultResponse(TMessage& msg);
  // Whether Create makes this child's window with its parent's.
  bool AutoCreate = true;
  bool KBHandlerEnabled() const { return kb_handler_; }

 private:
  void RemoveChild(TWindowsObject* child);

  std::string title_;
  std::vector<TWindowsObject*> children_;
  const TResponseEntry* responses_ = nullptr;
  bool kb_handler_ = false;  // EnableKBHandler was called
};

// The attributes with which a TWindow's window is created.
struct TWindowAttr {
  DWORD Style;
  int X, Y, W, H;
  int Id;  // a control's id; 0 for a window without a parent
};

class TWindow : public TWindowsObject {
 public:
  // A window without a parent gets the defaults of a main window: style
  // WS_OVERLAPPEDWINDOW, x CW_USEDEFAULT, y 0; a child gets WS_CHILD |
  // WS_VISIBLE.
  TWindow(TWindowsObject* parent, const char* title);
  // Destroys the window if it still exists.
  ~TWindow() override;

  TWindowAttr Attr;

  // The window class's name: "OWLWindow31" unless a derived class says.
  virtual LPCSTR GetClassName();
  // Fills the class's attributes before the class is registered, the first
  // time a window of it is created: CS_HREDRAW | CS_VREDRAW, the arrow
  // cursor, the white brush, no icon, no menu, no extra bytes.
  virtual void GetWindowClass(WNDCLASS& AWndClass);
  // Registers the class on first use, creates the window with Attr, then
  // SetupWindow.
  BOOL Create() override;
  // The paint step between BeginPaint and EndPaint; draws nothing.
  virtual void Paint(HDC dc, PAINTSTRUCT& paint);

  // The default WM_PAINT: BeginPaint (erasing with the class brush), Paint,
  // EndPaint.
  void WMPaint(TMessage& Msg);

 protected:
  void DefaultResponse(TMessage& msg) override;
};

// The window procedure of the library's classes: hands each message to the
// window's object.
LRESULT StdWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif  // TARVIK_PLATFORM_WINDOW_H_
