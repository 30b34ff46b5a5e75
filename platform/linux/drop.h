// Drops on a main window: a file dragged from a file manager, or text,
// put into the window's edit field. The backends hand a drop's data here.
#ifndef TARVIK_PLATFORM_LINUX_DROP_H_
#define TARVIK_PLATFORM_LINUX_DROP_H_

#include <string>

#include "platform/linux/user.h"

// The local path of the first entry of the URI list `data` that is a file
// on this machine ("file:///home/a%20b", "file://localhost/...", or with
// the machine's own name), percent-decoded; "" when there is none.
std::string DroppedFilePath(const std::string& data);

// What a drop of `data` on `window` (a main window, or a control of one)
// does: the first edit field of the main window receives the local path of
// a dropped file, taken as the File Open dialog takes a chosen one
// (PathForField), or else the dropped text as it came, when it is one line
// (a line end after it dropped) that fits the field's limit as typed text
// must. Returns FALSE when the field is unchanged.
BOOL DropOnWindow(HWND window, const std::string& data);

#endif  // TARVIK_PLATFORM_LINUX_DROP_H_
