// PosixDisk: files through open, read, write and close, by paths relative to
// the current directory or to a directory's descriptor (the *at calls); new
// files without a name (O_TMPFILE) named by linkat; hidden temporaries made
// as mkostemp makes them, registered so that a signal that ends the process
// removes them (engine/live_temps.h).
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "engine/disk.h"
#include "engine/live_temps.h"

namespace {

FileInfo::Type TypeOf(mode_t m) {
  if (S_ISREG(m)) return FileInfo::kRegular;
  if (S_ISDIR(m)) return FileInfo::kDirectory;
  if (S_ISLNK(m)) return FileInfo::kSymlink;
  return FileInfo::kOther;
}

void Fill(const struct stat& st, FileInfo* info) {
  info->type = TypeOf(st.st_mode);
  info->dev = st.st_dev;
  info->ino = st.st_ino;
  info->mode = st.st_mode & 07777;
  info->uid = st.st_uid;
  info->gid = st.st_gid;
  info->size = S_ISREG(st.st_mode) ? st.st_size : -1;
}

// The writes into a pipe or a socket where it cannot hold a whole block: a
// page at a time, so that the reader copies one out while the next goes in,
// on another core. A write of a whole pipe, or more, waits for the reader
// each time: through a pipe into cat, writes of 4 KiB took 0.75 of the time
// of writes of 256 KiB into a pipe of 64 KiB, and writes of blocks into a
// pipe of 1 MiB 0.3.
const size_t kPipePiece = 4096;
// What a pipe is made to hold where the system lets it (an unprivileged
// process may ask for up to /proc/sys/fs/pipe-max-size, 1 MiB by default).
const int kPipeSize = 1 << 20;

// The piece in which to write `fd`: 0 (writes as large as they come) for a
// regular file, a device that is no terminal, or a pipe made to hold
// kPipeSize; kPipePiece for any other pipe, a socket and a terminal. The
// pipe's growth counts against the user's pipe-user-pages-soft (64 MiB by
// default); past it the system refuses it, and the pieces are small.
size_t piece_for(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return 0;
  if (S_ISFIFO(st.st_mode) && ::fcntl(fd, F_GETPIPE_SZ) < kPipeSize &&
      ::fcntl(fd, F_SETPIPE_SZ, kPipeSize) < kPipeSize)
    return kPipePiece;
  if (S_ISSOCK(st.st_mode) || (S_ISCHR(st.st_mode) && ::isatty(fd)))
    return kPipePiece;
  return 0;
}

class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  // `fd` is written in pieces of `piece` bytes (0: as they come).
  PosixFile(int fd, size_t piece) : fd_(fd), piece_(piece) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  long Read(void* p, size_t n) override {
    for (;;) {
      // Until a writer has come, a FIFO's read gives 0 at once, but poll
      // waits for the writer to write or to go.
      if (await_writer_) {
        if (!Await(POLLIN, true)) return -1;
        await_writer_ = false;
      }
      ssize_t got = ::read(fd_, p, n);
      if (got >= 0) return static_cast<long>(got);
      // A descriptor left non-blocking (standard input from a parent that
      // opened it so) is read as a blocking one.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (!Await(POLLIN, true)) return -1;
        continue;
      }
      // A signal came while the read waited (EINTR): the caller decides.
      return -1;
    }
  }

  long ReadAt(void* p, size_t n, long long offset) override {
    for (;;) {
      ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
      if (got >= 0) return static_cast<long>(got);
      if (errno != EINTR) return -1;
    }
  }

  long Write(const void* p, size_t n) override {
    if (piece_ && n > piece_) n = piece_;
    for (;;) {
      ssize_t put = ::write(fd_, p, n);
      if (put >= 0) return static_cast<long>(put);
      // A descriptor left non-blocking (standard output from a parent that
      // made it so) is written as a blocking one.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (!Await(POLLOUT)) return -1;
        continue;
      }
      if (errno != EINTR) return -1;
    }
  }

  int Sync() override { return ::fdatasync(fd_) == 0 ? 0 : -1; }

  int Info(FileInfo* info) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return -1;
    Fill(st, info);
    return 0;
  }

  int SetMode(mode_t mode, const FileInfo* owner) override {
    // The owner first: changing it may clear set-user-ID bits.
    if (owner && ::fchown(fd_, owner->uid, owner->gid) != 0)
      (void)!::fchown(fd_, static_cast<uid_t>(-1), owner->gid);
    return ::fchmod(fd_, mode) == 0 ? 0 : -1;
  }

  int Close() override {
    int fd = fd_;
    fd_ = -1;
    // On Linux the descriptor is gone even when close reports EINTR.
    return ::close(fd) == 0 || errno == EINTR ? 0 : -1;
  }

  // The descriptor, for the calls of PosixDisk that name an unnamed file.
  int fd() const { return fd_; }

  int FreeRoom(Room* room) override {
    struct statvfs fs;
    if (::fstatvfs(fd_, &fs) != 0) return -1;
    room->free = static_cast<long long>(fs.f_bavail) *
                 static_cast<long long>(fs.f_frsize);
    room->total = static_cast<long long>(fs.f_blocks) *
                  static_cast<long long>(fs.f_frsize);
    return 0;
  }

  long long Position() override {
    off_t at = ::lseek(fd_, 0, SEEK_CUR);
    return at < 0 ? -1 : static_cast<long long>(at);
  }

  int WaitForWriter() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return -1;
    await_writer_ = S_ISFIFO(st.st_mode);
    return 0;
  }

  int WaitReadable(int timeout_ms) override {
    // A FIFO before its writer came reports nothing, as Read waits.
    struct pollfd p = {fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, timeout_ms);
    if (ready < 0) return errno == EINTR ? 0 : -1;
    return ready > 0 ? 1 : 0;
  }

 private:
  // Waits until the descriptor is ready for `events` (or has met its end or
  // an error, which the next read tells). False when poll fails.
  bool Await(short events, bool interruptible = false) {
    struct pollfd p = {fd_, events, 0};
    for (;;) {
      if (::poll(&p, 1, -1) >= 0) return true;
      if (errno != EINTR || interruptible) return false;
    }
  }

  int fd_;
  size_t piece_ = 0;
  bool await_writer_ = false;  // a FIFO whose reads wait for a writer
};

}  // namespace

int PosixDisk::at() const { return dir_ < 0 ? AT_FDCWD : dir_; }

PosixDisk::~PosixDisk() {
  if (dir_ >= 0) ::close(dir_);
}

Disk* PosixDisk::OpenDirectory(const char* dir) {
  int fd = ::openat(at(), dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  NewFileMode();  // read once, for this disk and those it opens
  return new PosixDisk(fd, *this);
}

File* PosixDisk::Open(const char* path, Access access) {
  // O_NONBLOCK only keeps the open from waiting for the other end of a pipe.
  // A terminal written in place never becomes the process's own.
  int flags = access == READ    ? O_RDONLY
              : access == WRITE ? O_WRONLY | O_CREAT | O_TRUNC
              : access == WRITE_IN_PLACE
                  ? O_WRONLY | O_NOCTTY
                  : O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  int fd = ::openat(at(), path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  bool regular = false;
  if (access == READ) {
    // A failed fstat's own reason; st is read only when it was filled.
    struct stat st;
    int error = ::fstat(fd, &st) != 0 ? errno
                : S_ISDIR(st.st_mode) ? EISDIR
                                      : 0;
    if (error != 0) {
      ::close(fd);
      errno = error;  // for the caller's message
      return nullptr;
    }
    regular = S_ISREG(st.st_mode);
  }
  // O_NONBLOCK means nothing to a regular file.
  if (!regular) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // What is written in place is a device, a FIFO or a socket.
  return new PosixFile(fd, access == WRITE_IN_PLACE ? piece_for(fd) : 0);
}

File* PosixDisk::StandardOutput() {
  int fd = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
  return fd < 0 ? nullptr : new PosixFile(fd, piece_for(fd));
}

File* PosixDisk::StandardInput() {
  int fd = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return nullptr;
  // Reads of a pipe that holds more cost the writer fewer waits.
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) &&
      ::fcntl(fd, F_GETPIPE_SZ) < kPipeSize)
    (void)!::fcntl(fd, F_SETPIPE_SZ, kPipeSize);  // else it is read as it is
  return new PosixFile(fd);
}

File* PosixDisk::CreateScratch() {
  const char* tmp = ::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {  // a file system without unnamed files
    std::string pattern = dir + "/.tarvik-XXXXXX";
    fd = ::mkostemp(&pattern[0], O_CLOEXEC);
    if (fd >= 0) ::unlink(pattern.c_str());
  }
  return fd < 0 ? nullptr : new PosixFile(fd);
}

std::string PosixDisk::DirectoryOf(const char* near) {
  const char* slash = std::strrchr(near, '/');
  if (!slash) return ".";
  return slash == near ? "/" : std::string(near, slash - near);
}

template <typename Make>
int PosixDisk::MakeTemp(const char* near, std::string* path, Make make) {
  static const char kSymbols[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const char* slash = std::strrchr(near, '/');
  std::string name = slash ? std::string(near, slash + 1 - near) : "";
  name += ".tarvik-XXXXXX";
  char* x = &name[name.size() - 6];
  path->reserve(name.size());
  TempSignalsBlocked blocked;
  // A temporary that a signal could not remove is not made at all.
  int slot = FreeLiveTempSlot(name.size());
  if (slot < 0) {
    errno = EMFILE;  // every slot taken: as many temporaries as a run keeps
    return -1;
  }
  // As mkostemp, but relative to the directory of this disk.
  for (int tries = 0; tries < 100; ++tries) {
    unsigned char r[6];
    if (::getentropy(r, sizeof r) != 0) break;
    for (int i = 0; i < 6; ++i) x[i] = kSymbols[r[i] % 62];
    if (make(name) != 0) {
      if (errno == EEXIST) continue;
      break;
    }
    // Nothing that could fail for memory comes after the registration, so
    // that no temporary is left unregistered.
    if (!RegisterLiveTemp(slot, at(), name)) {
      // The process is ending, and the handler may have looked already.
      ::unlinkat(at(), name.c_str(), 0);
      errno = EINTR;
      return -1;
    }
    *path = name;  // within the room reserved above
    return 0;
  }
  int error = errno;  // EEXIST after 100 names taken
  ReleaseLiveTempSlot(slot);
  errno = error;
  return -1;
}

File* PosixDisk::CreateTemp(const char* near, std::string* path) {
  PosixFile* file = nullptr;
  auto make = [&](const std::string& name) {
    int fd = ::openat(at(), name.c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    file = new (std::nothrow) PosixFile(fd);
    if (!file) {
      ::unlinkat(at(), name.c_str(), 0);
      ::close(fd);
      errno = ENOMEM;
      return -1;
    }
    return 0;
  };
  if (MakeTemp(near, path, make) == 0) return file;
  delete file;  // made, but the process is ending: closed, and removed
  return nullptr;
}

File* PosixDisk::CreateUnnamed(const char* near, mode_t mode) {
  // Named only through /proc/self/fd (linkat by descriptor alone takes a
  // privilege): without it, or once the file system has refused such files
  // or their links, temporaries of the classic kind.
  if (unnamed_ == kUnknown)
    unnamed_ = ::access("/proc/self/fd", X_OK) == 0 ? kYes : kNo;
  if (unnamed_ == kNo) {
    errno = EOPNOTSUPP;
    return nullptr;
  }
  int fd = ::openat(at(), DirectoryOf(near).c_str(),
                    O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
      unnamed_ = kNo;
    return nullptr;
  }
  PosixFile* file = new (std::nothrow) PosixFile(fd);
  if (!file) {
    ::close(fd);  // nothing is left of an unnamed file
    errno = ENOMEM;
  }
  return file;
}

namespace {

// Names the open unnamed file `fd` `to` in the directory `at`, through its
// /proc link, which any process may follow.
int link_unnamed(int fd, int at, const char* to) {
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, proc, at, to, AT_SYMLINK_FOLLOW) == 0 ? 0 : -1;
}

// True when `error` says that the file system links no file.
bool links_nothing(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EINVAL ||
         error == ENOSYS || error == EXDEV;
}

}  // namespace

int PosixDisk::LinkUnnamed(File* file, const char* to) {
  int result = link_unnamed(static_cast<PosixFile*>(file)->fd(), at(), to);
  if (result != 0 && links_nothing(errno)) unnamed_ = kNo;  // for later files
  return result;
}

int PosixDisk::LinkUnnamedTemp(File* file, const char* near,
                               std::string* path) {
  int fd = static_cast<PosixFile*>(file)->fd();
  int result = MakeTemp(near, path, [&](const std::string& name) {
    return link_unnamed(fd, at(), name.c_str());
  });
  if (result != 0 && links_nothing(errno)) unnamed_ = kNo;
  return result;
}

void PosixDisk::KeepTemp(const char* path) { ForgetLiveTemp(path); }

int PosixDisk::Remove(const char* path) {
  int result = ::unlinkat(at(), path, 0) == 0 ? 0 : -1;
  ForgetLiveTemp(path);  // gone, or not to be removed by a signal either
  return result;
}

int PosixDisk::Rename(const char* from, const char* to) {
  if (::renameat(at(), from, at(), to) != 0) return -1;
  ForgetLiveTemp(from);
  return 0;
}

int PosixDisk::RenameNew(const char* from, const char* to) {
  if (::renameat2(at(), from, at(), to, RENAME_NOREPLACE) != 0) return -1;
  ForgetLiveTemp(from);
  return 0;
}

int PosixDisk::Link(const char* from, const char* to) {
  return ::linkat(at(), from, at(), to, 0) == 0 ? 0 : -1;
}

bool PosixDisk::Stat(const char* path, bool follow, FileInfo* info) {
  struct stat st;
  if (::fstatat(at(), path, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  Fill(st, info);
  return true;
}

int PosixDisk::ReadLink(const char* path, std::string* target) {
  // A link's text may be as long as a path; the buffer grows until it
  // holds all of it.
  std::string text(256, '\0');
  for (;;) {
    ssize_t n = ::readlinkat(at(), path, &text[0], text.size());
    if (n < 0) return -1;
    if (static_cast<size_t>(n) < text.size()) {
      text.resize(static_cast<size_t>(n));
      *target = text;
      return 0;
    }
    text.resize(text.size() * 2);
  }
}

mode_t PosixDisk::NewFileMode() {
  // Nothing in the process changes its umask after it starts.
  if (new_file_mode_ == static_cast<mode_t>(-1)) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    new_file_mode_ = 0666 & ~mask;
  }
  return new_file_mode_;
}

bool PosixDisk::Writable(const char* path) {
  return ::faccessat(at(), path, W_OK, AT_EACCESS) == 0;
}
