// Skeleton: a mail with the inner lines of its Base64 bodies left out, for
// the MIME parser to read instead of the whole mail. Parsing scans every
// line of every body for a boundary, which costs more than decoding them;
// a run of Base64 lines can hold no boundary, header or "From " line, so
// the parser learns the same structure from the skeleton, and the offsets
// it gives there lead back to the mail through ToMail().
//
// What is left out: in every run of lines that follows a blank line and
// holds only Base64 symbols ("A"-"Z", "a"-"z", "0"-"9", "+", "/", "=", each
// line at most kMaxRunLine long, ended by LF or CR LF), all lines but the
// first and the last. Both stay, so that no position the parser reports
// (the start of a body, the end before a boundary's line end) falls inside
// what is left out. doc/format.md has the reasoning.
#ifndef TARVIK_MAIL_SKELETON_H_
#define TARVIK_MAIL_SKELETON_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/disk.h"
#include "engine/status.h"

class Skeleton {
 public:
  // The longest line, without its line end, that a run may hold.
  static const size_t kMaxRunLine = 998;

  // Reads the mail `mail` (by offset, from 0) and builds its skeleton. Returns false when the skeleton would be
  // longer than `cap` bytes (a mail of text more than of Base64) or the mail
  // cannot be read: then the mail itself is to be parsed.
  bool Build(File& mail, size_t cap);

  // The skeleton, after a Build that returned true.
  const std::string& text() const { return text_; }

  // The failed read that made the last Build fail; ok when it did not fail
  // for a read.
  Status read_status() const { return read_status_; }

  // The offset in the mail of offset `at` in the skeleton; -1 (no bound)
  // stays -1. An offset just after a run's first line stays before what was
  // left out.
  int64_t ToMail(int64_t at) const;

 private:
  // A place where lines were left out: skeleton offsets above `at` lie
  // `shift` bytes further on in the mail.
  struct Gap {
    int64_t at;
    int64_t shift;
  };

  std::string text_;
  std::vector<Gap> gaps_;
  Status read_status_;
};

#endif  // TARVIK_MAIL_SKELETON_H_
