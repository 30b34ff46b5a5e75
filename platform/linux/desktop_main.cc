// The desktop program's main: installs the FLTK window system and message
// boxes, then calls the program's WinMain with its instance, no previous
// instance, the command line and the normal show state. WinMain's result is
// the exit status.
#include <cstdio>
#include <string>

#include <FL/Fl.H>

#include "platform/application.h"
#include "platform/linux/desktop_backend.h"

int main(int argc, char** argv) {
  // The conventions of the shell, before any window opens.
  if (argc == 2) {
    std::string a = argv[1];
    if (a == "--version" || a == "-V") {
      std::fputs("tarvik (Tarvik) " TARVIK_VERSION "\n", stdout);
      return 0;
    }
    if (a == "--help" || a == "-h") {
      std::fputs(
          "Usage: tarvik [FILE]\n"
          "Open Tarvik's window, which turns a file into MIME Base64 text "
          "and back,\n"
          "with FILE in its field.\n"
          "tarvik-cli does the same from the command line.\n",
          stdout);
      return 0;
    }
  }
  // The one use of the command line: a FILE to start with in the field.
  int first = argc > 1 && std::string(argv[1]) == "--" ? 2 : 1;
  if (argc - first > 1 ||
      (argc - first == 1 && first == 1 && argv[1][0] == '-' && argv[1][1])) {
    std::fprintf(
        stderr, "tarvik: %s\nTry 'tarvik --help' for more information.\n",
        argc - first > 1
            ? "one FILE at most"
            : (std::string("unknown option '") + argv[1] + "'").c_str());
    return 2;
  }
  std::string command_line = argc > first ? argv[first] : "";
  Fl::background(192, 192, 192);
  SetWindowSystem(DesktopWindowSystem());
  SetMessageBackend(DesktopMessageBackend());
  return WinMain(ProgramInstance(), nullptr, &command_line[0], SW_SHOWNORMAL);
}
