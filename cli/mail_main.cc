// tarvik-cli-mail: the verbs of tarvik-cli for today's mail, extract and
// encode --mail, which tarvik-cli runs with its own arguments: a program of
// its own so that only it loads the mail libraries.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "cli/command_line.h"
#include "cli/convert_files.h"
#include "cli/extract_lines.h"
#include "cli/landing_order.h"
#include "cli/lines.h"
#include "cli/parallel_files.h"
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

// The names one FILE's extraction takes, as a listing without decoding
// finds them; its reports are dropped, since the extraction itself makes
// them again.
class NamesHeard : public ExtractListener, public Reporter {
 public:
  void Wrote(const PartListing&) override {}
  void Listed(const PartListing& part) override {
    if (!part.name.empty()) keys.insert(LandingKey(part.name));
  }
  void Report(const Message&) override {}
  bool Progress(long long, long long) override { return !Interrupted(); }
  std::set<std::string> keys;
};

// Tells `order` which names FILE `k`, `file`, may take: none for a listing,
// any for standard input, a pipe or a device (which can be read only once),
// else those a listing of it finds.
void Announce(int k, const std::string& file, const ExtractOptions& options,
              Disk& disk, LandingOrder* order) {
  if (options.list) return order->Announce(k, {});
  // What can be read only once is read by the extraction alone.
  FileInfo info;
  if (file == "-" || !disk.Stat(file.c_str(), true, &info) ||
      info.type != FileInfo::kRegular)
    return order->AnnounceAny(k);
  ExtractOptions names = options;
  names.list = true;
  names.names_only = true;
  names.sink = nullptr;
  NamesHeard heard;
  extract(file.c_str(), names, heard, heard, disk);
  order->Announce(k, heard.keys);
}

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
  StopConversionsOnInterrupt();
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
  // -O writes the FILEs' parts to standard output in their order, one FILE
  // after the other.
  const int jobs = line.to_stdout ? 1 : line.jobs;
  const bool one_at_a_time = JobsFor(jobs) == 1 || line.files.size() == 1;
  MimeExtensions extensions;  // read once for every FILE, one at a time
  if (one_at_a_time) options.extensions = &extensions;
  Lines lines(line.quiet, ShowsProgress(line) && one_at_a_time);
  StandardOutputSink sink(line.to_stdout ? disk.StandardOutput() : nullptr,
                          &lines);
  if (line.to_stdout) options.sink = &sink;
  if (line.list && !line.json && isatty(1))
    lines.List(ExtractLines::ListHeader());
  std::atomic<bool> usage_error{false};
  disk.NewFileMode();  // read before any thread asks
  auto convert = [&](int k, Lines& lines, Disk& disk, LandingOrder* order) {
    const std::string& file = line.files[k];
    lines.set_file(file);
    // A FILE that an earlier one may write is read once that one is done.
    if (order && file != "-" && InDirectory(disk, file, line.dir) &&
        !order->Await(k, LandingKey(file)))
      return false;
    if (order) Announce(k, file, options, disk, order);
    ExtractLines listener(&lines, line.json);
    listener.set_file(file);
    int result = extract(file.c_str(), options, lines, listener, disk);
    if (line.to_stdout) sink.Flush();
    lines.FileDone();
    if (lines.output_failed()) return false;  // standard output takes no more
    if (result == kExtractStopped || Interrupted()) return false;
    // Reported: the mail holds no one file.
    if (result == kExtractNotOneFile) usage_error = true;
    // After any report the mail was not read as it is, or not all of it
    // was extracted: saying it holds none would mislead.
    if (listener.told() == 0 && !lines.file_reported() &&
        (!options.list || !options.choose.all()))
      // Standard output with nothing on it fails a pipeline.
      lines.Report({line.to_stdout ? Reporter::kFailure : Reporter::kNote,
                    options.choose.all() ? kNoAttachments : kNoneChosen,
                    file.c_str(), false, 0});
    return true;
  };
  RunFiles(line.files, jobs, lines, disk, convert, line.quiet);
  if (Interrupted()) return kInterrupted;
  if (usage_error) return 2;
  return lines.status();
}
