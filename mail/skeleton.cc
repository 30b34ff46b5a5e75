// Skeleton: the mail read in blocks, line by line; the lines of a Base64
// run after its first are checked many at a time by the engine's decoder,
// and only the last of them is kept.
#include "mail/skeleton.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/alphabet.h"
#include "engine/symbols_simd.h"

namespace {

const size_t kBlock = 256 * 1024;

bool run_line(const unsigned char* p, size_t n) {
  if (n == 0 || n > Skeleton::kMaxRunLine) return false;
  for (size_t i = 0; i < n; ++i)
    if (!is_base64_data(p[i])) return false;
  return true;
}

}  // namespace

bool Skeleton::Build(File& mail, size_t cap) {
  text_.clear();
  gaps_.clear();
  read_status_ = Status();
  // Left uninitialised: only what a read filled is looked at.
  std::unique_ptr<unsigned char[]> buf(new unsigned char[kBlock]);
  // What decode_lines writes while it checks lines; never read.
  std::unique_ptr<unsigned char[]> scratch(
      new unsigned char[kBlock + kDecodeSlack]);
  size_t have = 0, pos = 0;  // bytes in buf, and the first not yet taken
  int64_t base = 0;          // the mail's offset of buf[0]
  bool eof = false;
  bool after_blank = false;  // the line before was empty
  bool continued = false;    // the next bytes continue a line begun before
  // The current run of Base64 lines: its first line is in text_; its last
  // one so far (when it has more than one) waits in `last`, from `last_at`.
  bool in_run = false;
  std::string last;
  int64_t last_at = 0;
  int64_t shift = 0;  // how much of the mail is left out so far

  auto keep = [&](const unsigned char* p, size_t n) {
    text_.append(reinterpret_cast<const char*>(p), n);
    return text_.size() <= cap;
  };
  // Ends the run: the lines between its first and its last are left out.
  auto end_run = [&]() {
    if (in_run && !last.empty()) {
      int64_t mail_at = static_cast<int64_t>(text_.size()) + shift;
      shift += last_at - mail_at;
      gaps_.push_back({static_cast<int64_t>(text_.size()), shift});
      text_ += last;
    }
    in_run = false;
    last.clear();
    return text_.size() <= cap;
  };

  for (;;) {
    unsigned char* lf = static_cast<unsigned char*>(
        std::memchr(buf.get() + pos, '\n', have - pos));
    if (!lf) {
      if (pos > 0) {  // the start of a line waits for its end
        std::memmove(buf.get(), buf.get() + pos, have - pos);
        base += pos;
        have -= pos;
        pos = 0;
      }
      if (!eof && have < kBlock) {
        long got = mail.ReadAt(buf.get() + have, kBlock - have, base + have);
        if (got < 0) {
          read_status_ = Status::Error(errno ? errno : EIO);
          return false;
        }
        if (got == 0) eof = true;
        have += static_cast<size_t>(got);
        continue;
      }
      // A line longer than a block, or the last line without its end: kept
      // as it is, and never part of a run.
      if (!end_run() || !keep(buf.get(), have)) return false;
      if (eof) return true;
      base += have;
      have = 0;
      continued = true;
      after_blank = false;
      continue;
    }

    const unsigned char* p = buf.get() + pos;
    size_t line = static_cast<size_t>(lf - p) + 1;  // with its LF
    size_t n = line - 1;
    if (n > 0 && p[n - 1] == '\r') --n;
    bool base64 = !continued && run_line(p, n);
    if (in_run && base64) {
      last.assign(reinterpret_cast<const char*>(p), line);
      last_at = base + static_cast<int64_t>(pos);
      pos += line;
      // The lines of the same length after it, many at a time.
      if (n % 4 == 0) {
        size_t lines =
            decode_lines(p + line, n, line, (have - pos) / line, scratch.get());
        if (lines > 0) {
          pos += lines * line;
          last.assign(reinterpret_cast<const char*>(buf.get() + pos - line),
                      line);
          last_at = base + static_cast<int64_t>(pos - line);
        }
      }
      continue;
    }
    if (!end_run()) return false;
    if (base64 && after_blank) in_run = true;
    if (!keep(p, line)) return false;
    after_blank = !continued && n == 0;
    continued = false;
    pos += line;
  }
}

int64_t Skeleton::ToMail(int64_t at) const {
  if (at < 0) return at;
  // The last gap before `at`.
  auto after = std::lower_bound(
      gaps_.begin(), gaps_.end(), at,
      [](const Gap& g, int64_t offset) { return g.at < offset; });
  return after == gaps_.begin() ? at : at + std::prev(after)->shift;
}
