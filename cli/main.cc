// tarvik-cli: the conversion engine from the command line. Each FILE is
// converted as if typed into the window's field and its button clicked; each
// message becomes one line (cli/lines.h).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli_process.h"
#include "cli/command_line.h"
#include "cli/convert_files.h"
#include "cli/read_command_line.h"

#ifndef TARVIK_LIBEXEC_FROM_BIN
#define TARVIK_LIBEXEC_FROM_BIN "../libexec/tarvik"
#endif

namespace {

// The verbs of today's mail, extract and encode --mail, are a program of
// their own (cli/mail_main.cc), so that the classic verbs do not load the
// mail libraries: tarvik-cli-mail beside tarvik-cli (the build tree), or in
// the install's libexec/tarvik, found from tarvik-cli's own place.
int RunMailProgram(char** argv) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, n) : std::string(argv[0]);
  dir.erase(dir.rfind('/') + 1);
  for (const std::string& path :
       {dir + "tarvik-cli-mail",
        dir + TARVIK_LIBEXEC_FROM_BIN "/tarvik-cli-mail"})
    execv(path.c_str(), argv);
  std::fprintf(stderr, "tarvik-cli: cannot run tarvik-cli-mail (%s)\n",
               std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareCliProcess();
  CommandLine line;
  int status = ReadCommandLine(argc, argv, &line);
  if (status >= 0) return status;
  if (line.verb == CommandLine::kExtract || line.mail)
    return RunMailProgram(argv);
  return ConvertFiles(line, FormatOf(line));
}
