// The Decode command where there is no mail layer (the build for Windows):
// a mail message is decoded by the classic rules, without a question.
#include "shell/tarvik_window.h"

bool TMyWindow::DecodeAsMail(const char*, int*) { return false; }
