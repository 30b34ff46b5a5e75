// A drag and drop source for the end-to-end test: drops data on a window
// of another program by the XDND protocol, as a file manager does, since
// xdotool cannot drag between programs.
#ifndef TARVIK_TESTS_WINDOW_XDND_SOURCE_H_
#define TARVIK_TESTS_WINDOW_XDND_SOURCE_H_

#include <string>

// Drops `data`, offered as the type `type` ("text/uri-list", "UTF8_STRING")
// at (`x`, `y`) of the top-level window `target` on `display`, and waits
// (at most 10 s) until the target says it has finished. False, with
// `*error` saying why, when the target is not XDND-aware, refuses the drop
// or does not finish.
bool XdndDrop(const std::string& display, unsigned long target, int x, int y,
              const std::string& type, const std::string& data,
              std::string* error);

#endif  // TARVIK_TESTS_WINDOW_XDND_SOURCE_H_
