// The engine's stdio-style streams: buffered in large blocks, opened in one of
// four modes, with the text translations done here (Linux does none):
//   "r"   reads text: every CR is dropped, a Ctrl-Z byte ends the input;
//   "w"   writes text: every LF reaches the file as CR LF;
//   "rb"  and "wb" pass bytes unchanged.
// In mode "r" the Ctrl-Z cut is made as a block is read, the CRs are dropped
// only when a read needs them gone, so a reader that takes CRs as absent can
// work on the block as it came (Unread). The end-of-file indicator is set only
// by a read that finds no more data; an error indicator is kept apart from
// it. StreamTable knows the streams of one conversion.
#ifndef TARVIK_ENGINE_STREAM_H_
#define TARVIK_ENGINE_STREAM_H_

#include <cassert>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/disk.h"
#include "engine/reporter.h"

class Stream {
 public:
  enum Mode { READ_TEXT, READ_BINARY, WRITE_TEXT, WRITE_BINARY };

  // Size of the block in which a stream reads its file, and of the buffer
  // in which it gathers what it writes.
  static const size_t kBlock = 64 * 1024;
  static const size_t kWriteBlock = 256 * 1024;

  // Takes ownership of `file`. Without memory for its buffer the stream
  // cannot be used (has_buffer() is false).
  Stream(File* file, Mode mode);
  ~Stream();

  // The file underneath, for what a stream does not do itself (Sync,
  // SetMode); nullptr once closed.
  File* file() const { return file_.get(); }
  bool has_buffer() const { return buffer_ != nullptr; }
  bool Eof() const { return eof_; }
  // Mode "r": a Ctrl-Z ended the input before bytes other than line ends
  // and Ctrl-Zs, which are never read (the file's size tells of bytes
  // beyond the block read when it was given to WatchReads).
  bool HidesText() const { return hidden_; }
  bool Error() const { return error_; }
  // Reading stopped because the watcher asked for it (WatchReads).
  bool Stopped() const { return stopped_; }
  // The errno value of the file's first failed read, write or close; 0 when
  // none failed, or the error was the stream's own.
  int os_error() const { return os_error_; }
  // Tells `watcher` (not owned; it outlives the stream) the number of bytes
  // read so far, of `total`, after each block (Reporter::Progress). When
  // it answers false the stream stops: the block is dropped, and the
  // error indicator and Stopped() are set, with no os_error().
  void WatchReads(Reporter* watcher, long long total) {
    watcher_ = watcher;
    total_ = total;
  }

  // Reading (modes "r" and "rb").

  // Reads like fgets: copies bytes into `buf` until it has copied an LF (kept)
  // or `n` - 1 bytes, and ends them with a NUL. Returns `buf`; or, when there
  // was not one byte to read, nullptr with `buf` unchanged and the end-of-file
  // (or error) indicator set. A last line without a line end is delivered
  // like any other; the indicator is set by the read after it. `*length`,
  // when given, receives the number of bytes copied.
  char* Gets(char* buf, int n, size_t* length = nullptr);
  // Returns the bytes that are buffered and not yet read (at least one) and
  // their number in `*n`, reading the next block when none are left; nullptr
  // when there are none, with the end-of-file or error indicator set.
  const unsigned char* Peek(size_t* n);
  // Marks the first `n` bytes that Peek or Unread returned as read.
  void Skip(size_t n) {
    assert(n <= limit_ - pos_);
    pos_ += n;
  }
  // The bytes that are buffered and not yet read, without reading any more;
  // `*n` may be 0. In mode "r" they may still hold CRs: the caller takes
  // each as absent, and counts it in what it hands to Skip.
  const unsigned char* Unread(size_t* n) const {
    *n = limit_ - pos_;
    return buffer_.get() + pos_;
  }

  // Writing (modes "w" and "wb"). Each returns 0, or -1 once the error
  // indicator is set; after an error nothing more reaches the file.

  int Putc(int c);
  int Write(const void* p, size_t n);
  int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Writes out what is buffered.
  int Flush();
  // Room for `n` bytes (at most kWriteBlock) to be written in place, then
  // handed to Commit; nullptr once the error indicator is set, which a
  // request for more than kWriteBlock sets. They reach the
  // file as they are, in mode "w" too: the caller writes CR LF itself.
  unsigned char* Reserve(size_t n) {
    if (kWriteBlock - limit_ < n || error_) return ReserveAfterFlush(n);
    return buffer_.get() + limit_;
  }
  // REQUIRES: `n` is at most what the last Reserve asked for.
  void Commit(size_t n) {
    assert(n <= Room());
    limit_ += n;
  }
  // How many bytes Reserve can give without writing out what is buffered.
  size_t Room() const { return kWriteBlock - limit_; }

  // Writes out what is buffered and closes the file. Returns 0, or -1 when
  // the stream had an error or the flush or the close failed.
  int Close();

 private:
  // Reads the next block into the buffer, in mode "r" up to a Ctrl-Z and
  // with its CRs still in it. False when there was nothing more to read.
  bool Fill();
  // Makes at least one byte, without CRs, ready to be read; false when there
  // is none left.
  bool Ready();
  unsigned char* ReserveAfterFlush(size_t n);
  // Copies `n` bytes into the buffer as they are, writing it out when full.
  void Append(const char* p, size_t n);
  void Drain(const char* p, size_t n);

  std::unique_ptr<File> file_;
  Mode mode_;
  std::unique_ptr<unsigned char[]> buffer_;
  size_t pos_ = 0;       // next byte to read
  size_t limit_ = 0;     // end of the buffered bytes (reading) or of the bytes
                         // waiting to be written (writing)
  bool ended_ = false;   // the file has no more bytes to give
  bool hidden_ = false;  // HidesText()
  bool has_cr_ =
      false;  // mode "r": the CRs among the unread bytes are still there
  bool eof_ = false;
  bool error_ = false;
  bool stopped_ = false;
  int os_error_ = 0;
  Reporter* watcher_ = nullptr;
  long long read_ = 0;  // bytes read from the file so far
  long long total_ = -1;
};

// The streams of one conversion, until each is closed: so that CloseAll
// closes exactly those.
class StreamTable {
 public:
  explicit StreamTable(Disk* disk) : disk_(disk) {}
  ~StreamTable() { CloseAll(); }

  // Opens `path` with the mode "r", "rb", "w" or "wb". Returns nullptr when
  // the file cannot be opened (or the mode is none of these).
  Stream* Open(const char* path, const char* mode);
  // A stream in `mode` on `file`, which it takes over. nullptr (the file
  // closed) when there is no memory for the stream: out_of_memory() tells.
  Stream* Adopt(File* file, Stream::Mode mode);
  // A stream could not be made for want of memory.
  bool out_of_memory() const { return out_of_memory_; }
  // Closes `s` and forgets it. Returns the result of Stream::Close;
  // `*os_error`, when given, receives the stream's os_error() as it closed.
  int Close(Stream* s, int* os_error = nullptr);
  // Closes every stream that is open. Returns 0, or -1 when any close failed.
  int CloseAll();

 private:
  Disk* disk_;
  std::vector<std::unique_ptr<Stream>> open_;
  bool out_of_memory_ = false;
};

#endif  // TARVIK_ENGINE_STREAM_H_
