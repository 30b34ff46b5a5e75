// RecordingReporter: the engine's reports kept in order, for tests and fuzz
// targets, with their kind, text, caption, beep and errno value.
#ifndef TARVIK_TESTS_SUPPORT_RECORDING_REPORTER_H_
#define TARVIK_TESTS_SUPPORT_RECORDING_REPORTER_H_

#include <string>
#include <utility>
#include <vector>

#include "engine/reporter.h"

class RecordingReporter : public Reporter {
 public:
  struct Entry {
    Kind kind;
    std::string text;
    std::string caption;
    bool beep;
    int error;
  };

  void Report(const Message& m) override {
    reports_.push_back(Entry{m.kind, m.text, m.caption, m.beep, m.os_error});
  }

  // Each Progress call: the bytes done, and the total. The conversion goes
  // on unless StopAt asked for a stop.
  bool Progress(long long done, long long total) override {
    progress_.push_back({done, total});
    return stop_at_ < 0 || static_cast<long>(progress_.size()) < stop_at_;
  }
  // The `n`th Progress call (from 1) and those after it answer false, as a
  // user who stops the conversion then; n < 0: never (the default).
  void StopAt(long n) { stop_at_ = n; }

  const std::vector<Entry>& reports() const { return reports_; }
  const std::vector<std::pair<long long, long long>>& progress() const {
    return progress_;
  }
  void Clear() {
    reports_.clear();
    progress_.clear();
  }

  // The reports as lines, for comparing whole sequences: "beep" before a
  // report that beeps, then "failure CAPTION|TEXT", "warning CAPTION|TEXT"
  // or "note CAPTION|TEXT".
  std::vector<std::string> Lines() const;

 private:
  long stop_at_ = -1;
  std::vector<Entry> reports_;
  std::vector<std::pair<long long, long long>> progress_;
};

#endif  // TARVIK_TESTS_SUPPORT_RECORDING_REPORTER_H_
