// UTF-8 as names and lines need it: one character at a time, every byte
// that starts none told apart.
#ifndef TARVIK_ENGINE_UTF8_H_
#define TARVIK_ENGINE_UTF8_H_

#include <cstddef>
#include <string>

// The code point of the UTF-8 character at `s[at]`, its length in `*len`;
// or -1 when none starts there, `*len` then the maximal piece that is none
// (at least 1).
// REQUIRES: at < s.size().
long utf8_char(const std::string& s, size_t at, size_t* len);

#endif  // TARVIK_ENGINE_UTF8_H_
