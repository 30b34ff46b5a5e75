// The recorded reports as lines.
#include "tests/support/recording_reporter.h"

// Turns the kept reports into lines, a beep on its own line first; kKinds is indexed by Kind, so
// its order has to follow that enum's values.
std::vector<std::string> RecordingReporter::Lines() const {
  static const char* const kKinds[] = {"failure", "warning", "note"};
  std::vector<std::string> lines;
  for (const Entry& e : reports_) {
    if (e.beep) lines.push_back("beep");
    lines.push_back(std::string(kKinds[e.kind]) + " " + e.caption + "|" +
                    e.text);
  }
  return lines;
}
