// Lines: tarvik-cli's reports and announcements, one line each.
#include "cli/lines.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/cli_process.h"
#include "engine/control_chars.h"
#include "engine/messages.h"

// Reports and output become single lines that are either written at once or, when into_ is set,
// added to a Captured that another Lines prints later with Replay. The reports also set the flags
// from which status() is worked out. set_file has to come before a FILE's reports, since they
// carry its name and it clears file_reported_.
void Lines::set_file(const std::string& file) {
  progress_line_.Start();
  file_ = file;
  file_reported_ = false;
}

bool Lines::Progress(long long done, long long total) {
  // Tested before progress_, so that a run without a progress line stops as well.
  if (Interrupted()) return false;
  if (progress_) progress_line_.Update(file_, done, total);
  return true;
}

void Lines::Report(const Message& m) {
  progress_line_.Erase();
  std::string line = "tarvik-cli: " + escape_control_chars(file_) + ": ";
  if (m.kind == kWarning) line += "warning: ";
  line += escape_control_chars(m.text);
  // "File not found. (Is a directory)" would say two things at once: the
  // classic text alone, as the classic program showed it for a directory.
  bool contradicts =
      m.os_error == EISDIR && std::strcmp(m.text, kMsgFileNotFound) == 0;
  if (m.os_error != 0 && !contradicts)
    line += std::string(" (") + std::strerror(m.os_error) + ")";
  Err(line + "\n");
  file_reported_ = true;
  if (m.kind == kFailure) failed_ = true;
  if (m.kind == kWarning) warned_ = true;
}

void Lines::OutputFailed(int os_error) {
  progress_line_.Erase();
  Err(std::string("tarvik-cli: ") + std::strerror(os_error) + "\n");
  file_reported_ = true;
  failed_ = true;
  // Kept apart from failed_, so that a caller can tell that the run should end, not just this
  // FILE.
  output_failed_ = true;
}

void Lines::Err(const std::string& line) {
  if (into_) {
    into_->err += line;
    return;
  }
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

// The captured text is already escaped and goes out unchanged. Call set_file first, because a
// failed write is reported under the current name.
void Lines::Replay(const Captured& captured, int status) {
  progress_line_.Erase();
  if (!captured.err.empty()) {
    std::fputs(captured.err.c_str(), stderr);
    std::fflush(stderr);
  }
  // After one failed write, later FILEs still get their standard error printed, but their output
  // is dropped.
  if (!captured.out.empty() && !stdout_failed_ &&
      (std::fwrite(captured.out.data(), 1, captured.out.size(), stdout) !=
           captured.out.size() ||
       std::fflush(stdout) != 0)) {
    // Saved first, as the calls made while reporting may change errno.
    int error = errno;
    stdout_failed_ = true;
    Report({kFailure, "Couldn't write standard output.", "", false, error});
  }
  if (status == 1) failed_ = true;
  if (status == 3) warned_ = true;
}

void Lines::Out(const std::string& line) {
  if (!quiet_) Print(escape_control_chars(line));
}

void Lines::List(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i)
    line += (i ? "\t" : "") + escape_control_chars(fields[i]);
  Print(line);
}

void Lines::Print(const std::string& line) {
  if (into_) {
    into_->out += line + "\n";
    return;
  }
  if (stdout_failed_) return;
  progress_line_.Erase();
  // Flushing each line makes a failed write show here, while the FILE it concerns is still
  // current.
  if (std::printf("%s\n", line.c_str()) < 0 || std::fflush(stdout) != 0) {
    int error = errno;
    stdout_failed_ = true;
    Report({kFailure, "Couldn't write standard output.", "", false, error});
  }
}
