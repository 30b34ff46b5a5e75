// The control characters of ASCII in a name that goes into a line: each would
// break the line it is written in (a line end adds a line of its own, an
// escape moves a terminal's cursor), so every layer that writes a name from
// the outside into a header line or onto a terminal replaces them here.
#ifndef TARVIK_ENGINE_CONTROL_CHARS_H_
#define TARVIK_ENGINE_CONTROL_CHARS_H_

#include <string>

// True for a control character: a byte below 0x20, or DEL (0x7F). Bytes
// above 0x7F (UTF-8) are none.
inline bool is_control_char(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

// `text` with each control character replaced by `replacement`; every other
// byte as it was, so that the length stays.
std::string replace_control_chars(std::string text, char replacement);

#endif  // TARVIK_ENGINE_CONTROL_CHARS_H_
