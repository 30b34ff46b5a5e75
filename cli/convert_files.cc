// ConvertFiles: the command line's options as the engine's, and one
// conversion per FILE.
#include "cli/convert_files.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "cli/cli_process.h"
#include "cli/landing_order.h"
#include "cli/lines.h"
#include "cli/parallel_files.h"
#include "cli/progress_line.h"
#include "cli/read_command_line.h"
#include "engine/disk.h"

namespace {

// The engine's options for one FILE: the input "-", standard input, is
// encoded under the name "stdin" unless --name gives one. `*path`
// receives the path to convert.
ConvertOptions OptionsFor(const CommandLine& line, const std::string& file,
                          const ConvertOptions& format, std::string* path) {
  ConvertOptions options = format;
  options.dir = line.dir;
  options.output = line.output;
  options.name = line.name;
  *path = file;
  if (file == "-" && line.verb == CommandLine::kEncode) {
    *path = "/dev/stdin";
    if (options.name.empty()) options.name = "stdin";
  }
  return options;
}

// Without --force, two FILEs whose encodings would have one name: the run
// is refused before anything is written. Returns true when it may go on.
bool NamesApart(const CommandLine& line, const ConvertOptions& format) {
  if (line.force) return true;
  std::map<std::string, std::string> first;  // encoded path -> its FILE
  for (const std::string& file : line.files) {
    std::string source;
    ConvertOptions options = OptionsFor(line, file, format, &source);
    std::string path = encoded_path(source.c_str(), options);
    auto taken = first.emplace(path, file);
    if (taken.second) continue;
    std::fprintf(stderr,
                 "tarvik-cli: %s: its encoding %s would replace that of %s "
                 "(--force lets it); nothing was written.\n",
                 file.c_str(), path.c_str(), taken.first->second.c_str());
    return false;
  }
  return true;
}

// True when the -o name `output` names the file that standard output
// writes to (as /dev/stdout or /dev/fd/1 do), which the encoding fills.
bool NamesStandardOutput(Disk& disk, const std::string& output) {
  if (output == "-") return true;
  if (output.empty()) return false;
  std::unique_ptr<File> out(disk.StandardOutput());
  FileInfo written, named;
  return out && out->Info(&written) == 0 &&
         disk.Stat(output.c_str(), true, &named) && named.Same(written);
}

}  // namespace

ConvertOptions FormatOf(const CommandLine& line) {
  ConvertOptions format;
  if (line.raw) format.layout = ConvertOptions::kWrappedLines;
  format.width = line.width;
  format.crlf = line.crlf;
  return format;
}

int ConvertFiles(const CommandLine& line, const ConvertOptions& format) {
  StopConversionsOnInterrupt();
  SystemDisk disk;
  if (!OutputDirectoryOk(disk, line.dir)) return 1;
  bool encode = line.verb == CommandLine::kEncode;
  if (encode && !NamesApart(line, format)) return 1;
  // The encoding itself on standard output leaves no room for lines there.
  const bool quiet = line.quiet || NamesStandardOutput(disk, line.output);
  // Many at a time, no conversion shows its progress.
  const bool one_at_a_time = JobsFor(line.jobs) == 1 || line.files.size() == 1;
  Lines lines(quiet, ShowsProgress(line) && one_at_a_time);
  disk.NewFileMode();  // read before any thread asks
  auto convert = [&](int k, Lines& lines, Disk& disk, LandingOrder* order) {
    const std::string& file = line.files[k];
    lines.set_file(file);
    // A FILE that an earlier one may write is read once that one is done.
    if (order && file != "-" && InDirectory(disk, file, line.dir) &&
        !order->Await(k, LandingKey(file)))
      return false;
    std::string source;
    ConvertOptions options = OptionsFor(line, file, format, &source);
    // An encoding's name is known before; a decoded file's only once read.
    if (order && encode)
      order->Announce(k, {LandingKey(encoded_path(source.c_str(), options))});
    else if (order)
      order->AnnounceAny(k);
    Completion done;
    int result =
        encode ? encode_command(source.c_str(), &done, lines, disk, options)
               : decode_command(source.c_str(), &done, lines, disk, options);
    lines.FileDone();
    if (result == 0) lines.Out(done.text);
    // Ctrl-C: what was being written is gone, the FILEs after it are left.
    return result != kConversionStopped && !Interrupted();
  };
  RunFiles(line.files, line.jobs, lines, disk, convert, quiet);
  if (Interrupted()) return kInterrupted;
  return lines.status();
}
