// Reading a GMime stream line by line, in chunks.
#include "mail/line_reader.h"

#include <cerrno>

bool LineReader::Next(std::string* line, bool* starts) {
  line->clear();
  if (starts) *starts = at_line_start_;
  for (;;) {
    if (pos_ == buf_.size()) {
      if (!status_.ok()) return false;
      buf_.resize(kChunk);
      errno = 0;
      ssize_t n = g_mime_stream_read(stream_, &buf_[0], kChunk);
      // A bounded stream may end with -1 as well as 0; only a read that
      // failed before the end is an error.
      if (n < 0 && !g_mime_stream_eos(stream_)) {
        status_ = Status::Error(errno ? errno : EIO);
        buf_.clear();
        pos_ = 0;
        return false;
      }
      buf_.resize(n > 0 ? static_cast<size_t>(n) : 0);
      pos_ = 0;
      if (buf_.empty()) return !line->empty();
    }
    size_t lf = buf_.find('\n', pos_);
    size_t end = lf == std::string::npos ? buf_.size() : lf + 1;
    line->append(buf_, pos_, end - pos_);
    pos_ = end;
    at_line_start_ = lf != std::string::npos;
    if (at_line_start_ || line->size() >= kChunk) return true;
  }
}
