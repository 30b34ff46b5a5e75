// Lines: what both programs of tarvik-cli print as they convert, the
// Reporter of their conversions: each report as one line on standard error
// that names the FILE it concerns, each file written as one line on standard
// output; the progress line (cli/progress_line.h) while a FILE's conversion
// runs; and the exit status that the reports give.
#ifndef TARVIK_CLI_LINES_H_
#define TARVIK_CLI_LINES_H_

#include <string>

#include "cli/progress_line.h"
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
  void FileDone() { progress_line_.Erase(); }

  // "tarvik-cli: FILE: TEXT" for a failure or a note, "tarvik-cli: FILE:
  // warning: TEXT" for a warning, " (REASON)" after TEXT when the message
  // carries an errno value. The caption is not printed: the FILE names what
  // it would.
  void Report(const Message& message) override;

  // Prints `line` on standard output, unless quiet. A failure to write it
  // is reported once, as a failure about the current FILE; nothing more is
  // printed there afterwards.
  void Out(const std::string& line);
  // Prints `line` even when quiet (a listing that was asked for).
  void List(const std::string& line);

  // With `progress`, how far the current FILE's conversion is, on the
  // terminal (ProgressOnTerminal); else nothing.
  void Progress(long long done, long long total) override;

  // 1 after a failure, else 3 after a warning, else 0.
  int status() const { return failed_ ? 1 : warned_ ? 3 : 0; }

 private:
  bool quiet_;
  bool progress_;
  ProgressOnTerminal progress_line_;
  std::string file_;
  bool failed_ = false;
  bool warned_ = false;
  bool stdout_failed_ = false;
};

#endif  // TARVIK_CLI_LINES_H_
