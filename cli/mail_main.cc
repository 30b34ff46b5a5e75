// tarvik-cli-mail: the verbs of tarvik-cli for today's mail, extract and
// encode --mail, which tarvik-cli runs with its own arguments: a program of
// its own so that only it loads the mail libraries.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "cli/command_line.h"
#include "cli/convert_files.h"
#include "cli/lines.h"
#include "cli/progress_line.h"
#include "cli/read_command_line.h"
#include "mail/extract.h"
#include "mail/mail_header.h"

namespace {

// What extract says of a FILE that holds no attachment, when nothing else
// was said of it: a note, not a failure, so that a run over mail of all
// kinds ends well.
const char kNoAttachments[] = "no attachments";

// Each file written, or each part listed, as one line on standard output;
// how many files the current FILE gave.
class ExtractLines : public ExtractListener {
 public:
  explicit ExtractLines(Lines* lines) : lines_(lines) {}
  void Wrote(const std::string& path) override {
    ++written_;
    lines_->Out(path);
  }
  void Listed(const PartListing& p) override {
    lines_->List({std::to_string(p.message), p.path, p.type, p.encoding,
                  std::to_string(p.size), p.name.empty() ? "-" : p.name});
  }

  // A FILE starts: none written yet.
  void set_file() { written_ = 0; }
  int written() const { return written_; }

 private:
  Lines* lines_;
  int written_ = 0;
};

// GLib's constructors allocate, and abort when they cannot, before main
// runs: the executable's preinit functions run before any library's.
void BeforeTheLibraries(int, char**, char**) { EndLibraryFailuresCleanly(); }
using PreinitFunction = void (*)(int, char**, char**);
__attribute__((section(".preinit_array"), used))
const PreinitFunction kBeforeTheLibraries = BeforeTheLibraries;

}  // namespace

int main(int argc, char** argv) {
  PrepareCliProcess();
  CommandLine line;
  int status = ReadCommandLine(argc, argv, &line);
  if (status >= 0) return status;
  if (line.verb == CommandLine::kEncode && line.mail) {
    MailHeader header;
    ConvertOptions format;
    format.layout = ConvertOptions::kWrappedLines;
    format.width = kMailLineSymbols;
    format.crlf = true;
    format.header = &header;
    return ConvertFiles(line, format);
  }
  if (line.verb != CommandLine::kExtract)
    return UsageError("tarvik-cli-mail runs extract and encode --mail only");
  PosixDisk disk;
  if (!OutputDirectoryOk(disk, line.dir)) return 1;

  ExtractOptions options;
  if (!line.dir.empty()) options.dir = line.dir;
  options.list = line.list;
  options.overwrite = line.overwrite;
  Lines lines(line.quiet, ShowsProgress(line));
  ExtractLines listener(&lines);
  for (const std::string& file : line.files) {
    lines.set_file(file);
    listener.set_file();
    extract(file.c_str(), options, lines, listener, disk);
    lines.FileDone();
    // After any report the mail was not read as it is, or not all of it
    // was extracted: saying it holds none would mislead.
    if (!options.list && listener.written() == 0 && !lines.file_reported())
      lines.Report({Reporter::kNote, kNoAttachments, file.c_str(), false, 0});
  }
  return lines.status();
}
