// The Base64 encoder: the header lines and the body, 60 symbols to a line.
#include <algorithm>
#include <cstring>

#include "engine/alphabet.h"
#include "engine/conversion.h"
#include "engine/file_name.h"
#include "engine/symbols_simd.h"

namespace {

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

// Encodes as many whole lines from `*p` as there are before `end` and as fit
// into c.fout's buffer, straight into it. False once c.fout has failed.
bool whole_lines(Conversion& c, const unsigned char** p,
                 const unsigned char* end) {
  char* out = reinterpret_cast<char*>(c.fout->Reserve(kLineText));
  if (!out) return false;
  size_t lines = std::min(static_cast<size_t>(end - *p) / kLineBytes,
                          c.fout->Room() / kLineText);
  encode_lines(*p, lines, out);
  c.fout->Commit(lines * kLineText);
  *p += lines * kLineBytes;
  return true;
}

}  // namespace

void encode_pass(Conversion& c) {
  c.fout->Printf(
      "Content-Type: text/plain; charset=US-ASCII; name=%s\n"
      "Content-transfer-encoding: base64\n\n",
      header_name(c.options.name.empty() ? c.fileName : c.options.name.c_str())
          .c_str());

  // Whole lines go straight into the output's buffer; the bytes of a group
  // that a block of the input splits wait in `group`.
  unsigned char group[3];
  int grouped = 0;
  c.index = 0;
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
}
