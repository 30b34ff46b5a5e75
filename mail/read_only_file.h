// ReadOnlyFile: the base of the views of a mail that extract reads through
// (the input as it was opened, the copy of a pipe as it comes, the body of a
// part still coming): a file read by offset alone, whose Read goes on from
// its own place by ReadAt, which cannot be written (Write and SetMode fail
// with EBADF), and which has nothing to sync, close, wait for or measure
// unless a view says otherwise.
#ifndef TARVIK_MAIL_READ_ONLY_FILE_H_
#define TARVIK_MAIL_READ_ONLY_FILE_H_

#include <cerrno>

#include "engine/disk.h"

class ReadOnlyFile : public File {
 public:
  long Read(void* p, size_t n) override {
    long got = ReadAt(p, n, place_);
    if (got > 0) place_ += got;
    return got;
  }
  long Write(const void*, size_t) override { return Fail(EBADF); }
  int SetMode(mode_t, const FileInfo*) override { return Fail(EBADF); }
  int Sync() override { return 0; }
  int Close() override { return 0; }
  int FreeRoom(Room*) override { return Fail(ENOTSUP); }
  int WaitForWriter() override { return 0; }

 protected:
  // Sets errno to `error`; returns -1.
  static int Fail(int error) {
    errno = error;
    return -1;
  }

 private:
  long long place_ = 0;  // of Read
};

#endif  // TARVIK_MAIL_READ_ONLY_FILE_H_
