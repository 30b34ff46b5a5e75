// Lines: tarvik-cli's reports and announcements, one line each.
#include "cli/lines.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "cli/usage.h"

namespace {

double Now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

int TerminalColumns() {
  struct winsize size;
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    return size.ws_col;
  return 80;
}

}  // namespace

std::string ProgressLine(const std::string& file, long long done,
                         long long total, double seconds, int columns) {
  // Megabytes with a decimal below ten, where whole ones say too little.
  auto mb = [](double bytes) {
    char s[32];
    double m = bytes / 1e6;
    std::snprintf(s, sizeof s, m < 10 ? "%.1f" : "%.0f", m);
    return std::string(s);
  };
  std::string figures = mb(done);
  if (total > 0)
    figures += " of " + mb(total) + " MB (" +
               std::to_string(done * 100 / total) + "%)";
  else
    figures += " MB";
  figures += ", " + mb(seconds > 0 ? done / seconds : 0) + " MB/s";
  // A control character in the name would move the terminal's cursor.
  std::string name = file;
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  // Too long: the name loses its start, then the line its end.
  size_t max = columns > 1 ? columns - 1 : 0;
  const std::string head = "tarvik-cli: ", mid = ": ";
  size_t fixed = head.size() + mid.size() + figures.size();
  if (fixed + name.size() > max && max >= fixed + 3 + 8) {
    size_t from = name.size() - (max - fixed - 3);
    while (from < name.size() &&
           (static_cast<unsigned char>(name[from]) & 0xC0) == 0x80)
      ++from;
    name = "..." + name.substr(from);
  }
  std::string line = head + name + mid + figures;
  if (line.size() > max) {
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(line[n]) & 0xC0) == 0x80) --n;
    line.resize(n);
  }
  return line;
}

bool ShowsProgress(const CommandLine& line) {
  // Nor over the encoding itself on the same terminal.
  bool output_on_terminal = line.output == "-" && isatty(STDOUT_FILENO);
  return !line.quiet && isatty(STDERR_FILENO) && !output_on_terminal;
}

void Lines::set_file(const std::string& file) {
  EraseProgress();
  file_ = file;
  started_ = Now();
  drawn_ = 0;
}

void Lines::Progress(long long done, long long total) {
  if (!progress_) return;
  double now = Now();
  if (now - started_ < 1 || now - drawn_ < 0.25) return;
  drawn_ = now;
  std::string line = ProgressLine(file_, done, total, now - started_,
                                  TerminalColumns());
  // The line is drawn over the last one: to its start, then cleared to
  // the end.
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  shown_ = true;
}

void Lines::EraseProgress() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  shown_ = false;
}

void Lines::Report(Kind kind, const char* text, const char*, bool, int error) {
  EraseProgress();
  std::string line = "tarvik-cli: " + file_ + ": ";
  if (kind == kWarning) line += "warning: ";
  line += text;
  if (error != 0) line += std::string(" (") + std::strerror(error) + ")";
  line += "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  if (kind == kFailure) failed_ = true;
  if (kind == kWarning) warned_ = true;
}

void Lines::Out(const std::string& line) {
  if (!quiet_) List(line);
}

void Lines::List(const std::string& line) {
  if (stdout_failed_) return;
  EraseProgress();
  if (std::printf("%s\n", line.c_str()) < 0 || std::fflush(stdout) != 0) {
    int error = errno;
    stdout_failed_ = true;
    Report(kFailure, "Couldn't write standard output.", "", false, error);
  }
}

int UsageError(const std::string& error) {
  std::fprintf(stderr, "tarvik-cli: %s\n%s", error.c_str(), kTryHelp);
  return 2;
}

bool OutputDirectoryOk(const std::string& dir) {
  if (dir.empty()) return true;
  struct stat st;
  int error;
  if (stat(dir.c_str(), &st) != 0)
    error = errno;
  else if (!S_ISDIR(st.st_mode))
    error = ENOTDIR;
  else
    return true;
  std::fprintf(stderr,
               "tarvik-cli: %s: Cannot write into this directory. (%s)\n",
               dir.c_str(), std::strerror(error));
  return false;
}

int ReadCommandLine(int argc, char** argv, CommandLine* line) {
  std::string error;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), line,
                        &error))
    return UsageError(error);
  if (line->verb != CommandLine::kHelp && line->verb != CommandLine::kVersion)
    return -1;
  std::fputs(line->verb == CommandLine::kVersion ? kVersion : kUsage, stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
