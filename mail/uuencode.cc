// Decoding uuencoded lines and finding a block's begin line.
#include "mail/uuencode.h"

bool uudecode_line(const std::string& line, std::string* out) {
  size_t end = line.find_last_not_of("\r\n");
  if (end == std::string::npos) return false;
  int n = (line[0] - 0x20) & 0x3F;
  size_t at = 1;
  for (int done = 0; done < n; at += 4) {
    unsigned char c[4];
    for (int k = 0; k < 4; ++k) {
      unsigned char ch =
          at + k <= end ? static_cast<unsigned char>(line[at + k]) : ' ';
      if (ch < 0x20 || ch > 0x60) return false;
      c[k] = static_cast<unsigned char>((ch - 0x20) & 0x3F);
    }
    unsigned char b[3] = {static_cast<unsigned char>(c[0] << 2 | c[1] >> 4),
                          static_cast<unsigned char>(c[1] << 4 | c[2] >> 2),
                          static_cast<unsigned char>(c[2] << 6 | c[3])};
    for (int k = 0; k < 3 && done < n; ++k, ++done)
      *out += static_cast<char>(b[k]);
  }
  return true;
}

bool uu_begin(const std::string& line, std::string* name) {
  if (line.compare(0, 6, "begin ") != 0) return false;
  size_t mode_end = line.find(' ', 6);
  if (mode_end == std::string::npos || mode_end == 6 || mode_end > 10)
    return false;
  for (size_t i = 6; i < mode_end; ++i)
    if (line[i] < '0' || line[i] > '7') return false;
  size_t end = line.find_last_not_of("\r\n");
  *name = end > mode_end ? line.substr(mode_end + 1, end - mode_end) : "";
  return true;
}
