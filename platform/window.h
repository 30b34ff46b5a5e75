// Window objects of the class library: TWindowsObject, the base of every
// object that can own a window, and TWindow, a window with a caption and a
// frame. An object exists before its window and without it: HWindow is 0
// until the window is created, and stays 0 where no window is ever made
// (tarvik-cli, the tests of the engine).
#ifndef TARVIK_PLATFORM_WINDOW_H_
#define TARVIK_PLATFORM_WINDOW_H_

#include <string>

#include "platform/win.h"

// Window styles, as the class library sets them by default.
const DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000L;
const int CW_USEDEFAULT = static_cast<int>(0x8000);

class TWindowsObject {
 public:
  // `title` is copied; nullptr gives an empty title.
  TWindowsObject(TWindowsObject* parent, const char* title);
  virtual ~TWindowsObject();

  TWindowsObject* Parent;
  HWND HWindow;
  const char* Title() const { return title_.c_str(); }

 private:
  std::string title_;
};

// The attributes with which a TWindow's window is created.
struct TWindowAttr {
  DWORD Style;
  int X, Y, W, H;
};

class TWindow : public TWindowsObject {
 public:
  // A window without a parent gets the defaults of a main window: style
  // WS_OVERLAPPEDWINDOW, x CW_USEDEFAULT, y 0.
  TWindow(TWindowsObject* parent, const char* title);
  ~TWindow() override;

  TWindowAttr Attr;
};

class TEdit;

#endif  // TARVIK_PLATFORM_WINDOW_H_
