// Decoding uuencoded lines, judging a block's damage, and finding a
// block's begin line.
#include "mail/uuencode.h"

namespace {

// A character of uuencoded data: " " to "`".
bool in_range(unsigned char ch) { return ch >= 0x20 && ch <= 0x60; }

// A line decoded, and what it shows of how its encoder writes zero.
struct Decoded {
  UuLine how = UuLine::kWhole;
  bool backtick = false;  // a "`" among its length and data characters
  bool space = false;     // a " " there
};

Decoded decode(const std::string& line, std::string* out) {
  Decoded d;
  size_t last = line.find_last_not_of("\r\n");
  if (last == std::string::npos) return d;
  const size_t size = last + 1;
  bool damaged = false, cut = false;
  // A data character's 6 bits; a missing or foreign one counts as zero.
  auto sextet = [&](size_t i) -> unsigned char {
    if (i >= size) {
      cut = true;
      return 0;
    }
    unsigned char ch = static_cast<unsigned char>(line[i]);
    if (!in_range(ch)) {
      damaged = true;
      return 0;
    }
    d.backtick |= ch == '`';
    d.space |= ch == ' ';
    return static_cast<unsigned char>((ch - 0x20) & 0x3F);
  };
  // No uuencoded data at all: how many bytes it holds is unknown.
  if (!in_range(static_cast<unsigned char>(line[0]))) {
    d.how = UuLine::kDamaged;
    return d;
  }
  const int n = sextet(0);
  const size_t need = 1 + static_cast<size_t>(n + 2) / 3 * 4;
  int done = 0;
  for (size_t at = 1; at < need; at += 4) {
    unsigned char c[4];
    for (int k = 0; k < 4; ++k) c[k] = sextet(at + k);
    unsigned char b[3] = {static_cast<unsigned char>(c[0] << 2 | c[1] >> 4),
                          static_cast<unsigned char>(c[1] << 4 | c[2] >> 2),
                          static_cast<unsigned char>(c[2] << 6 | c[3])};
    for (int k = 0; k < 3 && done < n; ++k, ++done)
      *out += static_cast<char>(b[k]);
  }
  // Up to 3 characters after the data are a check character or padding;
  // a whole group more, unless all padding, is data that the length
  // character left out.
  if (size > need) {
    bool padding = true;
    for (size_t i = need; i < size; ++i) {
      unsigned char ch = static_cast<unsigned char>(line[i]);
      damaged |= !in_range(ch);
      padding &= ch == ' ' || ch == '`';
    }
    damaged |= size - need >= 4 && !padding;
  }
  d.how = damaged ? UuLine::kDamaged : cut ? UuLine::kShort : UuLine::kWhole;
  return d;
}

}  // namespace

UuLine uudecode_line(const std::string& line, std::string* out) {
  return decode(line, out).how;
}

void UuBlock::Decode(const std::string& line, std::string* out) {
  Decoded d = decode(line, out);
  damaged_ |= d.how == UuLine::kDamaged;
  short_ |= d.how == UuLine::kShort;
  zero_as_backtick_ |= d.backtick;
  zero_as_space_ |= d.space;
}

bool UuBlock::damaged() const {
  return damaged_ || (short_ && zero_as_backtick_ && !zero_as_space_);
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
