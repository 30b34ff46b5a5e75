// BoxReporter: the engine's reports as the window shows them, each a modal
// message box with the stop icon owned by the window, after the stop alert
// where the report asks for it.
#ifndef TARVIK_SHELL_BOX_REPORTER_H_
#define TARVIK_SHELL_BOX_REPORTER_H_

#include "engine/reporter.h"
#include "platform/message_box.h"

class BoxReporter : public Reporter {
 public:
  // Boxes are owned by `owner` (0: no window).
  explicit BoxReporter(HWND owner) : owner_(owner) {}

  // The window shows the classic texts alone.
  void Report(Kind, const char* text, const char* caption, bool beep,
              int) override {
    if (beep) MessageBeep(MB_ICONHAND);
    MessageBox(owner_, text, caption, MB_ICONHAND);
  }

 private:
  HWND owner_;
};

#endif  // TARVIK_SHELL_BOX_REPORTER_H_
