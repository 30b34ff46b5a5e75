// Lines: tarvik-cli's reports and announcements, one line each.
#include "cli/lines.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/usage.h"

void Lines::Report(Kind kind, const char* text, const char*, bool, int error) {
  std::string line = "tarvik-cli: " + file_ + ": ";
  if (kind == kWarning) line += "warning: ";
  line += text;
  if (error != 0) line += std::string(" (") + std::strerror(error) + ")";
  line += "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  if (kind == kFailure) failed_ = true;
  if (kind == kWarning) warned_ = true;
}

void Lines::Out(const std::string& line) {
  if (!quiet_) List(line);
}

void Lines::List(const std::string& line) {
  if (stdout_failed_) return;
  if (std::printf("%s\n", line.c_str()) < 0 || std::fflush(stdout) != 0) {
    int error = errno;
    stdout_failed_ = true;
    Report(kFailure, "Couldn't write standard output.", "", false, error);
  }
}

int UsageError(const std::string& error) {
  std::fprintf(stderr, "tarvik-cli: %s\n%s", error.c_str(), kTryHelp);
  return 2;
}

bool OutputDirectoryOk(const std::string& dir) {
  if (dir.empty()) return true;
  struct stat st;
  int error;
  if (stat(dir.c_str(), &st) != 0)
    error = errno;
  else if (!S_ISDIR(st.st_mode))
    error = ENOTDIR;
  else
    return true;
  std::fprintf(stderr,
               "tarvik-cli: %s: Cannot write into this directory. (%s)\n",
               dir.c_str(), std::strerror(error));
  return false;
}

int ReadCommandLine(int argc, char** argv, CommandLine* line) {
  std::string error;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), line,
                        &error))
    return UsageError(error);
  if (line->verb != CommandLine::kHelp && line->verb != CommandLine::kVersion)
    return -1;
  std::fputs(line->verb == CommandLine::kVersion ? kVersion : kUsage, stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
