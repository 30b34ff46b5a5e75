// tarvik-cli: the conversion engine from the command line. Each FILE is
// converted as if typed into the window's field and its button clicked; each
// message becomes one line.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "engine/convert.h"
#include "engine/messages.h"
#include "engine/process.h"

namespace {

const char kUsage[] =
    "usage: tarvik-cli encode FILE...\n"
    "       tarvik-cli decode FILE...\n"
    "       tarvik-cli --help\n"
    "\n"
    "encode  writes each FILE as MIME Base64 text into the current directory,\n"
    "        named by its base name followed by \".b64\".\n"
    "decode  writes the files that each FILE's Base64 sections carry into the\n"
    "        current directory; a section without a name replaces FILE.\n"
    "\n"
    "Exit status: 0 success; 1 a conversion failed; 3 a file was written but\n"
    "may be short (a warning was shown); 2 a usage error.\n";

// Memory so short that an exception cannot even be made ends the run here
// (nothing else throws): its temporaries go, and it fails with the message.
[[noreturn]] void OutOfMemory() {
  RemoveLiveTemporaries();
  static const char kLine[] = "Error: Not enough memory.\n";
  ssize_t ignored = write(2, kLine, sizeof kLine - 1);
  (void)ignored;
  _exit(1);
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
    return 0;
  }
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
