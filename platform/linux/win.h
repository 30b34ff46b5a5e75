// Types and constants of the window system that Tarvik was written against,
// as this layer provides them: handles, message-box styles, dialog results,
// help commands and message numbers. Only what the program uses is here.
#ifndef TARVIK_PLATFORM_LINUX_WIN_H_
#define TARVIK_PLATFORM_LINUX_WIN_H_

#include <cstdint>

typedef int BOOL;
typedef unsigned int UINT;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef char* LPSTR;
typedef const char* LPCSTR;

// A window handle. 0 is "no window": a TWindow object whose window has not
// been created (or never will be, as in tarvik-cli and the tests).
struct HWND__;
typedef HWND__* HWND;

// A module instance handle; the program passes it through unchanged.
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;

const BOOL FALSE = 0;
const BOOL TRUE = 1;

// Message-box styles: the buttons (MB_TYPEMASK) or'd with an icon.
const UINT MB_OK = 0x0000;
const UINT MB_YESNOCANCEL = 0x0003;
const UINT MB_YESNO = 0x0004;
const UINT MB_TYPEMASK = 0x000F;
const UINT MB_ICONHAND = 0x0010;
const UINT MB_ICONQUESTION = 0x0020;

// Dialog and message-box results.
const int IDOK = 1;
const int IDCANCEL = 2;
const int IDYES = 6;
const int IDNO = 7;

// Help commands.
const UINT HELP_CONTENTS = 0x0003;

// Message numbers.
const UINT WM_PAINT = 0x000F;
const UINT WM_COMMAND = 0x0111;
// A child control's notification reaches its parent as ID_FIRST + its id.
const UINT ID_FIRST = 0x8000;

#endif  // TARVIK_PLATFORM_LINUX_WIN_H_
