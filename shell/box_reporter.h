// BoxReporter: the engine's reports as the window shows them, each a modal
// message box with the stop icon owned by the window, after the stop alert
// where the report asks for it; and, while a conversion reads its input,
// the window repainted where it needs it, every few MiB.
#ifndef TARVIK_SHELL_BOX_REPORTER_H_
#define TARVIK_SHELL_BOX_REPORTER_H_

#include "engine/reporter.h"
#include "platform/message_box.h"
#include "platform/user.h"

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

  // A window uncovered during a long conversion is painted again.
  void Progress(long long done, long long) override {
    if (done - painted_at_ < kRepaintEvery) return;
    painted_at_ = done;
    UpdateWindow(owner_);
  }

  static const long long kRepaintEvery = 4 << 20;

 private:
  HWND owner_;
  long long painted_at_ = 0;  // the input's bytes when last repainted
};

#endif  // TARVIK_SHELL_BOX_REPORTER_H_
