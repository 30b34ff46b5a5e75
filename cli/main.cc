// tarvik-cli: the conversion engine from the command line. Each FILE is
// converted as if typed into the window's field and its button clicked; each
// message becomes one line (cli/lines.h).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/lines.h"
#include "engine/convert.h"
#include "engine/process.h"

namespace {

// Memory so short that an exception cannot even be made ends the run here
// (nothing else throws): its temporaries go, and it fails with the message.
[[noreturn]] void OutOfMemory() {
  RemoveLiveTemporaries();
  static const char kLine[] = "tarvik-cli: Not enough memory.\n";
  ssize_t ignored = write(2, kLine, sizeof kLine - 1);
  (void)ignored;
  _exit(1);
}

// The extract verb is a program of its own (cli/extract_main.cc), so that
// the classic verbs do not load the mail libraries: tarvik-cli-extract
// beside tarvik-cli (the build tree), or in ../libexec/tarvik (installed).
int Extract(char** argv) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, n) : std::string(argv[0]);
  dir.erase(dir.rfind('/') + 1);
  for (const std::string& path : {dir + "tarvik-cli-extract",
                                  dir + "../libexec/tarvik/tarvik-cli-extract"})
    execv(path.c_str(), argv);
  std::fprintf(stderr,
               "tarvik-cli: extract: cannot run tarvik-cli-extract (%s)\n",
               std::strerror(errno));
  return 1;
}

// The engine's options for one FILE: the input "-", standard input, is
// encoded under the name "stdin" unless --name gives one. `*path`
// receives the path to convert.
ConvertOptions OptionsFor(const CommandLine& line, const std::string& file,
                          std::string* path) {
  ConvertOptions options;
  options.dir = line.dir;
  options.output = line.output;
  options.name = line.name;
  options.raw = line.raw;
  options.width = line.width;
  options.crlf = line.crlf;
  *path = file;
  if (file == "-" && line.verb == CommandLine::kEncode) {
    *path = "/dev/stdin";
    if (options.name.empty()) options.name = "stdin";
  }
  return options;
}

// Without --force, two FILEs whose encodings would have one name: the run
// is refused before anything is written. Returns true when it may go on.
bool NamesApart(const CommandLine& line) {
  if (line.force) return true;
  std::map<std::string, std::string> first;  // encoded path -> its FILE
  for (const std::string& file : line.files) {
    std::string source;
    ConvertOptions options = OptionsFor(line, file, &source);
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

}  // namespace

int main(int argc, char** argv) {
  PrepareProcess();
  std::set_terminate(OutOfMemory);
  CommandLine line;
  int status = ReadCommandLine(argc, argv, &line);
  if (status >= 0) return status;
  if (line.verb == CommandLine::kExtract) return Extract(argv);
  if (!OutputDirectoryOk(line.dir)) return 1;

  bool encode = line.verb == CommandLine::kEncode;
  if (encode && !NamesApart(line)) return 1;
  // The encoding itself on standard output leaves no room for lines there.
  Lines lines(line.quiet || line.output == "-");
  PosixDisk disk;
  for (const std::string& file : line.files) {
    lines.set_file(file);
    std::string source;
    ConvertOptions options = OptionsFor(line, file, &source);
    Completion done;
    int result =
        encode ? encode_command(source.c_str(), &done, lines, disk, options)
               : decode_command(source.c_str(), &done, lines, disk, options);
    if (result == 0) lines.Out(done.text);
  }
  return lines.status();
}
