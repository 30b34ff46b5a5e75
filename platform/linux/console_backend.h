// The console backend: each message box becomes one line, as tarvik-cli
// shows them. An MB_OK box prints its text on standard output; any other box
// prints "CAPTION: TEXT" on standard error. A question is answered Cancel,
// or No where it has no Cancel: there is nobody to ask. A beep prints nothing.
#ifndef TARVIK_PLATFORM_LINUX_CONSOLE_BACKEND_H_
#define TARVIK_PLATFORM_LINUX_CONSOLE_BACKEND_H_

#include <cstdio>

#include "platform/linux/message_box.h"

class ConsoleBackend : public MessageBackend {
 public:
  // Lines go to `out` and `err` (stdout and stderr for the program).
  ConsoleBackend(FILE* out, FILE* err) : out_(out), err_(err) {}
  int Box(HWND owner, const char* text, const char* caption,
          UINT style) override;
  void Beep(UINT style) override;

 private:
  FILE* out_;
  FILE* err_;
};

#endif  // TARVIK_PLATFORM_LINUX_CONSOLE_BACKEND_H_
