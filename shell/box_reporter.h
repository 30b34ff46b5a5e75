// BoxReporter: the engine's reports as the window shows them, each a modal
// message box with the stop icon owned by the window, after the stop alert
// where the report asks for it; and, while a conversion reads its input,
// the window repainted where it needs it, every few MiB.
#ifndef TARVIK_SHELL_BOX_REPORTER_H_
#define TARVIK_SHELL_BOX_REPORTER_H_

#include <cstring>
#include <string>

#include "engine/reporter.h"
#include "platform/message_box.h"
#include "platform/user.h"

class BoxReporter : public Reporter {
 public:
  // Boxes are owned by `owner` (0: no window). With `reasons`, a failure's
  // text is followed by the system's reason, "(No space left on device)";
  // without, the classic texts stand alone, as the classic conversions
  // show them.
  explicit BoxReporter(HWND owner, bool reasons = false)
      : owner_(owner), reasons_(reasons) {}

  void Report(const Message& m) override {
    if (m.beep) MessageBeep(MB_ICONHAND);
    std::string shown = m.text;
    if (reasons_ && m.os_error != 0)
      shown += std::string(" (") + std::strerror(m.os_error) + ")";
    MessageBox(owner_, shown.c_str(), m.caption, MB_ICONHAND);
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
  bool reasons_;
  long long painted_at_ = 0;  // the input's bytes when last repainted
};

#endif  // TARVIK_SHELL_BOX_REPORTER_H_
