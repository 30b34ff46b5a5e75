// PosixDisk: files through open, read, write and close.
#include "engine/disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace {

class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  long Read(void* p, size_t n) override {
    for (;;) {
      ssize_t got = ::read(fd_, p, n);
      if (got >= 0) return static_cast<long>(got);
      if (errno != EINTR) return -1;
    }
  }

  long Write(const void* p, size_t n) override {
    for (;;) {
      ssize_t put = ::write(fd_, p, n);
      if (put >= 0) return static_cast<long>(put);
      if (errno != EINTR) return -1;
    }
  }

  int Close() override {
    int fd = fd_;
    fd_ = -1;
    // On Linux the descriptor is gone even when close reports EINTR.
    return ::close(fd) == 0 || errno == EINTR ? 0 : -1;
  }

 private:
  int fd_;
};

}  // namespace

File* PosixDisk::Open(const char* path, Access access) {
  int flags = O_RDONLY;
  if (access == WRITE) flags = O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK;
  if (access == CREATE) flags = O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK;
  int fd = ::open(path, flags | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (access == READ && (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
    ::close(fd);
    return nullptr;
  }
  // O_NONBLOCK only kept the open from waiting for a pipe's reader.
  if (access != READ) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return new PosixFile(fd);
}

int PosixDisk::Remove(const char* path) { return ::unlink(path) == 0 ? 0 : -1; }

int PosixDisk::Rename(const char* from, const char* to) {
  return std::rename(from, to) == 0 ? 0 : -1;
}

bool PosixDisk::SameFile(const char* a, const char* b) {
  struct stat sa, sb;
  return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool PosixDisk::IsRegularFile(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}
