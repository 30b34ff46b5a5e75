// What tarvik-cli extract prints: each file written, or each part listed,
// as a line of text or as a JSON object on a line of its own (JSON Lines);
// and standard output as the sink of the parts' bytes (--stdout).
#ifndef TARVIK_CLI_EXTRACT_LINES_H_
#define TARVIK_CLI_EXTRACT_LINES_H_

#include <string>
#include <vector>

#include "cli/lines.h"
#include "mail/extract.h"

class ExtractLines : public ExtractListener {
 public:
  // Prints through `lines` (not owned; it outlives this): JSON objects
  // when `json`, else text.
  ExtractLines(Lines* lines, bool json) : lines_(lines), json_(json) {}

  // The names of --list's fields, for the line above them on a terminal.
  static std::vector<std::string> ListHeader() {
    return {"MESSAGE", "PART",        "TYPE",       "ENCODING",
            "SIZE",    "DISPOSITION", "CONTENT-ID", "NAME"};
  }

  // A FILE starts: none told of yet.
  void set_file(const std::string& file) {
    file_ = file;
    told_ = 0;
  }
  // The files written, or the parts listed, of the current FILE.
  int told() const { return told_; }

  // Text: the file's path, unless quiet; nothing for the sink's files.
  // JSON: an object with the part's fields, the FILE it came from ("mail")
  // and the path written ("path"; none for the sink's files).
  void Wrote(const PartListing& part) override;
  // Text: the fields, tab-separated, "-" for an empty one. JSON: an object
  // as for Wrote, without "path".
  void Listed(const PartListing& part) override;

 private:
  std::string Json(const PartListing& part) const;

  Lines* lines_;
  bool json_;
  std::string file_;
  int told_ = 0;
};

// Standard output: into a pipe or a terminal in pieces that a pipe takes at
// once, into a file in large blocks. The first write that fails is told by
// Lines::OutputFailed, and the sink takes no more.
class StandardOutputSink : public PartSink {
 public:
  explicit StandardOutputSink(Lines* lines) : lines_(lines) {}
  // Writes out what a file's block still holds.
  ~StandardOutputSink() override { Flush(); }

  bool Take(const void* p, size_t n) override;
  // Writes out what is held for a file. False after a failure (told).
  bool Flush();

 private:
  // Writes `n` bytes from `p` to standard output; false after a failure.
  bool Write(const char* p, size_t n);

  Lines* lines_;
  bool failed_ = false;
  int to_file_ = -1;   // whether standard output is a regular file; -1: unknown
  std::string block_;  // bytes held for a file
};

#endif  // TARVIK_CLI_EXTRACT_LINES_H_
