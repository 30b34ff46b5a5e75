// Buffered streams with the text translations, and the table of open streams.
#include "engine/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

const unsigned char kCtrlZ = 0x1A;

// Drops every CR from the `n` bytes at `p` in place; returns how many are left.
size_t drop_cr(unsigned char* p, size_t n) {
  // Without a CR the block stays untouched and its length is returned unchanged. Otherwise writing
  // starts at the first CR, since everything before it is already in place.
  unsigned char* cr = static_cast<unsigned char*>(std::memchr(p, '\r', n));
  if (!cr) return n;
  unsigned char* out = cr;
  const unsigned char* in = cr + 1;
  const unsigned char* end = p + n;
  while (in < end) {
    // Moves each run between CRs down over the gap. For "a\r\nb\r" (5 bytes), `out` starts at 1,
    // the run "\nb" moves there from 2, and 3 is returned. Source and target can overlap, hence
    // memmove.
    const unsigned char* next =
        static_cast<const unsigned char*>(std::memchr(in, '\r', end - in));
    size_t run = (next ? next : end) - in;
    std::memmove(out, in, run);
    out += run;
    in += run + 1;
  }
  return out - p;
}

}  // namespace

Stream::Stream(File* file, Mode mode)
    : file_(file),
      mode_(mode),
      buffer_(new (
          std::nothrow) unsigned char[mode == READ_TEXT || mode == READ_BINARY
                                          ? kBlock
                                          : kWriteBlock]) {}

// The result of this Close is lost, so a writer that must know whether its last bytes arrived
// calls Close itself first.
Stream::~Stream() {
  if (file_) Close();
}

// Emptying the buffer first means that every failing return leaves nothing to read. `ended_` and
// `error_` persist, so later calls fail without touching the file.
bool Stream::Fill() {
  pos_ = 0;
  limit_ = 0;
  if (ended_ || error_) return false;
  long got;
  // A signal during a read that waits: a stop asked, or nothing to stop for.
  while ((got = file_->Read(buffer_.get(), kBlock)) < 0 && errno == EINTR) {
    if (watcher_ && !watcher_->Progress(read_, total_)) {
      stopped_ = true;
      error_ = true;
      return false;
    }
  }
  if (got < 0) {
    os_error_ = errno;
    error_ = true;
    return false;
  }
  if (got == 0) {
    ended_ = true;
    return false;
  }
  // Counts bytes as the file gave them, before the Ctrl-Z cut and with their CRs, so that the
  // count compares with `total_`.
  read_ += got;
  // `limit_` is still 0 here, which is what drops the block on a stop.
  if (watcher_ && !watcher_->Progress(read_, total_)) {
    stopped_ = true;
    error_ = true;
    return false;
  }
  size_t n = static_cast<size_t>(got);
  if (mode_ == READ_TEXT) {
    if (void* z = std::memchr(buffer_.get(), kCtrlZ, n)) {
      size_t cut = static_cast<unsigned char*>(z) - buffer_.get();
      // What a Ctrl-Z hides: more than line ends and Ctrl-Zs after it, or
      // the rest of the file beyond this block.
      for (size_t i = cut; i < n && !hidden_; ++i)
        hidden_ =
            buffer_[i] != kCtrlZ && buffer_[i] != '\r' && buffer_[i] != '\n';
      if (total_ >= 0 && read_ < total_) hidden_ = true;
      n = cut;
      // The bytes before the Ctrl-Z are still delivered; the next Fill returns false. With the
      // Ctrl-Z first in the block, `cut` is 0 and this call already returns false.
      ended_ = true;
    }
    has_cr_ = true;
  }
  limit_ = n;
  return n > 0;
}

// Loops because a block of nothing but CRs shrinks to zero bytes, which is not the end of the
// input. Only bytes from `pos_` on are compacted, as Gets may have consumed part of the block with
// its CRs in place.
bool Stream::Ready() {
  for (;;) {
    if (has_cr_) {
      limit_ = pos_ + drop_cr(buffer_.get() + pos_, limit_ - pos_);
      has_cr_ = false;
    }
    if (pos_ < limit_) return true;
    if (!Fill()) return false;
  }
}

char* Stream::Gets(char* buf, int n, size_t* length) {
  size_t room = n > 1 ? static_cast<size_t>(n - 1) : 0;
  size_t copied = 0;
  bool lf = false;
  while (copied < room && !lf) {
    if (pos_ == limit_ && !Fill()) break;
    size_t avail = std::min(limit_ - pos_, room - copied);
    const unsigned char* from = buffer_.get() + pos_;
    const void* at = std::memchr(from, '\n', avail);
    // `take` counts raw bytes, CRs included, while `copied` counts delivered ones. With room for
    // 5, "ab\r\ncd" gives a `take` of 4 and a `copied` of 3.
    size_t take = at ? static_cast<const unsigned char*>(at) - from + 1 : avail;
    pos_ += take;
    lf = at != nullptr;
    if (!has_cr_) {
      std::memcpy(buf + copied, from, take);
      copied += take;
      continue;
    }
    // The runs between the CRs, so that the rest of the buffer keeps its CRs
    // for a reader that takes them as absent.
    for (const unsigned char* end = from + take; from < end;) {
      const void* cr = std::memchr(from, '\r', end - from);
      size_t run = (cr ? static_cast<const unsigned char*>(cr) : end) - from;
      std::memcpy(buf + copied, from, run);
      copied += run;
      if (!cr) break;
      from += run + 1;
    }
  }
  // An error after some bytes were copied still returns those bytes; the next call gets nullptr.
  // With `n` of 1 there is no room, so the result is an empty string and nothing is read.
  if (copied == 0 && room > 0) {
    if (!error_) eof_ = true;
    return nullptr;
  }
  if (n > 0) buf[copied] = '\0';
  if (length) *length = copied;
  return buf;
}

const unsigned char* Stream::Peek(size_t* n) {
  if (!Ready()) {
    if (!error_) eof_ = true;
    *n = 0;
    return nullptr;
  }
  *n = limit_ - pos_;
  return buffer_.get() + pos_;
}

void Stream::Drain(const char* p, size_t n) {
  while (n > 0 && !error_) {
    long put = file_->Write(p, n);
    // A write may take only part of the bytes, and the loop sends the rest. Zero counts as a full
    // disk, as retrying it could loop forever.
    if (put <= 0) {
      if (!os_error_) os_error_ = put < 0 ? errno : ENOSPC;
      error_ = true;
      break;
    }
    p += put;
    n -= static_cast<size_t>(put);
  }
}

int Stream::Flush() {
  if (limit_ > 0) Drain(reinterpret_cast<const char*>(buffer_.get()), limit_);
  // Reset after a failure too: the unwritten bytes are discarded, and `error_` keeps later ones
  // from reaching the file.
  limit_ = 0;
  return error_ ? -1 : 0;
}

unsigned char* Stream::ReserveAfterFlush(size_t n) {
  if (n > kWriteBlock) error_ = true;
  if (kWriteBlock - limit_ < n) Flush();
  return error_ ? nullptr : buffer_.get() + limit_;
}

int Stream::Putc(int c) {
  if (mode_ == WRITE_TEXT && c == '\n') return Write("\n", 1);
  if (error_) return -1;
  if (limit_ == kWriteBlock && Flush() != 0) return -1;
  buffer_[limit_++] = static_cast<unsigned char>(c);
  return 0;
}

// Flushes only when more bytes are waiting, so the buffer may be left exactly full. With 4 bytes
// free and 10 to add, 4 go in, the buffer is written out, and `limit_` ends at 6.
void Stream::Append(const char* in, size_t n) {
  while (n > 0 && !error_) {
    if (limit_ == kWriteBlock && Flush() != 0) break;
    size_t take = std::min(n, kWriteBlock - limit_);
    std::memcpy(buffer_.get() + limit_, in, take);
    limit_ += take;
    in += take;
    n -= take;
  }
}

int Stream::Write(const void* p, size_t n) {
  const char* in = static_cast<const char*>(p);
  if (mode_ != WRITE_TEXT) {
    Append(in, n);
    return error_ ? -1 : 0;
  }
  // Each run up to an LF as it is, then CR LF for the LF.
  while (n > 0 && !error_) {
    const char* lf = static_cast<const char*>(std::memchr(in, '\n', n));
    size_t run = lf ? lf - in : n;
    Append(in, run);
    if (!lf || error_) break;
    // Both bytes need room before either is stored. A CR already in front of the LF is kept by the
    // run above, so "\r\n" goes out as CR CR LF.
    if (kWriteBlock - limit_ < 2 && Flush() != 0) break;
    buffer_[limit_++] = '\r';
    buffer_[limit_++] = '\n';
    in += run + 1;
    n -= run + 1;
  }
  return error_ ? -1 : 0;
}

int Stream::Printf(const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  int len = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (len < 0) {
    error_ = true;
    return -1;
  }
  // `len` excludes the NUL, so 511 characters still fit and 512 take the heap path. The arguments
  // are started afresh there because the first vsnprintf consumed them.
  if (static_cast<size_t>(len) < sizeof small) return Write(small, len);
  std::string big(static_cast<size_t>(len) + 1, '\0');
  va_start(args, format);
  std::vsnprintf(&big[0], big.size(), format, args);
  va_end(args);
  return Write(big.data(), static_cast<size_t>(len));
}

int Stream::Close() {
  if (!file_) return -1;
  // Only for writing: in a read stream `limit_` marks bytes that came from the file.
  if (mode_ == WRITE_TEXT || mode_ == WRITE_BINARY) Flush();
  int result = error_ ? -1 : 0;
  if (file_->Close() != 0) {
    if (!os_error_) os_error_ = errno;
    result = -1;
  }
  // Makes a second Close return -1 and leaves the destructor nothing to do.
  file_.reset();
  return result;
}

Stream* StreamTable::Open(const char* path, const char* mode) {
  Stream::Mode m;
  Disk::Access access;
  if (std::strcmp(mode, "r") == 0) {
    m = Stream::READ_TEXT;
    access = Disk::READ;
  } else if (std::strcmp(mode, "rb") == 0) {
    m = Stream::READ_BINARY;
    access = Disk::READ;
  } else if (std::strcmp(mode, "w") == 0) {
    m = Stream::WRITE_TEXT;
    access = Disk::WRITE;
  } else if (std::strcmp(mode, "wb") == 0) {
    m = Stream::WRITE_BINARY;
    access = Disk::WRITE;
  } else {
    return nullptr;
  }
  File* file = disk_->Open(path, access);
  return file ? Adopt(file, m) : nullptr;
}

Stream* StreamTable::Adopt(File* file, Stream::Mode mode) {
  std::unique_ptr<Stream> s(new (std::nothrow) Stream(file, mode));
  if (!s || !s->has_buffer()) {
    // If the Stream was never made, nothing owns `file` yet. If only its buffer is missing, the
    // Stream owns it and closes it when `s` goes out of scope.
    if (!s) delete file;
    out_of_memory_ = true;
    return nullptr;
  }
  // The vector holds pointers, so the returned Stream keeps its address as the table grows.
  open_.push_back(std::move(s));
  return open_.back().get();
}

int StreamTable::Close(Stream* s, int* os_error) {
  for (auto it = open_.begin(); it != open_.end(); ++it) {
    if (it->get() == s) {
      int result = s->Close();
      // Read before the erase, which destroys the stream and leaves `s` dangling. For a stream not
      // in the table, `*os_error` is not set.
      if (os_error) *os_error = s->os_error();
      open_.erase(it);
      return result;
    }
  }
  return -1;
}

int StreamTable::CloseAll() {
  int result = 0;
  // A failed close does not end the loop; the remaining streams are still flushed and closed.
  for (auto& s : open_)
    if (s->Close() != 0) result = -1;
  open_.clear();
  return result;
}
