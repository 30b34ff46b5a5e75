// DroppedFilePath and DropOnWindow.
#include "platform/linux/drop.h"

#include <strings.h>
#include <unistd.h>

#include <string>

#include "platform/linux/window_system.h"
#include "platform/system.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `s` with each "%XX" made the byte it stands for; false for a "%" that
// does not start two hex digits, or for a NUL byte.
bool PercentDecode(const std::string& s, std::string* out) {
  out->clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      *out += s[i];
      continue;
    }
    int hi = i + 2 < s.size() ? HexValue(s[i + 1]) : -1;
    int lo = i + 2 < s.size() ? HexValue(s[i + 2]) : -1;
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
    *out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// The local path that the URI `uri` names: a file URI without a host, or
// with this machine's ("localhost", or its own name); "" for any other.
std::string LocalPath(const std::string& uri) {
  const std::string scheme = "file://";
  if (uri.size() < scheme.size() ||
      strncasecmp(uri.c_str(), scheme.c_str(), scheme.size()) != 0)
    return "";
  std::string rest = uri.substr(scheme.size());
  size_t slash = rest.find('/');
  if (slash == std::string::npos) return "";
  std::string host = rest.substr(0, slash);
  char self[256] = "";
  gethostname(self, sizeof self - 1);
  if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0 &&
      strcasecmp(host.c_str(), self) != 0)
    return "";
  std::string path;
  if (!PercentDecode(rest.substr(slash), &path)) return "";
  return path;
}

}  // namespace

std::string DroppedFilePath(const std::string& data) {
  // A URI list has one URI a line (CR LF, though LF is met too), and lines
  // starting with "#" are comments; the first local file counts.
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    std::string path = LocalPath(line);
    if (!path.empty()) return path;
  }
  return "";
}

BOOL DropOnWindow(HWND window, const std::string& data) {
  if (!IsWindow(window)) return FALSE;
  HWND main = window->parent ? window->parent : window;
  HWND field = GetWindow(main, GW_CHILD);
  while (field && field->kind != WindowKind::kEdit)
    field = GetWindow(field, GW_HWNDNEXT);
  if (!field) return FALSE;
  std::string path = DroppedFilePath(data), text;
  if (!path.empty()) {
    if (!PathForField(path, &text)) return FALSE;
  } else {
    // One line as it came, without the line end that sources add; more
    // lines (a list of files elsewhere) could name no file here.
    text = data;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.find_first_of("\r\n") != std::string::npos) return FALSE;
  }
  if (field->text_limit >= 0 &&
      text.size() > static_cast<size_t>(field->text_limit))
    return FALSE;
  return SetWindowText(field, text.c_str());
}
