// tarvik-cli: the conversion engine from the command line. Each FILE is
// converted as if typed into the window's field and its button clicked; each
// message becomes one line.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "cli/usage.h"
#include "engine/convert.h"
#include "engine/messages.h"
#include "engine/process.h"

namespace {

// Memory so short that an exception cannot even be made ends the run here
// (nothing else throws): its temporaries go, and it fails with the message.
[[noreturn]] void OutOfMemory() {
  RemoveLiveTemporaries();
  static const char kLine[] = "Error: Not enough memory.\n";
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

// Every report as the line "CAPTION: TEXT" on standard error, noting the
// kinds that came.
class LineReporter : public Reporter {
 public:
  void Report(Kind kind, const char* text, const char* caption, bool) override {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (kind == kFailure) failed_ = true;
    if (kind == kWarning) warned_ = true;
  }
  // The exit status of the run so far: a failure outweighs a warning.
  int status() const { return failed_ ? 1 : warned_ ? 3 : 0; }

 private:
  bool failed_ = false;
  bool warned_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  PrepareProcess();
  std::set_terminate(OutOfMemory);
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  if (argc >= 2 && std::strcmp(argv[1], "extract") == 0) return Extract(argv);
  bool encode = argc >= 3 && std::strcmp(argv[1], "encode") == 0;
  bool decode = argc >= 3 && std::strcmp(argv[1], "decode") == 0;
  if (!encode && !decode) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  LineReporter lines;
  PosixDisk disk;
  // Standard output that cannot be written does not stop the conversions;
  // it is reported once, and the run fails.
  bool stdout_failed = false;
  for (int i = 2; i < argc; ++i) {
    Completion done;
    int error = encode ? encode_command(argv[i], &done, lines, disk)
                       : decode_command(argv[i], &done, lines, disk);
    if (error == 0 && !stdout_failed &&
        (std::printf("%s\n", done.text.c_str()) < 0 ||
         std::fflush(stdout) != 0)) {
      stdout_failed = true;
      lines.Report(Reporter::kFailure, "Couldn't write standard output.",
                   kErrorCaption, false);
    }
  }
  return lines.status();
}
