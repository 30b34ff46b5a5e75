// What tarvik-cli extract prints: each file written, or each part listed,
// as a line of text or as a JSON object on a line of its own (JSON Lines);
// and standard output as the sink of the parts' bytes (--stdout).
#ifndef TARVIK_CLI_EXTRACT_LINES_H_
#define TARVIK_CLI_EXTRACT_LINES_H_

#include <memory>
#include <string>
#include <vector>

#include "cli/lines.h"
#include "engine/disk.h"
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

// Standard output (Disk::StandardOutput), in blocks as large as the
// engine writes its files. The first write that fails is told by
// Lines::OutputFailed, and the sink takes no more.
class StandardOutputSink : public PartSink {
 public:
  // Writes to `out` (owned; nullptr: standard output could not be opened,
  // which the first write tells) and tells through `lines` (not owned).
  StandardOutputSink(File* out, Lines* lines) : out_(out), lines_(lines) {}
  // Writes out what the block still holds.
  ~StandardOutputSink() override { Flush(); }

  bool Take(const void* p, size_t n) override;
  // Writes out what the block holds. False after a failure (told).
  bool Flush();

 private:
  std::unique_ptr<File> out_;
  Lines* lines_;
  bool failed_ = false;
  std::string block_;
};

#endif  // TARVIK_CLI_EXTRACT_LINES_H_
