// ReadCommandLine, the usage error and the check of -C's directory: the
// command line's own lines.
#include "cli/read_command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/usage.h"

// Handles what comes before a verb runs: parsing the arguments, answering help, version and usage
// errors with an exit status, and testing the output directory, with complaints going to standard
// error.
int UsageError(const std::string& error) {
  std::fprintf(stderr, "tarvik-cli: %s\n%s", error.c_str(), kTryHelp);
  return 2;
}

bool OutputDirectoryOk(Disk& disk, const std::string& dir) {
  if (dir.empty()) return true;
  FileInfo info;
  int error;
  // The reason is copied at once, since a later library call such as fprintf may change errno.
  if (!disk.Stat(dir.c_str(), true, &info))
    error = errno;
  else if (info.type != FileInfo::kDirectory)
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
  // Standard output is buffered, so a full disk may show only at the flush.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
