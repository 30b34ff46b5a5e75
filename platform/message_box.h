// MessageBox and MessageBeep: on Windows <windows.h> itself
// (platform/win32/windows_api.h), elsewhere the stand-in's
// (platform/linux/message_box.h). The class library and the program include
// this name, so that one source serves both.
#ifndef TARVIK_PLATFORM_MESSAGE_BOX_H_
#define TARVIK_PLATFORM_MESSAGE_BOX_H_

#ifdef _WIN32
#include "platform/win32/windows_api.h"
#else
#include "platform/linux/message_box.h"
#endif

#endif  // TARVIK_PLATFORM_MESSAGE_BOX_H_
