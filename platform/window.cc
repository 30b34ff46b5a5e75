// TWindowsObject and TWindow: the parts that need no display.
#include "platform/window.h"

TWindowsObject::TWindowsObject(TWindowsObject* parent, const char* title)
    : Parent(parent), HWindow(nullptr), title_(title ? title : "") {}

TWindowsObject::~TWindowsObject() {}

TWindow::TWindow(TWindowsObject* parent, const char* title)
    : TWindowsObject(parent, title),
      Attr{WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0} {}

TWindow::~TWindow() {}
