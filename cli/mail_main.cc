// tarvik-cli-mail: the verbs of tarvik-cli for today's mail, extract and
// encode --mail, which tarvik-cli runs with its own arguments: a program of
// its own so that only it loads the mail libraries.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "cli/command_line.h"
#include "cli/convert_files.h"
#include "cli/extract_lines.h"
#include "cli/lines.h"
#include "cli/progress_line.h"
#include "cli/read_command_line.h"
#include "mail/extract.h"
#include "mail/mail_header.h"

namespace {

// What extract says of a FILE that holds no attachment, or no part that
// the options choose, when nothing else was said of it: a note, not a
// failure, so that a run over mail of all kinds ends well.
const char kNoAttachments[] = "no attachments";
const char kNoneChosen[] = "no part matches";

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
  options.messages = line.messages;
  options.text = line.text;
  for (const std::string& places : line.parts)
    if (!options.choose.AddPlaces(places))
      return UsageError(
          "extract: option '--part' needs part numbers as "
          "--list shows them (2, 2.1, 3:2.1), not '" +
          places + "'");
  for (const std::string& glob : line.types) options.choose.AddType(glob);
  for (const std::string& glob : line.names) options.choose.AddName(glob);
  MimeExtensions extensions;  // read once for every FILE
  options.extensions = &extensions;
  Lines lines(line.quiet, ShowsProgress(line));
  StandardOutputSink sink(line.to_stdout ? disk.StandardOutput() : nullptr,
                          &lines);
  if (line.to_stdout) options.sink = &sink;
  ExtractLines listener(&lines, line.json);
  if (line.list && !line.json && isatty(1))
    lines.List(ExtractLines::ListHeader());
  bool usage_error = false;
  for (const std::string& file : line.files) {
    lines.set_file(file);
    listener.set_file(file);
    int result = extract(file.c_str(), options, lines, listener, disk);
    if (line.to_stdout) sink.Flush();
    lines.FileDone();
    if (lines.output_failed()) break;  // standard output takes no more
    usage_error |= result == 2;        // reported: the mail holds no one file
    // After any report the mail was not read as it is, or not all of it
    // was extracted: saying it holds none would mislead.
    if (listener.told() == 0 && !lines.file_reported() &&
        (!options.list || !options.choose.all()))
      lines.Report({Reporter::kNote,
                    options.choose.all() ? kNoAttachments : kNoneChosen,
                    file.c_str(), false, 0});
  }
  if (usage_error) return 2;
  return lines.status();
}
