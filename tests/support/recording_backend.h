// The recording backend, for tests: every beep and every box is kept, in the
// order in which they came, with its owner, text, caption and style.
#ifndef TARVIK_TESTS_SUPPORT_RECORDING_BACKEND_H_
#define TARVIK_TESTS_SUPPORT_RECORDING_BACKEND_H_

#include <string>
#include <vector>

#include "platform/linux/message_box.h"

class RecordingBackend : public MessageBackend {
 public:
  struct Event {
    enum Kind { BEEP, BOX } kind;
    HWND owner;  // 0 for a beep
    std::string text;
    std::string caption;
    UINT style;
  };

  int Box(HWND owner, const char* text, const char* caption,
          UINT style) override;
  void Beep(UINT style) override;

  // The buttons that the next questions (MB_YESNOCANCEL and MB_YESNO boxes)
  // are answered with, in turn; a question without an answer left gets
  // IDCANCEL, or IDNO where there is no Cancel.
  void Answer(std::vector<int> answers) { answers_ = std::move(answers); }

  const std::vector<Event>& events() const { return events_; }
  void Clear() { events_.clear(); }

  // The events as one line each, for comparing whole sequences in tests:
  // "beep 16" for a beep, "box 16 CAPTION|TEXT" for a box.
  std::vector<std::string> Lines() const;

 private:
  std::vector<Event> events_;
  std::vector<int> answers_;
};

#endif  // TARVIK_TESTS_SUPPORT_RECORDING_BACKEND_H_
