// What both programs of tarvik-cli print: each report as one line on
// standard error that names the FILE it concerns, each file written as one
// line on standard output; and the exit status that the reports give.
#ifndef TARVIK_CLI_LINES_H_
#define TARVIK_CLI_LINES_H_

#include <string>

#include "cli/command_line.h"
#include "engine/reporter.h"

class Lines : public Reporter {
 public:
  // With `quiet`, Out prints nothing. With `progress`, a conversion that
  // has run for a second shows how far it is (Progress).
  Lines(bool quiet, bool progress) : quiet_(quiet), progress_(progress) {}

  // The FILE argument that the reports from now on concern; its conversion
  // starts now.
  void set_file(const std::string& file);
  // Its conversion has ended: the progress line, if one is shown, is
  // erased.
  void FileDone() { EraseProgress(); }

  // "tarvik-cli: FILE: TEXT" for a failure or a note, "tarvik-cli: FILE:
  // warning: TEXT" for a warning, " (REASON)" after TEXT when `error` is
  // set. The caption is not printed: the FILE names what it would.
  void Report(Kind kind, const char* text, const char* caption, bool beep,
              int error) override;

  // Prints `line` on standard output, unless quiet. A failure to write it
  // is reported once, as a failure about the current FILE; nothing more is
  // printed there afterwards.
  void Out(const std::string& line);
  // Prints `line` even when quiet (a listing that was asked for).
  void List(const std::string& line);

  // Once the conversion has run for a second, one line on standard error,
  // ProgressLine, redrawn in place at most four times a second.
  void Progress(long long done, long long total) override;

  // 1 after a failure, else 3 after a warning, else 0.
  int status() const { return failed_ ? 1 : warned_ ? 3 : 0; }

 private:
  void EraseProgress();

  bool quiet_;
  bool progress_;
  double started_ = 0;  // when the FILE's conversion started, in seconds
  double drawn_ = 0;    // when its progress line was last drawn
  bool shown_ = false;  // a progress line is on the terminal
  std::string file_;
  bool failed_ = false;
  bool warned_ = false;
  bool stdout_failed_ = false;
};

// The progress line of the conversion of FILE that has read `done` bytes of
// `total` (-1: unknown) in `seconds`: "tarvik-cli: FILE: 512 of 2048 MB
// (25%), 850 MB/s", without the total "tarvik-cli: FILE: 512 MB, 850 MB/s"
// (1 MB: a million bytes; one decimal below 10); control characters in
// FILE shown as "?". At most `columns` - 1 bytes, so that the terminal does
// not wrap it: a long FILE loses its start ("...end"), then the line its
// end, never inside a UTF-8 character.
std::string ProgressLine(const std::string& file, long long done,
                         long long total, double seconds, int columns);

// Whether tarvik-cli shows progress: when standard error is a terminal, -q
// was not given, and the encoding does not go to standard output on a
// terminal.
bool ShowsProgress(const CommandLine& line);

// Prints "tarvik-cli: ERROR" and the hint to --help on standard error.
// Returns 2, the exit status of a usage error.
int UsageError(const std::string& error);

// True when `dir` ("" : the current directory) is a directory; otherwise
// prints "tarvik-cli: DIR: Cannot write into this directory. (REASON)".
bool OutputDirectoryOk(const std::string& dir);

// Parses the program's arguments into `*line`. Returns -1 when its verb is
// to run; otherwise the exit status, after printing the usage error, or the
// help or the version that was asked for (0, or 1 when standard output
// could not be written).
int ReadCommandLine(int argc, char** argv, CommandLine* line);

#endif  // TARVIK_CLI_LINES_H_
