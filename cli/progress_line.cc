// The progress line: its text cut to the terminal's width, and its drawing.
#include "cli/progress_line.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <ctime>

#include "engine/control_chars.h"

namespace {

double Now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

#ifdef _WIN32
int TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) &&
      info.srWindow.Right >= info.srWindow.Left)
    return info.srWindow.Right - info.srWindow.Left + 1;
  return 80;
}

// Whether the standard handle `which` is a console (isatty also takes the
// device NUL for a terminal).
bool IsConsole(DWORD which) {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// Standard error as a terminal that takes the line's escapes (\033[K):
// a console that interprets them, as Windows 10's does once asked.
bool StderrIsTerminal() {
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode;
  return GetConsoleMode(h, &mode) &&
         ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
          SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING));
}
#else
int TerminalColumns() {
  struct winsize size;
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    return size.ws_col;
  return 80;
}
#endif

// Whether `at` falls inside an escape of escape_control_chars in `text`
// ("\x1B", "\n"), which a cut there would break; `*start` and `*end`
// receive its bounds. A backslash of the name itself before such letters
// is taken for one too, which only moves the cut by a few bytes.
bool InsideEscape(const std::string& text, size_t at, size_t* start,
                  size_t* end) {
  auto hex = [&](size_t k) {
    return k < text.size() && ((text[k] >= '0' && text[k] <= '9') ||
                               (text[k] >= 'A' && text[k] <= 'F'));
  };
  for (size_t back = 1; back <= 3 && back <= at; ++back) {
    size_t p = at - back;
    if (text[p] != '\\' || p + 1 >= text.size()) continue;
    char c = text[p + 1];
    size_t length = c == 'x' && hex(p + 2) && hex(p + 3) ? 4
                    : c == 'n' || c == 't' || c == 'r'   ? 2
                                                         : 1;
    if (p + length > at) {
      *start = p;
      *end = p + length;
      return true;
    }
  }
  return false;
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
  std::string name = escape_control_chars(file);
  size_t start, end;
  // Too long: the name loses its start, then the line its end.
  size_t max = columns > 1 ? columns - 1 : 0;
  const std::string head = "tarvik-cli: ", mid = ": ";
  size_t fixed = head.size() + mid.size() + figures.size();
  if (fixed + name.size() > max && max >= fixed + 3 + 8) {
    size_t from = name.size() - (max - fixed - 3);
    while (from < name.size() &&
           (static_cast<unsigned char>(name[from]) & 0xC0) == 0x80)
      ++from;
    if (InsideEscape(name, from, &start, &end)) from = end;
    name = "..." + name.substr(from);
  }
  std::string line = head + name + mid + figures;
  if (line.size() > max) {
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(line[n]) & 0xC0) == 0x80) --n;
    if (InsideEscape(line, n, &start, &end)) n = start;
    line.resize(n);
  }
  return line;
}

bool ShowsProgress(const CommandLine& line) {
  // Nor over the encoding itself on the same terminal.
#ifdef _WIN32
  bool output_on_terminal = line.output == "-" && IsConsole(STD_OUTPUT_HANDLE);
  return !line.quiet && !output_on_terminal && StderrIsTerminal();
#else
  bool output_on_terminal = line.output == "-" && isatty(STDOUT_FILENO);
  return !line.quiet && isatty(STDERR_FILENO) && !output_on_terminal;
#endif
}

void ProgressOnTerminal::Start() {
  Erase();
  started_ = Now();
  drawn_ = 0;
}

void ProgressOnTerminal::Update(const std::string& file, long long done,
                                long long total) {
  double now = Now();
  if (now - started_ < 1 || now - drawn_ < 0.25) return;
  drawn_ = now;
  std::string line =
      ProgressLine(file, done, total, now - started_, TerminalColumns());
  // The line is drawn over the last one: to its start, then cleared to
  // the end.
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  shown_ = true;
}

void ProgressOnTerminal::Erase() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  shown_ = false;
}
