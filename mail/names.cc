// Valid UTF-8, safe names, fallback names and numbered alternatives.
#include "mail/names.h"

#include <strings.h>

namespace {

const char kReplacement[] = "\xef\xbf\xbd";  // U+FFFD

// The code point of the UTF-8 character at `s[at]`, its length in `*len`;
// or -1 when none starts there, `*len` then the maximal piece that is none
// (at least 1).
long next_char(const std::string& s, size_t at, size_t* len) {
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

// True for a control character: C0 (NUL included), DEL and C1. Each would
// break a line that shows the name, and C1's CSI (U+009B) is an escape on
// some terminals.
bool is_control(long code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// The extension of `name`: from its last "." on, when that is not the
// first character and leaves a short extension; else "".
std::string extension_of(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name.size() - dot > 32) return "";
  return name.substr(dot);
}

// `s` cut to at most `max` bytes, never inside a UTF-8 character.
std::string cut(const std::string& s, size_t max) {
  if (s.size() <= max) return s;
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

// `stem` and `ext` within kMaxNameBytes, the stem cut first.
std::string join(const std::string& stem, const std::string& ext) {
  return cut(stem, kMaxNameBytes - ext.size()) + ext;
}

}  // namespace

std::string valid_utf8(const std::string& bytes) {
  std::string out;
  size_t len;
  for (size_t at = 0; at < bytes.size(); at += len)
    if (next_char(bytes, at, &len) < 0)
      out += kReplacement;
    else
      out.append(bytes, at, len);
  return out;
}

std::string safe_name(const std::string& raw) {
  const std::string text = valid_utf8(raw);
  size_t sep = text.find_last_of("/\\");
  std::string name;
  size_t len;
  for (size_t at = sep == std::string::npos ? 0 : sep + 1; at < text.size();
       at += len)
    if (!is_control(next_char(text, at, &len))) name.append(text, at, len);
  // Blanks around a name are no part of it.
  size_t first = name.find_first_not_of(' ');
  name = first == std::string::npos
             ? ""
             : name.substr(first, name.find_last_not_of(' ') + 1 - first);
  if (name.empty() || name == "." || name == "..") return "";
  if (name[0] == '.') name[0] = '_';
  std::string ext = extension_of(name);
  return join(name.substr(0, name.size() - ext.size()), ext);
}

std::string fallback_name(int n, const std::string& mime_type) {
  static const struct {
    const char* type;
    const char* ext;
  } kTypes[] = {
      {"image/png", ".png"},       {"image/jpeg", ".jpg"},
      {"image/gif", ".gif"},       {"application/pdf", ".pdf"},
      {"application/zip", ".zip"}, {"text/plain", ".txt"},
      {"text/html", ".html"},      {"message/rfc822", ".eml"},
  };
  const char* ext = ".bin";
  for (const auto& t : kTypes)
    if (strcasecmp(mime_type.c_str(), t.type) == 0) ext = t.ext;
  return "part-" + std::to_string(n) + ext;
}

std::string numbered_name(const std::string& name, int k) {
  std::string ext = extension_of(name);
  std::string stem = name.substr(0, name.size() - ext.size());
  std::string suffix = " (" + std::to_string(k) + ")";
  return join(cut(stem, kMaxNameBytes - ext.size() - suffix.size()) + suffix,
              ext);
}
