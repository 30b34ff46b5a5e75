// WinHelp and the help file's search.
#include "platform/linux/help.h"

#include <sys/stat.h>

#include "platform/linux/window_system.h"

// Passes help requests to the active window system, and finds a help file among regular files.
BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, DWORD data) {
  if (!helpFile) return FALSE;
  return ActiveWindowSystem().Help(owner, helpFile, command, data) ? TRUE
                                                                   : FALSE;
}

std::string FindHelpFile(const std::string& name,
                         const std::vector<std::string>& dirs) {
  struct stat st;
  auto is_file = [&st](const std::string& path) {
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  };
  // A name with a slash is tried only as it stands; a relative one starts from the current
  // directory, not from `dirs`.
  if (name.find('/') != std::string::npos) return is_file(name) ? name : "";
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    std::string path = dir + (dir.back() == '/' ? "" : "/") + name;
    if (is_file(path)) return path;
  }
  return "";
}
