// LineReader: the lines of a GMime stream read in chunks, each with its
// line end; a line longer than a chunk comes in pieces, so that memory
// stays flat whatever the mail holds.
#ifndef TARVIK_MAIL_LINE_READER_H_
#define TARVIK_MAIL_LINE_READER_H_

#include <gmime/gmime.h>

#include <string>

#include "engine/status.h"

class LineReader {
 public:
  // The bytes read at once.
  static const size_t kChunk = 64 * 1024;

  // Reads `stream` (not owned; it outlives the reader) from where it is.
  explicit LineReader(GMimeStream* stream) : stream_(stream) {}

  // The next line, or the next piece of a long one, in `*line`; `*starts`,
  // when given, tells whether it begins a line. False at the end of the
  // stream, and after a read that failed: then status() tells why, and the
  // part is not to be taken as complete.
  bool Next(std::string* line, bool* starts = nullptr);

  // The read that failed; ok when none did.
  Status status() const { return status_; }

 private:
  GMimeStream* stream_;
  std::string buf_;
  size_t pos_ = 0;
  bool at_line_start_ = true;
  Status status_;
};

#endif  // TARVIK_MAIL_LINE_READER_H_
