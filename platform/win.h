// The window system's types and constants: on Windows <windows.h> itself
// (platform/win32/windows_api.h), elsewhere the stand-in's
// (platform/linux/win.h). The class library and the program include this name,
// so that one source serves both.
#ifndef TARVIK_PLATFORM_WIN_H_
#define TARVIK_PLATFORM_WIN_H_

#ifdef _WIN32
#include "platform/win32/windows_api.h"
#else
#include "platform/linux/win.h"
#endif

#endif  // TARVIK_PLATFORM_WIN_H_
