// The control characters in a name that goes into a line: each would break
// the line it is written in (a line end adds a line of its own, an escape
// moves a terminal's cursor), so every layer that writes a name from the
// outside into a header line replaces them here, and every line of
// tarvik-cli shows them, and any byte that is no UTF-8, as escapes.
#ifndef TARVIK_ENGINE_CONTROL_CHARS_H_
#define TARVIK_ENGINE_CONTROL_CHARS_H_

#include <string>

// True for a control character of ASCII: a byte below 0x20, or DEL (0x7F).
// Bytes above 0x7F (UTF-8) are none.
inline bool is_control_char(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

// `text` with each control character of ASCII replaced by `replacement`;
// every other byte as it was, so that the length stays.
std::string replace_control_chars(std::string text, char replacement);

// `text` as a line may show it to a person: each control character of C0
// (below 0x20) or DEL, each of C1 (U+0080..U+009F, two bytes in UTF-8), and
// each byte that is not part of a valid UTF-8 character (a stray or missing
// continuation byte, an overlong form, a surrogate, a value past U+10FFFF)
// becomes an escape of one byte: "\t", "\n", "\r" for those three, "\xHH"
// (two capital hex digits) for every other, so ESC is "\x1B" and U+0085
// "\xC2\x85". Every other byte stays, a backslash too: a text without such
// bytes comes back unchanged, and the result is valid UTF-8 without a
// control character. Never fails.
std::string escape_control_chars(const std::string& text);

#endif  // TARVIK_ENGINE_CONTROL_CHARS_H_
