// The desktop backend: the layer on FLTK 1.3, with real windows on X11. The
// window system makes each window an FLTK window or widget and hands its
// events back as messages; the message backend shows modal boxes and rings
// the display's bell.
#ifndef TARVIK_PLATFORM_LINUX_DESKTOP_BACKEND_H_
#define TARVIK_PLATFORM_LINUX_DESKTOP_BACKEND_H_

#include <FL/Enumerations.H>

#include "platform/linux/message_box.h"
#include "platform/linux/window_system.h"

// The system font of the windows, the controls and the boxes.
const Fl_Font kSystemFont = FL_HELVETICA_BOLD;
const int kSystemFontSize = 12;

// Opens the X display named by DISPLAY once; false when there is none (then
// says so on standard error, once).
bool DesktopOpenDisplay();

// The whole number by which every window is drawn larger (DisplayScale of
// TARVIK_SCALE and the display's resources), once the display is open; 1
// before. The layer's coordinates stay those of scale 1.
int DesktopScale();

// The one window system and message backend of the desktop.
WindowSystem* DesktopWindowSystem();
MessageBackend* DesktopMessageBackend();

#endif  // TARVIK_PLATFORM_LINUX_DESKTOP_BACKEND_H_
