// Modal dialogs of the class library: TDialog, and TFileDialog, the File Open
// dialog, which returns the chosen file's path in its caller's buffer as
// PathForField (platform/system.h) gives it.
#ifndef TARVIK_PLATFORM_FILE_DIALOG_H_
#define TARVIK_PLATFORM_FILE_DIALOG_H_

#include <string>

#include "platform/system.h"
#include "platform/window.h"

// The File Open dialog template.
const int SD_FILEOPEN = 32512;

class TDialog : public TWindowsObject {
 public:
  TDialog(TWindowsObject* AParent, int AResourceId);
  // Runs the dialog modally over its parent; returns its result.
  virtual int Execute();

  int ResourceId;
};

class TFileDialog : public TDialog {
 public:
  // `AFilePath` is the caller's buffer of MAXPATH characters: on entry the
  // file pattern ("*.*": all files), on IDOK the chosen file.
  TFileDialog(TWindowsObject* AParent, int AResourceId, LPSTR AFilePath);
  // Shows the files that match the pattern. On IDOK the chosen file's
  // directory has become the current directory, for good, and the buffer
  // holds the file's full path, case as on disk; or, when the full path
  // does not fit, the file's name alone (cut to fit), which names it in the
  // new current directory. Any other result leaves the buffer and the
  // current directory as they were.
  int Execute() override;

  LPSTR FilePath;
};

#endif  // TARVIK_PLATFORM_FILE_DIALOG_H_
