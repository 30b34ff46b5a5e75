// Telling a mail message or an mbox by its first bytes.
#include "mail/looks_like_mail.h"

#include <strings.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/line_shapes.h"

namespace {

// The fields that a message's header has and other header blocks (a saved
// MIME part, Tarvik's own encoded file) do not.
const char* const kMessageFields[] = {"From", "To",         "Subject",
                                      "Date", "Message-ID", "MIME-Version"};

bool IsMessageField(const char* name, size_t n) {
  for (const char* field : kMessageFields)
    if (std::strlen(field) == n && strncasecmp(name, field, n) == 0)
      return true;
  return false;
}

const size_t kHead = 64 * 1024;

}  // namespace

bool LooksLikeMail(const char* head, size_t n) {
  if (n >= 5 && std::memcmp(head, "From ", 5) == 0) return true;
  bool in_field = false;
  for (size_t at = 0; at < n;) {
    const char* line = head + at;
    const char* lf = static_cast<const char*>(std::memchr(line, '\n', n - at));
    size_t length = lf ? lf - line : n - at;
    at += lf ? length + 1 : length;
    if (length > 0 && line[length - 1] == '\r') --length;
    switch (line_shape(line, length)) {
      case kFieldLine:
        if (IsMessageField(line, field_name_length(line, length))) return true;
        in_field = true;
        break;
      case kFoldedLine:
        if (!in_field) return false;
        break;
      default:  // a blank line ends the header block; anything else is text
        return false;
    }
  }
  return false;
}

bool FileLooksLikeMail(Disk& disk, const char* path) {
  FileInfo info;
  if (!disk.Stat(path, true, &info) || info.type != FileInfo::kRegular)
    return false;
  std::unique_ptr<File> file(disk.Open(path, Disk::READ));
  if (!file) return false;
  std::vector<char> head(kHead);
  size_t n = 0;
  while (n < head.size()) {
    long got = file->Read(head.data() + n, head.size() - n);
    if (got <= 0) break;
    n += static_cast<size_t>(got);
  }
  file->Close();
  return LooksLikeMail(head.data(), n);
}
