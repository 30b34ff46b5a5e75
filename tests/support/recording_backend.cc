// Keeps every box and beep for the tests.
#include "tests/support/recording_backend.h"

// Stores each call as an event and answers boxes without showing them: a question uses up the
// front of answers_, while a box of another type gets IDOK and leaves the answers alone.
int RecordingBackend::Box(HWND owner, const char* text, const char* caption,
                          UINT style) {
  events_.push_back(Event{Event::BOX, owner, text, caption, style});
  // The mask drops icon and default-button bits: 0x34, MB_YESNO with a warning icon, becomes 4,
  // MB_YESNO.
  const UINT type = style & MB_TYPEMASK;
  if (type != MB_YESNOCANCEL && type != MB_YESNO) return IDOK;
  if (answers_.empty()) return type == MB_YESNO ? IDNO : IDCANCEL;
  int answer = answers_.front();
  answers_.erase(answers_.begin());
  return answer;
}

void RecordingBackend::Beep(UINT style) {
  events_.push_back(Event{Event::BEEP, nullptr, "", "", style});
}

// The owner is left out of the lines; events() has it.
std::vector<std::string> RecordingBackend::Lines() const {
  std::vector<std::string> lines;
  for (const Event& e : events_) {
    if (e.kind == Event::BEEP)
      lines.push_back("beep " + std::to_string(e.style));
    else
      lines.push_back("box " + std::to_string(e.style) + " " + e.caption + "|" +
                      e.text);
  }
  return lines;
}
