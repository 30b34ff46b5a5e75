// Lines: what both programs of tarvik-cli print as they convert, the
// Reporter of their conversions: each report as one line on standard error
// that names the FILE it concerns, each file written as one line on standard
// output; the progress line (cli/progress_line.h) while a FILE's conversion
// runs; and the exit status that the reports give. Every name in them shows
// its control characters as escapes (escape_control_chars), so that no name
// can break a line or drive the terminal.
#ifndef TARVIK_CLI_LINES_H_
#define TARVIK_CLI_LINES_H_

#include <string>
#include <vector>

#include "cli/progress_line.h"
#include "engine/reporter.h"

class Lines : public Reporter {
 public:
  // With `quiet`, Out prints nothing. With `progress`, a conversion that
  // has run for a second shows how far it is (Progress).
  Lines(bool quiet, bool progress) : quiet_(quiet), progress_(progress) {}

  // What the lines of one FILE converted beside others would print, kept
  // until its turn to be printed (Replay).
  struct Captured {
    std::string out;  // for standard output, each line with its "\n"
    std::string err;  // for standard error
  };
  // Lines that go into `*into` (not owned; it outlives them) instead of
  // the terminal, without a progress line.
  Lines(bool quiet, Captured* into)
      : quiet_(quiet), progress_(false), into_(into) {}
  // Prints what other lines captured, which ended with the exit status
  // `status` (their status()): their standard error, then their standard
  // output (each stream in its order); the status counts as this one's.
  void Replay(const Captured& captured, int status);

  // The FILE argument that the reports from now on concern; its conversion
  // starts now.
  void set_file(const std::string& file);
  // Its conversion has ended: the progress line, if one is shown, is
  // erased.
  void FileDone() { progress_line_.Erase(); }
  // Whether a report has concerned the current FILE.
  bool file_reported() const { return file_reported_; }

  // "tarvik-cli: FILE: TEXT" for a failure or a note, "tarvik-cli: FILE:
  // warning: TEXT" for a warning, " (REASON)" after TEXT when the message
  // carries an errno value, unless the reason would contradict the classic
  // text ("File not found." for a directory, which the classic program
  // shows alone). FILE and TEXT (which may hold names) escaped. The caption
  // is not printed: the FILE names what it would.
  void Report(const Message& message) override;

  // Prints `line`, escaped, on standard output, unless quiet. A failure to
  // write it is reported once, as a failure about the current FILE;
  // nothing more is printed there afterwards.
  void Out(const std::string& line);
  // Prints `fields`, each escaped, separated by tabs, as one line even when
  // quiet (a listing that was asked for); fails as Out does.
  void List(const std::vector<std::string>& fields);

  // Prints `record` as it is, as one line even when quiet: a JSON text,
  // whose strings escape what needs escaping; fails as Out does.
  void Record(const std::string& record) { Print(record); }
  // Standard output took no more bytes (a closed or full pipe): its reason
  // alone, "tarvik-cli: REASON", on standard error, and the run has failed.
  void OutputFailed(int os_error);
  bool output_failed() const { return output_failed_; }

  // With `progress`, how far the current FILE's conversion is, on the
  // terminal (ProgressOnTerminal); else nothing. False, to stop the
  // conversion, once a SIGINT asked for it (Interrupted, cli_process.h).
  bool Progress(long long done, long long total) override;

  // 1 after a failure, else 3 after a warning, else 0.
  int status() const { return failed_ ? 1 : warned_ ? 3 : 0; }

 private:
  // Prints `line`, already escaped, on standard output.
  void Print(const std::string& line);
  // Prints `line`, already escaped and with its line end, on standard
  // error (or into what captures it).
  void Err(const std::string& line);

  bool quiet_;
  bool progress_;
  ProgressOnTerminal progress_line_;
  std::string file_;
  bool file_reported_ = false;
  bool failed_ = false;
  bool warned_ = false;
  bool stdout_failed_ = false;
  bool output_failed_ = false;
  Captured* into_ = nullptr;
};

#endif  // TARVIK_CLI_LINES_H_
