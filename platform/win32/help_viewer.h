// Tarvik's help viewer on Windows, where WinHelp's own no longer comes with
// the system: tarvik.exe started as `tarvik.exe --show-help FILE` shows the
// help file FILE (the HTML of the Linux viewer) as readable text in a window
// of its own, until the user closes it. WinHelp (windows_api.h) starts it.
#ifndef TARVIK_PLATFORM_WIN32_HELP_VIEWER_H_
#define TARVIK_PLATFORM_WIN32_HELP_VIEWER_H_

#include <string>

#include <windows.h>

// The option of tarvik.exe that runs the viewer instead of the window.
extern const wchar_t kShowHelpOption[];
// The viewer's window class, by which WinHelp finds an open viewer.
extern const wchar_t kHelpViewerClass[];

// Shows the help file `file` (UTF-8) until its window is closed; a file
// that cannot be read is reported in a box instead. Returns the exit
// status: 0, or 1 for a file that cannot be read.
int RunHelpViewer(HINSTANCE instance, const std::string& file);

// The text that `html` shows: headings, paragraphs and list items on lines
// of their own (lines end in CR LF, as an edit field takes them), a
// heading underlined, other tags dropped, entities made the characters they
// stand for.
std::wstring HelpText(const std::string& html);

#endif  // TARVIK_PLATFORM_WIN32_HELP_VIEWER_H_
