// tarvik-cli: the conversion engine from the command line. Each FILE is
// converted as if typed into the window's field and its button clicked; each
// message becomes one line.
#include <cstdio>
#include <cstring>

#include "engine/convert.h"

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
  for (int i = 2; i < argc; ++i) {
    Completion done;
    int error = encode ? encode_command(argv[i], &done, lines, disk)
                       : decode_command(argv[i], &done, lines, disk);
    if (error == 0) {
      std::printf("%s\n", done.text.c_str());
      std::fflush(stdout);
    }
  }
  return lines.status();
}
