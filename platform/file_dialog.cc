// TDialog and TFileDialog.
#include "platform/file_dialog.h"

#include <cstring>
#include <string>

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
  // only match names with a dot, so it stands for all files everywhere.
  std::string pattern = FilePath;
  size_t cut = pattern.find_last_of("\\/:");
  if (cut != std::string::npos) pattern.erase(0, cut + 1);
  if (pattern.empty() || pattern == "*.*") pattern = "*";

  std::string chosen, shown;
  HWND owner = Parent ? Parent->HWindow : nullptr;
  if (ChooseFileToOpen(owner, pattern, &chosen) != IDOK ||
      !PathForField(chosen, &shown))
    return IDCANCEL;
  std::memcpy(FilePath, shown.c_str(), shown.size() + 1);
  return IDOK;
}
