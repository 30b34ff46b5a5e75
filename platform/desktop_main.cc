// The desktop program's main: installs the FLTK window system and message
// boxes, then calls the program's WinMain with its instance, no previous
// instance, the command line and the normal show state. WinMain's result is
// the exit status.
#include <cstdio>
#include <string>

#include <FL/Fl.H>

#include "platform/application.h"
#include "platform/desktop_backend.h"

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
          "Usage: tarvik\n"
          "Open Tarvik's window, which turns a file into MIME Base64 text "
          "and back.\n"
          "tarvik-cli does the same from the command line.\n",
          stdout);
      return 0;
    }
  }
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  Fl::background(192, 192, 192);
  SetWindowSystem(DesktopWindowSystem());
  SetMessageBackend(DesktopMessageBackend());
  return WinMain(ProgramInstance(), nullptr, &command_line[0], SW_SHOWNORMAL);
}
