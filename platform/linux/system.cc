// The stand-in's side of the class library's needs (platform/system.h): the
// window's object kept in its handle, the loop and the dialogs of the active
// WindowSystem, and POSIX paths.
#include "platform/system.h"

#include <unistd.h>

#include "platform/linux/window_system.h"

TWindowsObject* WindowObject(HWND window, UINT, LPARAM) {
  return IsWindow(window) ? static_cast<TWindowsObject*>(window->param)
                          : nullptr;
}

void SetWindowObject(HWND window, TWindowsObject* object) {
  if (IsWindow(window)) window->param = object;
}

void EnableDialogKeys(HWND window) {
  ActiveWindowSystem().EnableDialogKeys(window);
}

int RunMessageLoop() { return ActiveWindowSystem().RunLoop(); }

int ChooseFileToOpen(HWND owner, const std::string& pattern,
                     std::string* path) {
  return ActiveWindowSystem().ChooseFile(owner, pattern, path);
}

// The program is its only module.
struct HINSTANCE__ {
  int unused;
};

HINSTANCE ProgramInstance() {
  static HINSTANCE__ module{0};
  return &module;
}

bool PathForField(const std::string& chosen, std::string* shown) {
  size_t slash = chosen.rfind('/');
  if (chosen.empty() || chosen[0] != '/' || slash == std::string::npos ||
      slash + 1 == chosen.size())
    return false;
  // The whole path when it fits the buffer, else the name alone, which the
  // directory made current below still finds; a name that does not fit
  // either could name no file, so nothing is chosen.
  std::string fits = chosen;
  if (fits.size() > static_cast<size_t>(MAXPATH - 1))
    fits = chosen.substr(slash + 1);
  if (fits.size() > static_cast<size_t>(MAXPATH - 1)) return false;
  std::string dir = slash == 0 ? "/" : chosen.substr(0, slash);
  if (chdir(dir.c_str()) != 0) return false;
  *shown = fits;
  return true;
}

std::string AbsolutePath(const std::string& given) {
  char cwd[4096];
  if (given.empty() || given[0] == '/' || !getcwd(cwd, sizeof cwd))
    return given;
  return std::string(cwd) + "/" + given;
}
