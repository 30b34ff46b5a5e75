// Drawing a window of FLTK's own (the File Open dialog, the help viewer) at
// the display's scale, as the desktop draws the program's windows: every
// widget's place and size, its label and its text, N times as large.
#ifndef TARVIK_PLATFORM_LINUX_DESKTOP_SCALE_H_
#define TARVIK_PLATFORM_LINUX_DESKTOP_SCALE_H_

class Fl_Window;

// Makes `window` and every widget in it `scale` times as large: places,
// sizes, labels, texts (but a help view's, which its dialog lays out), a
// file browser's icons, and the smallest size the window may be given. Call it
// once per window, before it is shown or after; nothing is done for a scale of
// 1 or less.
void ScaleWindow(Fl_Window* window, int scale);

#endif  // TARVIK_PLATFORM_LINUX_DESKTOP_SCALE_H_
