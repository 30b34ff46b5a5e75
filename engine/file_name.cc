// Splitting typed paths into name and extension.
#include "engine/file_name.h"

#include "engine/control_chars.h"

PathName split_path_name(const std::string& path, bool drive_is_letter) {
  size_t start = 0;
  if (path.size() >= 2 && path[1] == ':') {
    char d = path[0];
    bool letter = (d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z');
    if (letter || !drive_is_letter) start = 2;
  }
  size_t sep = path.find_last_of("\\/");
  if (sep != std::string::npos && sep + 1 > start) start = sep + 1;
  std::string last = path.substr(start);

  PathName parts;
  if (last == "." || last == "..") return parts;
  size_t dot = last.rfind('.');
  if (dot == std::string::npos) {
    parts.name = last;
  } else {
    parts.name = last.substr(0, dot);
    parts.ext = last.substr(dot);
  }
  return parts;
}

std::string header_name(const char* fileName) {
  while (*fileName == ' ') ++fileName;
  PathName parts = split_path_name(fileName, false);
  // A control character would break the header line.
  return replace_control_chars(parts.name.substr(0, 8) + parts.ext.substr(0, 4),
                               '_');
}

std::string whole_name(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return "file";
  size_t slash = path.rfind('/', end);
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string name = path.substr(start, end + 1 - start);
  return name == "." || name == ".." ? "file" : name;
}
