// TDialog and TFileDialog.
#include "platform/file_dialog.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/window_system.h"

TDialog::TDialog(TWindowsObject* AParent, int AResourceId)
    : TWindowsObject(AParent, ""), ResourceId(AResourceId) {
  AutoCreate = false;
}

int TDialog::Execute() { return IDCANCEL; }

TFileDialog::TFileDialog(TWindowsObject* AParent, int AResourceId,
                         LPSTR AFilePath)
    : TDialog(AParent, AResourceId), FilePath(AFilePath) {}

int TFileDialog::Execute() {
  if (!FilePath) return IDCANCEL;
  // The pattern is the last element of the buffer; on Linux "*.*" would
  // only match names with a dot, so it stands for all files.
  std::string pattern = FilePath;
  size_t cut = pattern.find_last_of("\\/:");
  if (cut != std::string::npos) pattern.erase(0, cut + 1);
  if (pattern.empty() || pattern == "*.*") pattern = "*";

  std::string chosen, shown;
  HWND owner = Parent ? Parent->HWindow : nullptr;
  if (ActiveWindowSystem().ChooseFile(owner, pattern, &chosen) != IDOK ||
      !PathForField(chosen, &shown))
    return IDCANCEL;
  std::memcpy(FilePath, shown.c_str(), shown.size() + 1);
  return IDOK;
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
