// Valid UTF-8, safe names, fallback names and numbered alternatives.
#include "mail/names.h"

#include "engine/utf8.h"
#include "mail/mime_extensions.h"

namespace {

const char kReplacement[] = "\xef\xbf\xbd";  // U+FFFD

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
    if (utf8_char(bytes, at, &len) < 0)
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
    if (!is_control(utf8_char(text, at, &len))) name.append(text, at, len);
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

std::string fallback_name(int n, const std::string& mime_type,
                          MimeExtensions& extensions) {
  return "part-" + std::to_string(n) + extensions.For(mime_type);
}

std::string fallback_name(int n, const std::string& mime_type) {
  MimeExtensions extensions;
  return fallback_name(n, mime_type, extensions);
}

std::string numbered_name(const std::string& name, int k) {
  std::string ext = extension_of(name);
  std::string stem = name.substr(0, name.size() - ext.size());
  std::string suffix = " (" + std::to_string(k) + ")";
  return join(cut(stem, kMaxNameBytes - ext.size() - suffix.size()) + suffix,
              ext);
}
