// TMyWindow's construction and destruction.
#include "shell/tarvik_window.h"

TMyWindow::TMyWindow(TWindowsObject* AParent, const char* ATitle)
    : TWindow(AParent, ATitle), Edit1(nullptr), streams_(&posix_disk_) {}

TMyWindow::~TMyWindow() {}
