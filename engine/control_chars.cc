// Control characters replaced in a name, or escaped in a line.
#include "engine/control_chars.h"

#include "engine/utf8.h"

namespace {

void AppendEscape(unsigned char byte, std::string* out) {
  static const char kHex[] = "0123456789ABCDEF";
  if (byte == '\t') {
    *out += "\\t";
  } else if (byte == '\n') {
    *out += "\\n";
  } else if (byte == '\r') {
    *out += "\\r";
  } else {
    *out += "\\x";
    *out += kHex[byte >> 4];
    *out += kHex[byte & 0xF];
  }
}

}  // namespace

std::string replace_control_chars(std::string text, char replacement) {
  for (char& c : text)
    if (is_control_char(c)) c = replacement;
  return text;
}

std::string escape_control_chars(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t length;
    if (utf8_char(text, i, &length) < 0) length = 0;
    bool c1 = length == 2 && static_cast<unsigned char>(text[i]) == 0xC2 &&
              static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (length == 1 && !is_control_char(text[i])) {
      out += text[i];
    } else if (length > 1 && !c1) {
      out.append(text, i, length);
    } else {
      // The bytes of a C1 character each, so that every escape stands for
      // one byte of the name; an invalid byte alone, and what follows it
      // is read afresh.
      if (length == 0) length = 1;
      for (size_t k = 0; k < length; ++k)
        AppendEscape(static_cast<unsigned char>(text[i + k]), &out);
    }
    i += length;
  }
  return out;
}
