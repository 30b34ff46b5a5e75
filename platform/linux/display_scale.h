// The whole number by which the desktop draws the windows larger on a
// display of many dots per inch, so that they keep their size on screen.
#ifndef TARVIK_PLATFORM_LINUX_DISPLAY_SCALE_H_
#define TARVIK_PLATFORM_LINUX_DISPLAY_SCALE_H_

// The largest scale taken.
const int kMaxDisplayScale = 8;

// The scale for the value of TARVIK_SCALE `scale_variable` (nullptr when it
// is not set) and the X resources `x_resources` (the RESOURCE_MANAGER
// string, nullptr when there are none): TARVIK_SCALE when it is a whole
// number from 1 to kMaxDisplayScale; else Xft.dpi / 96 rounded, when
// Xft.dpi is 144 or more; else 1.
int DisplayScale(const char* scale_variable, const char* x_resources);

#endif  // TARVIK_PLATFORM_LINUX_DISPLAY_SCALE_H_
