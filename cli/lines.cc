// Lines: tarvik-cli's reports and announcements, one line each.
#include "cli/lines.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

void Lines::set_file(const std::string& file) {
  progress_line_.Start();
  file_ = file;
}

void Lines::Progress(long long done, long long total) {
  if (progress_) progress_line_.Update(file_, done, total);
}

void Lines::Report(const Message& m) {
  progress_line_.Erase();
  std::string line = "tarvik-cli: " + file_ + ": ";
  if (m.kind == kWarning) line += "warning: ";
  line += m.text;
  if (m.os_error != 0)
    line += std::string(" (") + std::strerror(m.os_error) + ")";
  line += "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  if (m.kind == kFailure) failed_ = true;
  if (m.kind == kWarning) warned_ = true;
}

void Lines::Out(const std::string& line) {
  if (!quiet_) List(line);
}

void Lines::List(const std::string& line) {
  if (stdout_failed_) return;
  progress_line_.Erase();
  if (std::printf("%s\n", line.c_str()) < 0 || std::fflush(stdout) != 0) {
    int error = errno;
    stdout_failed_ = true;
    Report({kFailure, "Couldn't write standard output.", "", false, error});
  }
}
