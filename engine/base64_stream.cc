// Base64 of any layout: runs of whole lines through decode_lines, the rest
// through the symbol table.
#include "engine/base64_stream.h"

#include <algorithm>
#include <cstring>

#include "engine/alphabet.h"
#include "engine/symbols_simd.h"

namespace {

// Values of the symbols; kBlank for what is skipped without a word, kPad for
// "=", kOther for any other byte.
const signed char kBlank = -1, kPad = -2, kOther = -3;
struct Values {
  signed char v[256];
  constexpr Values() : v() {
    for (int i = 0; i < 256; ++i) v[i] = kOther;
    for (int i = 0; i < 64; ++i)
      v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    v[static_cast<unsigned char>('=')] = kPad;
    for (char c : {' ', '\t', '\r', '\n', '\f', '\v'})
      v[static_cast<unsigned char>(c)] = kBlank;
  }
};
constexpr Values kValues;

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
      signed char v = kValues.v[*p];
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
      } else if (v == kPad) {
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
      } else if (v == kOther) {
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
