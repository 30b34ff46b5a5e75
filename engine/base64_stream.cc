// Base64 of any layout: runs of whole lines through decode_lines, the rest
// through the alphabet's table of symbol values.
#include "engine/base64_stream.h"

#include <algorithm>
#include <cstring>

#include "engine/alphabet.h"
#include "engine/symbols_simd.h"

namespace {

// The bytes that stand between symbols without damage: blanks and line ends,
// skipped without a word; any other byte that is no symbol is passed over.
bool is_blank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The longest line that decode_lines is handed, in symbols.
const size_t kMaxLine = 256;

}  // namespace

size_t Base64Stream::Decode(const unsigned char* in, size_t n,
                            unsigned char* out) {
  const unsigned char* p = in;
  const unsigned char* end = in + n;
  unsigned char* o = out;
  while (p < end) {
    if (pending_ == 0) {
      // A run of lines of one length, each whole groups and its line end.
      const unsigned char* lf = static_cast<const unsigned char*>(
          std::memchr(p, '\n', std::min<size_t>(end - p, kMaxLine + 2)));
      if (lf) {
        size_t stride = lf - p + 1;
        size_t symbols = stride > 1 && lf[-1] == '\r' ? stride - 2 : stride - 1;
        if (symbols > 0 && symbols % 4 == 0) {
          size_t lines =
              decode_lines(p, symbols, stride, (end - p) / stride, o);
          o += lines * (symbols / 4 * 3);
          p += lines * stride;
          if (lines > 0) continue;
        }
      }
    }
    // One line, or what is left, a symbol at a time, up to its line end.
    const unsigned char* stop =
        static_cast<const unsigned char*>(std::memchr(p, '\n', end - p));
    stop = stop ? stop + 1 : end;
    for (; p < stop; ++p) {
      int v = symbol_value(*p);
      if (v >= 0) {
        group_ = group_ << 6 | static_cast<uint32_t>(v);
        if (++pending_ == 4) {
          o[0] = static_cast<unsigned char>(group_ >> 16);
          o[1] = static_cast<unsigned char>(group_ >> 8);
          o[2] = static_cast<unsigned char>(group_);
          o += 3;
          pending_ = 0;
          group_ = 0;
        }
      } else if (v == kPadValue) {
        // Padding ends the group: 2 symbols make one byte, 3 make two.
        if (pending_ >= 2) {
          uint32_t g = group_ << (6 * (4 - pending_));
          *o++ = static_cast<unsigned char>(g >> 16);
          if (pending_ == 3) *o++ = static_cast<unsigned char>(g >> 8);
        } else if (pending_ == 1) {
          ++passed_over_;  // a lone symbol carries no byte
        }
        pending_ = 0;
        group_ = 0;
      } else if (!is_blank(*p)) {
        ++passed_over_;
      }
    }
  }
  return static_cast<size_t>(o - out);
}

size_t Base64Stream::Finish(unsigned char* out) {
  if (pending_ < 2) return 0;
  uint32_t g = group_ << (6 * (4 - pending_));
  out[0] = static_cast<unsigned char>(g >> 16);
  if (pending_ == 3) out[1] = static_cast<unsigned char>(g >> 8);
  return static_cast<size_t>(pending_ - 1);
}
