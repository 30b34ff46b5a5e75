// Help: WinHelp shows a help file in a viewer that runs as a program of its
// own, so that it stays open when the program that asked for it ends.
#ifndef TARVIK_PLATFORM_LINUX_HELP_H_
#define TARVIK_PLATFORM_LINUX_HELP_H_

#include <string>
#include <vector>

#include "platform/linux/win.h"

// Shows the file `helpFile` at `command` (HELP_CONTENTS: its contents) for
// the window `owner`; returns at once. A bare file name is looked for by the
// viewer itself, which also reports a file that it cannot find.
BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, DWORD data);

// Where the viewer finds `name`: `name` itself when it holds a directory;
// else the first of `dirs` that holds it. Empty when none does.
std::string FindHelpFile(const std::string& name,
                         const std::vector<std::string>& dirs);

#endif  // TARVIK_PLATFORM_LINUX_HELP_H_
