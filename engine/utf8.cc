// Decoding one UTF-8 character, by Unicode's table of well-formed
// sequences.
#include "engine/utf8.h"

long utf8_char(const std::string& s, size_t at, size_t* len) {
  unsigned char lead = static_cast<unsigned char>(s[at]);
  *len = 1;
  if (lead < 0x80) return lead;
  // The bytes that follow the lead, and the range of the first of them,
  // narrowed so that no overlong form, surrogate or code point above
  // U+10FFFF passes.
  int more = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  long code = lead & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    if (at + *len >= s.size()) return -1;
    unsigned char c = static_cast<unsigned char>(s[at + *len]);
    if (c < low || c > high) return -1;
    code = (code << 6) | (c & 0x3F);
    ++*len;
    low = 0x80;
    high = 0xBF;
  }
  return code;
}
