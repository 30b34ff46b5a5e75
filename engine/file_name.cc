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

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the UTF-8 sequence that `lead` opens; 1 for any other byte.
size_t sequence_length(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::string cut_name(const std::string& name, size_t bytes) {
  if (name.size() <= bytes) return name;
  // Only a continuation byte at the cut can belong to a sequence that the
  // cut splits; its lead is at most 3 bytes before it.
  if (is_continuation(name[bytes])) {
    size_t lead = bytes;
    while (lead > 0 && bytes - lead < 3 && is_continuation(name[lead - 1]))
      --lead;
    if (lead > 0 && lead - 1 + sequence_length(name[lead - 1]) > bytes)
      return name.substr(0, lead - 1);
  }
  return name.substr(0, bytes);
}

std::string header_name(const char* fileName) {
  while (*fileName == ' ') ++fileName;
  PathName parts = split_path_name(fileName, false);
  // A control character would break the header line.
  return replace_control_chars(cut_name(parts.name, 8) + cut_name(parts.ext, 4),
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
