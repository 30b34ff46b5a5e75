// BoxReporter: the reports as boxes, the progress in the window's title.
#include "shell/box_reporter.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Turns the engine's reports into modal boxes and paces what happens between two blocks of a
// conversion. The constructor takes a clock reading and saves the owner's title. Each Progress
// call measures a fresh reading against these marks, and EndProgress puts the saved title back.
double MonotonicSeconds() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

}  // namespace

std::string ProgressTitle(const std::string& title, long long done,
                          long long total) {
  char figures[32];
  if (total > 0) {
    // Integer division rounds down: 999 of 1000 shows 99%.
    std::snprintf(figures, sizeof figures, "%lld%%", done * 100 / total);
  } else {
    double mb = done / 1e6;
    std::snprintf(figures, sizeof figures, mb < 100 ? "%.1f MB" : "%.0f MB",
                  mb);
  }
  return title + " - " + figures;
}

// clock_ is declared before started_ and looked_at_, so it is set when started_ calls it.
BoxReporter::BoxReporter(HWND owner, bool reasons, Clock clock)
    : owner_(owner),
      reasons_(reasons),
      clock_(clock ? std::move(clock) : Clock(MonotonicSeconds)),
      started_(clock_()),
      looked_at_(started_) {
  char title[256] = "";
  GetWindowText(owner_, title, sizeof title);
  title_ = title;
}

void BoxReporter::Report(const Message& m) {
  if (m.beep) MessageBeep(MB_ICONHAND);
  std::string shown = m.text;
  if (reasons_ && m.os_error != 0)
    shown += std::string(" (") + std::strerror(m.os_error) + ")";
  MessageBox(owner_, shown.c_str(), m.caption, MB_ICONHAND);
}

bool BoxReporter::Progress(long long done, long long total) {
  double now = clock_();
  if (now - looked_at_ >= kLookEvery || done - looked_at_bytes_ >= kLookBytes) {
    looked_at_ = now;
    looked_at_bytes_ = done;
    UpdateWindow(owner_);
  }
  if (now - started_ >= kTitleAfter &&
      (!titled_ || now - titled_at_ >= kTitleEvery)) {
    titled_at_ = now;
    titled_ = true;
    SetWindowText(owner_, ProgressTitle(title_, done, total).c_str());
  }
  return !(stop_ && *stop_);
}

void BoxReporter::EndProgress() {
  // Makes a second call harmless: the destructor's comes after RunConversion's.
  if (!titled_) return;
  titled_ = false;
  SetWindowText(owner_, title_.c_str());
}
