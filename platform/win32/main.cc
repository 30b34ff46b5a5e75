// The entry point of tarvik.exe: the program's WinMain with the command line
// in UTF-8 (Windows hands the wide one to wWinMain), FILE unquoted as
// Explorer's Open with passes it; or, with --show-help FILE, the help viewer
// that WinHelp starts.
#include <string>

#include "platform/application.h"
#include "platform/win32/help_viewer.h"
#include "platform/win32/text.h"

#include <shellapi.h>  // after <windows.h>, which it needs

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int cmdShow) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::wstring first = argv && argc > 1 ? argv[1] : L"";
  std::string file;
  if (argc == 3 && first == kShowHelpOption) {
    file = Utf8(argv[2]);
    LocalFree(argv);
    return RunHelpViewer(instance, file);
  }
  // The one use of the command line: a FILE to start with in the field.
  int at = first == L"--" ? 2 : 1;
  if (argv && argc > at) file = Utf8(argv[at]);
  if (argv) LocalFree(argv);
  return WinMain(instance, nullptr, &file[0], cmdShow);
}
