// The Base64 encoder: the header lines and the body, 60 symbols to a line.
#include <algorithm>
#include <cstring>

#include "engine/alphabet.h"
#include "engine/conversion.h"
#include "engine/file_name.h"
#include "engine/symbols_simd.h"

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "whole_line reads groups as little-endian words");

const int kLineSymbols = 60;
const size_t kLineBytes = 45;
const size_t kLineText = kLineSymbols + 2;  // with its CR LF, as "w" writes it

// Writes the c.index symbols in c.buf followed by a line end.
void end_line(Conversion& c) {
  c.buf[c.index] = '\n';
  c.fout->Write(c.buf, c.index + 1);
  c.index = 0;
}

void append(Conversion& c, char symbol) {
  c.buf[c.index++] = symbol;
  if (c.index == kLineSymbols) end_line(c);
}

void append_group(Conversion& c, const unsigned char* g) {
  append(c, kAlphabet[g[0] >> 2]);
  append(c, kAlphabet[((g[0] & 3) << 4) | (g[1] >> 4)]);
  append(c, kAlphabet[((g[1] & 15) << 2) | (g[2] >> 6)]);
  append(c, kAlphabet[g[2] & 63]);
}

// The two symbols of each 12-bit value, in the order they are written.
struct PairTable {
  char pair[4096][2];
  constexpr PairTable() : pair() {
    for (int i = 0; i < 4096; ++i) {
      pair[i][0] = kAlphabet[i >> 6];
      pair[i][1] = kAlphabet[i & 63];
    }
  }
};
constexpr PairTable kPairs;

// Encodes 45 bytes at `in` as one whole line of 60 symbols and its CR LF
// into `out`, two groups at a time from one 8-byte load as long as it stays
// within the line, then the groups left one by one.
void whole_line(const unsigned char* in, char* out) {
  size_t i = 0;
  for (; i + 8 <= kLineBytes; i += 6) {
    uint64_t w;
    std::memcpy(&w, in + i, 8);
    w = __builtin_bswap64(w) >> 16;  // the 6 bytes, first byte highest
    std::memcpy(out, kPairs.pair[(w >> 36) & 4095], 2);
    std::memcpy(out + 2, kPairs.pair[(w >> 24) & 4095], 2);
    std::memcpy(out + 4, kPairs.pair[(w >> 12) & 4095], 2);
    std::memcpy(out + 6, kPairs.pair[w & 4095], 2);
    out += 8;
  }
  for (; i < kLineBytes; i += 3) {
    uint32_t g = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    std::memcpy(out, kPairs.pair[g >> 12], 2);
    std::memcpy(out + 2, kPairs.pair[g & 4095], 2);
    out += 4;
  }
  out[0] = '\r';
  out[1] = '\n';
}

// Encodes as many whole lines from `*p` as there are before `end` and as fit
// into c.fout's buffer, straight into it. False once c.fout has failed.
bool whole_lines(Conversion& c, const unsigned char** p, const unsigned char* end) {
  char* out = reinterpret_cast<char*>(c.fout->Reserve(kLineText));
  if (!out) return false;
  size_t lines = std::min(static_cast<size_t>(end - *p) / kLineBytes,
                          c.fout->Room() / kLineText);
  if (encode_lines(*p, lines, out) == 0)
    for (size_t i = 0; i < lines; ++i)
      whole_line(*p + i * kLineBytes, out + i * kLineText);
  c.fout->Commit(lines * kLineText);
  *p += lines * kLineBytes;
  return true;
}

}  // namespace

void encode_pass(Conversion& c) {
  c.fout->Printf(
      "Content-Type: text/plain; charset=US-ASCII; name=%s\n"
      "Content-transfer-encoding: base64\n\n",
      header_name(c.fileName).c_str());

  // Whole lines go straight into the output's buffer; the bytes of a group
  // that a block of the input splits wait in `group`.
  unsigned char group[3];
  int grouped = 0;
  c.index = 0;
  c.shift = 0;
  for (;;) {
    size_t n;
    const unsigned char* p = c.fout->Error() ? nullptr : c.fin->Peek(&n);
    if (!p) break;
    c.fin->Skip(n);
    const unsigned char* end = p + n;
    while (grouped > 0 && grouped < 3 && p < end) group[grouped++] = *p++;
    if (grouped == 3) {
      append_group(c, group);
      grouped = 0;
    }
    while (end - p >= 3) {
      if (c.index == 0 && static_cast<size_t>(end - p) >= kLineBytes) {
        if (whole_lines(c, &p, end)) continue;
        p = end;  // the output failed: the rest is never written
        break;
      }
      append_group(c, p);
      p += 3;
    }
    while (p < end) group[grouped++] = *p++;
  }
  if (c.fin->Error()) return;

  // The last one or two bytes: their symbols, the zero bits that complete the
  // last symbol, and the padding.
  if (grouped == 1) {
    append(c, kAlphabet[group[0] >> 2]);
    append(c, kAlphabet[(group[0] & 3) << 4]);
    append(c, '=');
    append(c, '=');
  } else if (grouped == 2) {
    append(c, kAlphabet[group[0] >> 2]);
    append(c, kAlphabet[((group[0] & 3) << 4) | (group[1] >> 4)]);
    append(c, kAlphabet[(group[1] & 15) << 2]);
    append(c, '=');
  }
  if (c.index != 0) end_line(c);
  c.quit = 1;
}
