// The help viewer as the desktop's WinHelp reaches it: a program of its own
// (tarvik-help), found on the display when one is open, raised, or started
// so that it outlives the program that asked for it.
#ifndef TARVIK_PLATFORM_LINUX_DESKTOP_HELP_H_
#define TARVIK_PLATFORM_LINUX_DESKTOP_HELP_H_

#include <sys/types.h>

#include <string>

// Raises a top-level window of the help viewer (named "tarvik-help" in its
// class hint) that is on the display, whoever started it, shown or
// iconified. Returns false when there is none. REQUIRES: the display is open
// (DesktopOpenDisplay).
bool RaiseOpenHelpViewer();

// True while the process `pid` runs: it exists and is not a zombie, which an
// ended viewer stays where nobody reaps the orphans. False for pid <= 0.
bool HelpViewerRunning(pid_t pid);

// Starts the viewer `program` (else tarvik-help from PATH) on `file`, in a
// session of its own, as a grandchild that nobody waits for. Returns false
// when it could not be started; else true, with `*pid` set to the viewer's
// process when the child could tell it (else left as it was).
bool StartHelpViewer(const std::string& program, const std::string& file,
                     pid_t* pid);

#endif  // TARVIK_PLATFORM_LINUX_DESKTOP_HELP_H_
