// tarvik-cli-extract: the extract verb of tarvik-cli, which runs it with
// its own arguments ("tarvik-cli extract [-C DIR] [--list] [--overwrite]
// FILE..."): a program of its own so that only it loads the mail libraries.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/usage.h"
#include "engine/process.h"
#include "mail/extract.h"

namespace {

// extract's reports as "tarvik-cli: FILE: TEXT" and
// "tarvik-cli: FILE: warning: TEXT"; its files and parts on standard output.
class ExtractLines : public Reporter, public ExtractListener {
 public:
  void Report(Kind kind, const char* text, const char* file, bool) override {
    std::fprintf(stderr, "tarvik-cli: %s: %s%s\n", file,
                 kind == kWarning ? "warning: " : "", text);
    std::fflush(stderr);
    if (kind == kFailure) failed_ = true;
    if (kind == kWarning) warned_ = true;
  }
  void Wrote(const std::string& path) override { Line(path); }
  void Listed(const PartListing& p) override {
    Line(std::to_string(p.message) + "\t" + p.path + "\t" + p.type + "\t" +
         p.encoding + "\t" + std::to_string(p.size) + "\t" +
         (p.name.empty() ? "-" : p.name));
  }
  int status() const { return failed_ ? 1 : warned_ ? 3 : 0; }

 private:
  void Line(const std::string& line) {
    if (stdout_failed_) return;
    if (std::printf("%s\n", line.c_str()) < 0 || std::fflush(stdout) != 0) {
      stdout_failed_ = true;
      Report(kFailure, "Cannot write standard output.", "-", false);
    }
  }
  bool failed_ = false;
  bool warned_ = false;
  bool stdout_failed_ = false;
};

// tarvik-cli extract [-C DIR] [--list] [--overwrite] FILE...
int Extract(int argc, char** argv) {
  ExtractOptions options;
  std::vector<const char*> files;
  bool options_end = false;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (options_end || a == "-" || a.empty() || a[0] != '-') {
      files.push_back(argv[i]);
    } else if (a == "--") {
      options_end = true;
    } else if (a == "--list") {
      options.list = true;
    } else if (a == "--overwrite") {
      options.overwrite = true;
    } else if (a == "-C") {
      if (i + 1 == argc) {
        std::fputs("tarvik-cli: extract: option -C needs a directory\n",
                   stderr);
        return 2;
      }
      options.dir = argv[++i];
    } else {
      std::fprintf(stderr, "tarvik-cli: extract: unknown option %s\n", argv[i]);
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (files.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  ExtractLines lines;
  PosixDisk disk;
  for (const char* f : files) extract(f, options, lines, lines, disk);
  return lines.status();
}

}  // namespace

int main(int argc, char** argv) {
  PrepareProcess();
  if (argc < 2 || std::string(argv[1]) != "extract") {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return Extract(argc, argv);
}
