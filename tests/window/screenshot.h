// Reading a window's pixels, the pointer's cursor and what a window tells
// the window manager from an X server, asking a window to close as a window
// manager does, and writing and reading pixels as PNG files, for the
// end-to-end test.
#ifndef TARVIK_TESTS_WINDOW_SCREENSHOT_H_
#define TARVIK_TESTS_WINDOW_SCREENSHOT_H_

#include <cstdint>
#include <string>
#include <vector>

struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row from the top
  uint32_t At(int x, int y) const { return rgb[y * width + x]; }
};

// The pixels of window `window` (an X window id) on `display` (":N").
// False when the display or the window cannot be read.
bool CaptureWindow(const std::string& display, unsigned long window,
                   Screenshot* out);

// The pointer's cursor as `display` shows it now: its width, then its
// pixels; empty when it cannot be read.
std::vector<unsigned long> CursorImage(const std::string& display);

// What the window `window` on `display` tells the window manager: the
// names of the atoms of its _NET_WM_WINDOW_TYPE, and the smallest and
// largest sizes of its WM_NORMAL_HINTS (0 where it gives none).
struct WindowManagerHints {
  std::vector<std::string> types;
  int min_width = 0, min_height = 0, max_width = 0, max_height = 0;
};
// False when the display or the window cannot be read.
bool ReadWindowManagerHints(const std::string& display, unsigned long window,
                            WindowManagerHints* out);

// Makes `resources` the X resources of `display` (RESOURCE_MANAGER on its
// root window, which programs read as they start; "" removes them). False
// when the display cannot be opened.
bool SetXResources(const std::string& display, const std::string& resources);

// Sends `window` the window manager's WM_DELETE_WINDOW, as its Close does.
// False when the display cannot be opened.
bool AskToClose(const std::string& display, unsigned long window);

// Writes `shot` as an 8-bit RGB PNG (stored, uncompressed deflate blocks).
bool WritePng(const Screenshot& shot, const std::string& path);

// Reads the 8-bit RGB or RGBA PNG file `path` (not interlaced; alpha
// dropped) into `shot`. False when it cannot be read or is of another kind.
bool ReadPng(const std::string& path, Screenshot* shot);

#endif  // TARVIK_TESTS_WINDOW_SCREENSHOT_H_
