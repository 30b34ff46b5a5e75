// The MIME section decoder: one pass over the header lines and the Base64
// data of one section.
#include <algorithm>
#include <cstring>

#include "engine/alphabet.h"
#include "engine/conversion.h"
#include "engine/messages.h"
#include "engine/symbols_simd.h"
#include "engine/tokenizer.h"

namespace {

// The C locale's white space, as "%s" of sscanf skips and stops at it.
bool is_space(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// Turns the symbols of c.buf into bytes on c.fout, up to the first LF or NUL,
// or up to an "=" or a stray byte, which ends the pass. `length` is at most
// the position of the NUL that ends c.buf. Returns false when a stray byte
// or a NUL inside the line ended it: the rest of the line is no data.
bool decode_line(Conversion& c, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(c.buf);
  const unsigned char* end = p + length;
  unsigned char out[sizeof c.buf];
  size_t n = 0;
  for (;;) {
    if (c.shift == 0) {
      // Whole groups of four symbols, as long as they last. With no bits
      // waiting before and after a group, the accumulator's earlier bits
      // never reach the output again: it need only hold the last group.
      uint32_t g = 0;
      const unsigned char* from = p;
      while (end - p >= 4) {
        uint32_t next = kGroups.Group(p);
        if (next & kNotWholeGroup) break;
        g = next;
        out[n] = static_cast<unsigned char>(g >> 16);
        out[n + 1] = static_cast<unsigned char>(g >> 8);
        out[n + 2] = static_cast<unsigned char>(g);
        n += 3;
        p += 4;
      }
      if (p != from) c.accum = g;
    }
    unsigned char ch = *p;
    if (p == end || ch == '\n' || ch == '\0') break;
    int value = symbol_value(ch);
    if (value < 0) {
      c.quit = 1;
      if (n > 0) c.fout->Write(out, n);
      return value == kPadValue;
    }
    c.accum = (c.accum << 6) | static_cast<uint32_t>(value);
    c.shift += 6;
    if (c.shift >= 8) {
      c.shift -= 8;
      out[n++] = static_cast<unsigned char>(c.accum >> c.shift);
    }
    ++p;
  }
  if (n > 0) c.fout->Write(out, n);
  return p == end || *p == '\n';
}

// Decodes, straight from the input's buffer, the data lines that follow as
// long as each lies whole in the buffer, holds nothing but whole groups of
// symbols before its line end (LF or CR LF: the buffer may still hold the
// CRs that the input's mode "r" drops) and does not end the section. Any
// other line is left to be read and decoded as usual.
void decode_whole_lines(Conversion& c) {
  if (c.shift != 0 || c.piece_open) return;
  // The longest line that one read of c.buf takes whole: 78 symbols and its
  // LF, with a CR before that.
  const size_t kMaxSymbols = sizeof c.buf - 2;
  size_t n;
  const unsigned char* start = c.fin->Unread(&n);
  const unsigned char* p = start;
  const unsigned char* end = start + n;
  while (p < end) {
    // The next line's length, then a run of lines of that length.
    const unsigned char* lf = static_cast<const unsigned char*>(
        std::memchr(p, '\n', std::min<size_t>(end - p, kMaxSymbols + 2)));
    if (!lf) break;
    size_t stride = lf - p + 1;
    size_t symbols = stride > 1 && lf[-1] == '\r' ? stride - 2 : stride - 1;
    // An empty line ends the section; a line of symbols cannot begin with a
    // byte that does.
    if (symbols == 0 || symbols % 4 != 0 || symbols > kMaxSymbols) break;
    size_t bytes = symbols / 4 * 3;
    unsigned char* out = c.fout->Reserve(bytes + kDecodeSlack);
    if (!out) break;
    size_t lines =
        std::min((end - p) / stride, (c.fout->Room() - kDecodeSlack) / bytes);
    size_t done = decode_lines(p, symbols, stride, lines, out);
    // Nothing committed of a line that stopped it: that goes the usual way.
    if (done == 0) break;
    c.fout->Commit(done * bytes);
    const unsigned char* last = out + done * bytes;
    c.accum = (last[-3] << 16) | (last[-2] << 8) | last[-1];
    p += done * stride;
  }
  if (p != start) c.text.SawDataLines();
  c.fin->Skip(p - start);
}

// Classifies c.buf: a data line holds nothing but symbols and "=" before its
// LF or NUL, and at least one of them.
bool is_data_line(const char* buf) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(buf);
  for (; *p != '\n' && *p != '\0'; ++p)
    if (!is_base64_data(*p)) return false;
  return p != reinterpret_cast<const unsigned char*>(buf);
}

// Takes the file name of a "name" parameter: the word at c.token.text, cut
// at its first punctuation character, without any directory part.
int take_name(Conversion& c) {
  const char* from = c.token.text;
  while (is_space(*from)) ++from;
  size_t len = 0;
  while (from[len] != '\0' && !is_space(from[len])) ++len;
  if (len > 0) c.dumname.assign(from, len);
  fixname(&c.dumname[0]);
  c.dumname.resize(std::strlen(c.dumname.c_str()));
  size_t slash = c.dumname.rfind('/');
  if (slash != std::string::npos) c.dumname.erase(0, slash + 1);
  c.dumname = c.OutputPath(c.dumname);

  if (!c.IsInput(c.dumname.c_str())) {
    c.replace_flag = 0;
  } else if (c.perm_replace_flag) {
    return c.Fail(kMsgMoreThanOneOutput, false);
  }
  return 0;
}

// A header line: watches for the output's name and the transfer encoding.
int header_line(Conversion& c) {
  c.token.type = NONE;
  acquire_token(c.buf, TAG, &c.token);
  if (compare_token(&c.token, "Content-Type")) {
    do {
      acquire_token(c.buf, NAME, &c.token);
      if (compare_token(&c.token, "name")) {
        acquire_token(c.buf, CONTENT, &c.token);
        if ((c.replace_flag || !c.firsttime) && take_name(c)) return 1;
      }
    } while (c.token.type != NONE);
  } else if (compare_token(&c.token, "Content-transfer-encoding")) {
    c.skipflag = 1;
    do {
      acquire_token(c.buf, NAME, &c.token);
      if (compare_token(&c.token, "base64")) c.skipflag = 0;
    } while (c.token.type != NONE);
    c.base64_declared = !c.skipflag;
  }
  return 0;
}

// The first data line of the pass: opens the output.
int open_output(Conversion& c) {
  if (c.skipflag) {
    c.Note(kMsgNotBase64, true);
    return 0;
  }
  if (c.dumname.empty() && c.replace_flag) return c.Fail(kMsgNoFilename, false);
  if (c.IsInput(c.dumname.c_str())) c.replace_flag = 1;
  // The name became another name of the input since its header line was
  // read: a second output for the input, one too many.
  if (c.replace_flag && c.scratch_written)
    return c.Fail(kMsgMoreThanOneOutput, false);
  c.wrote = 1;
  if (c.replace_flag) {
    // The bytes that are to replace the input: a temporary of this call's
    // own, so that no other run and no file left from before can mix with
    // it. It replaces `dumname`, which is the input or another of its names.
    c.disk.Stat(c.dumname.c_str(), false, &c.target_entry);
    Status opened = c.scratch.OpenReplacing(c.input, Stream::WRITE_BINARY);
    if (!opened.ok()) return c.Fail(kMsgNoOutput, false, opened);
    c.fout = c.scratch.stream();
    c.scratch_written = 1;
    c.replace_target = c.dumname;
  } else {
    Status opened = c.named.OpenFor(c.dumname, Stream::WRITE_BINARY);
    if (!opened.ok()) return c.Fail(kMsgNoOutput, false, opened);
    c.fout = c.named.stream();
  }
  return 0;
}

}  // namespace

int decode_pass(Conversion& c) {
  size_t length = std::strlen(c.buf);  // of the line in c.buf
  while (!c.fin->Eof() && !c.quit) {
    if (c.decode_state == DATA && c.fout) decode_whole_lines(c);
    int piece_was_open = c.piece_open;
    if (c.fin->Gets(c.buf, sizeof c.buf, &length))
      c.piece_open = length == sizeof c.buf - 1 && c.buf[length - 1] != '\n';
    if (c.fin->Error()) return 0;
    // What becomes of a line that was read (not one that the read at the
    // end of the input left in c.buf) is told to the watch for text.
    const bool read = !c.fin->Eof();

    if (c.fin->Eof()) {
      // The read met the end of the input and delivered nothing.
      if (!c.dumname.empty() && c.shift != 0) {
        c.Warn(kMsgUnexpectedEof, false);
        c.quit = 1;
        c.decode_state = DATA;
        continue;
      }
      if (!c.cycle_flag) {
        c.quit = 1;
        c.decode_state = DATA;
        continue;
      }
    } else {
      c.cycle_flag = 1;
      signed char first = static_cast<signed char>(c.buf[0]);
      if (c.decode_state == DATA && (first == '\n' || first < '+')) {
        c.text.Saw(c.buf, length, piece_was_open, false);
        // The LF that completes a line read in pieces is that line's end.
        if (first == '\n' && piece_was_open) continue;
        c.quit = 1;
        if (c.shift != 0) c.Warn(kMsgUnexpectedEndOfSection, true);
        continue;
      }
    }

    if (c.decode_state != DATA) {
      if (is_data_line(c.buf)) {
        c.decode_state = DATA;
        if (c.skipflag) {
          if (read) c.text.Saw(c.buf, length, piece_was_open, false);
          continue;
        }
      } else {
        if (read) c.text.Saw(c.buf, length, piece_was_open, false);
        c.decode_state = HEADER_LINES;
        if (header_line(c)) return 1;
        continue;
      }
    }

    if (c.printmsg) {
      if (open_output(c)) return 1;
      c.printmsg = 0;
    }
    if (!c.fout) return c.Fail(kMsgNoFilename, false);
    if (c.fin->Eof()) c.quit = 1;
    if (c.quit) c.buf[0] = '\0';
    bool data = decode_line(c, c.quit ? 0 : length);
    if (read) c.text.Saw(c.buf, length, piece_was_open, data);
    if (c.fout->Error())
      return c.Fail(kMsgWriteFailed, true, Status::Error(c.fout->os_error()));
  }
  return 0;
}
