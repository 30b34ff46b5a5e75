// The progress line of tarvik-cli: how far the conversion of one FILE is,
// one line on standard error while it runs, when standard error is a
// terminal; its text, and its drawing in place.
#ifndef TARVIK_CLI_PROGRESS_LINE_H_
#define TARVIK_CLI_PROGRESS_LINE_H_

#include <string>

#include "cli/command_line.h"

// The progress line of the conversion of FILE that has read `done` bytes of
// `total` (-1: unknown) in `seconds`: "tarvik-cli: FILE: 512 of 2048 MB
// (25%), 850 MB/s", without the total "tarvik-cli: FILE: 512 MB, 850 MB/s"
// (1 MB: a million bytes; one decimal below 10); FILE's control characters
// and bytes that are no UTF-8 shown as escapes (escape_control_chars). At
// most `columns` - 1 bytes, so that the terminal does not wrap it: a long
// FILE loses its start ("...end"), then the line its end, never inside a
// UTF-8 character or an escape.
std::string ProgressLine(const std::string& file, long long done,
                         long long total, double seconds, int columns);

// Whether tarvik-cli shows progress: when standard error is a terminal, -q
// was not given, and the encoding does not go to standard output on a
// terminal.
bool ShowsProgress(const CommandLine& line);

// The progress line of one conversion after another on standard error: once
// a conversion has run for a second, its ProgressLine, redrawn in place at
// most four times a second, as wide as the terminal allows.
class ProgressOnTerminal {
 public:
  // A conversion starts now; the line of the one before, if shown, is
  // erased.
  void Start();
  // The conversion of `file` has read `done` bytes of `total` (-1:
  // unknown): draws its line, when it is time to.
  void Update(const std::string& file, long long done, long long total);
  // Erases the line, if one is shown, so that other lines can be printed.
  void Erase();

 private:
  double started_ = 0;  // when the conversion started, in seconds
  double drawn_ = 0;    // when its line was last drawn
  bool shown_ = false;  // a line is on the terminal
};

#endif  // TARVIK_CLI_PROGRESS_LINE_H_
