// The Base64 encoder: the classic header lines and the body, 60 symbols to
// a line; and the body in lines of any width, after a header of the caller's
// when there is one.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/alphabet.h"
#include "engine/conversion.h"
#include "engine/file_name.h"
#include "engine/symbols_simd.h"

namespace {

// Writes the c.index symbols in c.buf followed by a line end.
void end_line(Conversion& c) {
  c.buf[c.index] = '\n';
  c.fout->Write(c.buf, c.index + 1);
  c.index = 0;
}

void append(Conversion& c, char symbol) {
  c.buf[c.index++] = symbol;
  if (c.index == static_cast<int>(kLineSymbols)) end_line(c);
}

// The four symbols of the three bytes at `g`.
void encode_group(const unsigned char* g, char* out) {
  out[0] = kAlphabet[g[0] >> 2];
  out[1] = kAlphabet[((g[0] & 3) << 4) | (g[1] >> 4)];
  out[2] = kAlphabet[((g[1] & 15) << 2) | (g[2] >> 6)];
  out[3] = kAlphabet[g[2] & 63];
}

// The symbols of the last `n` (0 to 2) bytes of an input at `g`: theirs, the
// zero bits that complete the last symbol, and the padding. Returns their
// number, 0 or 4.
size_t encode_tail(const unsigned char* g, size_t n, char* out) {
  if (n == 0) return 0;
  unsigned b1 = n > 1 ? g[1] : 0;
  out[0] = kAlphabet[g[0] >> 2];
  out[1] = kAlphabet[((g[0] & 3) << 4) | (b1 >> 4)];
  out[2] = n > 1 ? kAlphabet[(b1 & 15) << 2] : '=';
  out[3] = '=';
  return 4;
}

void append_group(Conversion& c, const unsigned char* g) {
  char symbols[4];
  encode_group(g, symbols);
  for (char s : symbols) append(c, s);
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

  char tail[4];
  size_t made = encode_tail(group, grouped, tail);
  for (size_t i = 0; i < made; ++i) append(c, tail[i]);
  if (c.index != 0) end_line(c);
}

namespace {

// Symbols into lines of a width: each run of symbols handed to Put is
// copied into the output's buffer with the line ends inserted.
class Wrapper {
 public:
  Wrapper(Stream* out, size_t width, bool crlf)
      : out_(out),
        width_(width),
        eol_(crlf ? "\r\n" : "\n"),
        eol_length_(crlf ? 2 : 1) {}

  // False once the output has failed.
  bool Put(const char* s, size_t n) {
    size_t room = n + (width_ ? (n / width_ + 1) * eol_length_ : 0);
    char* o = reinterpret_cast<char*>(out_->Reserve(room));
    if (!o) return false;
    char* start = o;
    if (width_ == 0) {
      std::memcpy(o, s, n);
      o += n;
    }
    while (width_ != 0 && n > 0) {
      size_t take = std::min(n, width_ - column_);
      std::memcpy(o, s, take);
      o += take;
      s += take;
      n -= take;
      column_ += take;
      if (column_ == width_) {
        std::memcpy(o, eol_, eol_length_);
        o += eol_length_;
        column_ = 0;
      }
    }
    out_->Commit(o - start);
    return true;
  }
  // Ends the last line, unless it is empty or the only one of width 0.
  void End() {
    if (column_ > 0) out_->Write(eol_, eol_length_);
  }

 private:
  Stream* out_;
  size_t width_;
  const char* eol_;
  size_t eol_length_;
  size_t column_ = 0;  // symbols on the line so far
};

}  // namespace

void encode_wrapped_pass(Conversion& c) {
  // Lines of 45 bytes go through encode_lines, 60 symbols and a CR LF
  // each, a batch at a time; their symbols are then wrapped to the width.
  const size_t kBatch = 512;
  std::vector<char> lines(kBatch * kLineText);
  Wrapper wrap(c.fout, static_cast<size_t>(std::max(0, c.options.width)),
               c.options.crlf);
  unsigned char carry[kLineBytes];  // a line's bytes that a block splits
  size_t carried = 0;
  if (const EncodingHeader* header = c.options.header) {
    size_t n = 0;
    const unsigned char* head = c.fin->Peek(&n);
    if (!head) n = 0;
    std::string name =
        whole_name(c.options.name.empty() ? c.fileName : c.options.name);
    std::string text = header->Text(name, head, n);
    c.fout->Write(text.data(), text.size());
  }
  auto put_lines = [&](const unsigned char* p, size_t n) {
    encode_lines(p, n, lines.data());
    for (size_t i = 0; i < n; ++i)
      if (!wrap.Put(lines.data() + i * kLineText, kLineSymbols)) return false;
    return true;
  };
  for (;;) {
    size_t n;
    const unsigned char* p = c.fout->Error() ? nullptr : c.fin->Peek(&n);
    if (!p) break;
    c.fin->Skip(n);
    const unsigned char* end = p + n;
    if (carried > 0) {
      size_t take = std::min(kLineBytes - carried, n);
      std::memcpy(carry + carried, p, take);
      carried += take;
      p += take;
      if (carried < kLineBytes) continue;
      carried = 0;
      if (!put_lines(carry, 1)) break;
    }
    bool ok = true;
    while (ok && static_cast<size_t>(end - p) >= kLineBytes) {
      size_t k = std::min(static_cast<size_t>(end - p) / kLineBytes, kBatch);
      ok = put_lines(p, k);
      p += k * kLineBytes;
    }
    if (!ok) break;
    carried = end - p;
    std::memcpy(carry, p, carried);
  }
  if (c.fin->Error() || c.fout->Error()) return;
  // The last bytes, fewer than a line: whole groups, then the rest.
  char symbols[kLineSymbols + 4];
  size_t made = 0, i = 0;
  for (; i + 3 <= carried; i += 3, made += 4)
    encode_group(carry + i, symbols + made);
  made += encode_tail(carry + i, carried - i, symbols + made);
  if (wrap.Put(symbols, made)) wrap.End();
}
