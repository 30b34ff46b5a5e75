// tarvik-cli: the conversion engine from the command line. Each FILE is
// converted as if typed into the window's field and its button clicked; each
// message becomes one line (cli/lines.h). On Windows, without the verbs of
// today's mail, and with its command line taken in UTF-8.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "cli/command_line.h"
#include "cli/convert_files.h"
#include "cli/read_command_line.h"

#ifdef _WIN32
// After the engine's headers: windows.h makes a macro of CREATE_NEW, one of
// Disk's names. shellapi.h needs windows.h first.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>
#endif

#ifndef TARVIK_LIBEXEC_FROM_BIN
#define TARVIK_LIBEXEC_FROM_BIN "../libexec/tarvik"
#endif

namespace {

#ifdef _WIN32
// The verbs of today's mail need GMime, which has no build for Windows: the
// line says so, as a usage error, rather than failing on the way.
int RunMailProgram(const CommandLine& line) {
  std::fprintf(
      stderr,
      "tarvik-cli: %s is not in this build of tarvik-cli: the verbs "
      "of today's mail (extract, encode --mail) need GMime, which "
      "the build for Windows does not have.\n"
      "Try 'tarvik-cli --help' for more information.\n",
      line.verb == CommandLine::kExtract ? "extract" : "encode --mail");
  return 2;
}

// The process's arguments in UTF-8, from its command line in UTF-16 (main's
// argv is in the ANSI code page, which cannot hold every name), into
// `*args`, whose strings `*argv` points to. False when the command line
// cannot be read.
bool Utf8Arguments(std::vector<std::string>* args, std::vector<char*>* argv) {
  int argc = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!wide) return false;
  for (int i = 0; i < argc; ++i) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr,
                                nullptr);
    std::string arg(n > 0 ? static_cast<size_t>(n) : 1, '\0');
    if (n > 0)
      WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &arg[0], n, nullptr,
                          nullptr);
    arg.resize(arg.size() - 1);  // without its NUL
    args->push_back(arg);
  }
  LocalFree(wide);
  for (std::string& arg : *args) argv->push_back(&arg[0]);
  argv->push_back(nullptr);
  return true;
}
#else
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
#endif

}  // namespace

int main(int argc, char** argv) {
  PrepareCliProcess();
#ifdef _WIN32
  std::vector<std::string> args;
  std::vector<char*> utf8_argv;
  if (Utf8Arguments(&args, &utf8_argv)) {
    argc = static_cast<int>(args.size());
    argv = utf8_argv.data();
  }
  // The lines are the same bytes as on Linux, LF-ended and in UTF-8, which
  // the console shows as such.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
#endif
  CommandLine line;
  int status = ReadCommandLine(argc, argv, &line);
  if (status >= 0) return status;
#ifdef _WIN32
  if (line.verb == CommandLine::kExtract || line.mail)
    return RunMailProgram(line);
#else
  if (line.verb == CommandLine::kExtract || line.mail)
    return RunMailProgram(argv);
#endif
  return ConvertFiles(line, FormatOf(line));
}
