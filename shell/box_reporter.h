// BoxReporter: the engine's reports as the window shows them, each a modal
// message box with the stop icon owned by the window, after the stop alert
// where the report asks for it; and, while a conversion reads its input,
// the window kept alive: repainted where it needs it and its Escape and
// Close heard every tenth of a second and every 4 MiB, its progress in the
// title once the conversion has run for a second, and the conversion stopped
// when the user has asked for it.
#ifndef TARVIK_SHELL_BOX_REPORTER_H_
#define TARVIK_SHELL_BOX_REPORTER_H_

#include <functional>
#include <string>

#include "engine/reporter.h"
#include "platform/message_box.h"
#include "platform/user.h"

// The title of a window whose conversion has read `done` bytes of `total`
// (-1: unknown): "Tarvik - 45%", or without a total "Tarvik - 12.5 MB" (1
// MB: a million bytes; one decimal below 100), for `title` "Tarvik".
std::string ProgressTitle(const std::string& title, long long done,
                          long long total);

class BoxReporter : public Reporter {
 public:
  // Seconds on a clock that only goes forward.
  using Clock = std::function<double()>;

  // Boxes are owned by `owner` (0: no window). With `reasons`, a failure's
  // text is followed by the system's reason, "(No space left on device)";
  // without, the classic texts stand alone, as the classic conversions
  // show them. The conversion starts now, by `clock` (nullptr: the
  // system's monotonic clock).
  explicit BoxReporter(HWND owner, bool reasons = false, Clock clock = nullptr);
  // The owner's title as it was (EndProgress).
  ~BoxReporter() override { EndProgress(); }
  BoxReporter(const BoxReporter&) = delete;
  BoxReporter& operator=(const BoxReporter&) = delete;

  void Report(const Message& m) override;

  // Every tenth of a second, and every 4 MiB read: the owner painted where
  // it needs it, and its input looked at (UpdateWindow: only Escape and
  // Close reach it while it is busy). From the first second on, at most four
  // times a second, the owner's title shows ProgressTitle. False once *stop
  // (StopWhen) is true.
  bool Progress(long long done, long long total) override;

  // The conversion stops at its next block once `*stop` is true (nullptr:
  // never). `stop` outlives this reporter.
  void StopWhen(const bool* stop) { stop_ = stop; }

  // The owner's title as it was before Progress changed it.
  void EndProgress();

  static constexpr double kLookEvery = 0.1;         // seconds between looks
  static constexpr long long kLookBytes = 4 << 20;  // or bytes read
  static constexpr double kTitleAfter = 1.0;        // the title waits this long
  static constexpr double kTitleEvery = 0.25;

 private:
  HWND owner_;
  bool reasons_;
  Clock clock_;
  const bool* stop_ = nullptr;
  double started_;                 // when the conversion started
  double looked_at_;               // when the owner was last updated
  long long looked_at_bytes_ = 0;  // and how much had been read then
  double titled_at_ = 0;           // when the title was last set
  bool titled_ = false;            // the title shows the progress
  std::string title_;              // the owner's own title
};

#endif  // TARVIK_SHELL_BOX_REPORTER_H_
