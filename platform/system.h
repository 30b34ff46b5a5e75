// What the class library (platform/*.cc) needs of the window system beneath
// it beyond the Windows API's own calls: the binding of a window to the
// object that answers its messages, the message loop with the dialog keys,
// the File Open dialog, the program's module, and the rule by which a chosen
// file's path goes into a field. Each system implements them once: the
// stand-in in platform/linux/system.cc, Windows in platform/win32/system.cc.
#ifndef TARVIK_PLATFORM_SYSTEM_H_
#define TARVIK_PLATFORM_SYSTEM_H_

#include <string>

#include "platform/user.h"

class TWindowsObject;

// The size of a path buffer, terminator included, as the classic dialogs
// and fields have it.
const int MAXPATH = 80;

// The object that answers the messages of `window`, or nullptr. Windows
// hands it over with WM_NCCREATE (CreateWindow's last argument), which
// `message` and `lParam` carry: it is bound to the window then.
TWindowsObject* WindowObject(HWND window, UINT message, LPARAM lParam);
// Binds `window` to `object` (nullptr: to none), so that its messages go
// to the window class's procedure alone. Nothing for a dead handle.
void SetWindowObject(HWND window, TWindowsObject* object);

// Turns on the dialog-style keyboard handling of the top-level window
// `window` (TWindowsObject::EnableKBHandler): Tab and Shift+Tab move the
// focus through its controls, Return presses the focused button.
void EnableDialogKeys(HWND window);

// Delivers the user's input and the paint requests as messages until
// PostQuitMessage; returns its code.
int RunMessageLoop();

// The system's File Open dialog, modal over `owner`, listing the files
// that match `pattern` ("*": all). On IDOK, `path` holds the chosen file's
// absolute path (UTF-8), case as on disk; any other result otherwise.
int ChooseFileToOpen(HWND owner, const std::string& pattern, std::string* path);

// The handle of the program's own module, which holds its resources.
HINSTANCE ProgramInstance();

// What a field of MAXPATH characters shows for the file at the absolute
// path `chosen`: the path when it fits, else the name alone, after making
// the file's directory the current one. False, with nothing changed, when
// `chosen` is not an absolute path to a name, the name does not fit either,
// or the directory cannot be made current.
bool PathForField(const std::string& chosen, std::string* shown);

// `given` (UTF-8) as an absolute path: itself when it is one, else joined
// to the current directory; `given` itself when that cannot be read.
std::string AbsolutePath(const std::string& given);

#endif  // TARVIK_PLATFORM_SYSTEM_H_
