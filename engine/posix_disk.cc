// PosixDisk: files through open, read, write and close; hidden temporaries
// made with mkostemp and removed when a signal ends the process.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/disk.h"
#include "engine/process.h"

namespace {

// The temporaries that this process made and has not yet renamed or
// removed, as made (relative to the current directory, which a conversion
// does not change), so that a signal handler can remove them. It is the
// engine's one piece of process-wide state: a handler reaches nothing else.
// Written only outside handlers, with the signals blocked; a slot's path is
// complete before its `used` is set.
struct LiveTemps {
  static const int kSlots = 16;
  char path[kSlots][PATH_MAX];
  volatile sig_atomic_t used[kSlots];
};
LiveTemps live_temps;

// A free slot for a temporary, or -1.
int FreeSlot(size_t length) {
  if (length >= PATH_MAX) return -1;
  for (int i = 0; i < LiveTemps::kSlots; ++i)
    if (!live_temps.used[i]) return i;
  return -1;
}

void Register(int slot, const std::string& path) {
  std::memcpy(live_temps.path[slot], path.c_str(), path.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  live_temps.used[slot] = 1;
}

// The signals that remove temporaries, blocked while one is made and
// registered, so that none comes between the two.
class BlockedSignals {
 public:
  BlockedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~BlockedSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

// Forgets `path` if it is a live temporary: it has been renamed or removed.
void Forget(const char* path) {
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  if (std::strncmp(base, ".tarvik-", 8) != 0) return;
  for (int i = 0; i < LiveTemps::kSlots; ++i) {
    if (!live_temps.used[i]) continue;
    const char* b = std::strrchr(live_temps.path[i], '/');
    if (std::strcmp(b ? b + 1 : live_temps.path[i], base) == 0)
      live_temps.used[i] = 0;
  }
}

extern "C" void RemoveTempsAndDie(int sig) {
  RemoveLiveTemporaries();
  signal(sig, SIG_DFL);
  raise(sig);
}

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

  long ReadAt(void* p, size_t n, long long offset) override {
    for (;;) {
      ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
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

 private:
  int fd_;
};

}  // namespace

File* PosixDisk::Open(const char* path, Access access) {
  // O_NONBLOCK only keeps the open from waiting for the other end of a pipe.
  int flags = access == READ ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
  int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (access == READ && (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
    int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    errno = error;  // for the caller's message
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return new PosixFile(fd);
}

File* PosixDisk::StandardOutput() {
  int fd = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
  return fd < 0 ? nullptr : new PosixFile(fd);
}

File* PosixDisk::StandardInput() {
  int fd = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
  return fd < 0 ? nullptr : new PosixFile(fd);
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

File* PosixDisk::CreateTemp(const char* near, std::string* path) {
  const char* slash = std::strrchr(near, '/');
  std::string name = slash ? std::string(near, slash + 1 - near) : "";
  name += ".tarvik-XXXXXX";
  BlockedSignals blocked;
  // A temporary that a signal could not remove is not made at all.
  int slot = FreeSlot(name.size());
  if (slot < 0) return nullptr;
  int fd = ::mkostemp(&name[0], O_CLOEXEC);
  if (fd < 0) return nullptr;
  Register(slot, name);
  *path = name;
  return new PosixFile(fd);
}

void PosixDisk::KeepTemp(const char* path) { Forget(path); }

int PosixDisk::Remove(const char* path) {
  int result = ::unlink(path) == 0 ? 0 : -1;
  Forget(path);  // gone, or not to be removed by a signal either
  return result;
}

int PosixDisk::Rename(const char* from, const char* to) {
  if (std::rename(from, to) != 0) return -1;
  Forget(from);
  return 0;
}

int PosixDisk::Link(const char* from, const char* to) {
  return ::link(from, to) == 0 ? 0 : -1;
}

bool PosixDisk::Stat(const char* path, bool follow, FileInfo* info) {
  struct stat st;
  if ((follow ? ::stat(path, &st) : ::lstat(path, &st)) != 0) return false;
  Fill(st, info);
  return true;
}

mode_t PosixDisk::NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool PosixDisk::Writable(const char* path) {
  return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0;
}

void RemoveLiveTemporaries() {
  for (int i = 0; i < LiveTemps::kSlots; ++i)
    if (live_temps.used[i]) unlink(live_temps.path[i]);
}

void PrepareProcess() {
  // Descriptors 0 to 2 stay taken, so that no output file becomes one.
  // Without a usable /dev/null, the root directory: nothing can be written
  // to it.
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF)
      if (::open("/dev/null", O_RDWR) < 0 &&
          ::open("/", O_RDONLY | O_DIRECTORY) < 0)
        break;
  // A closed pipe and the file size limit are write errors, not deaths.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = RemoveTempsAndDie;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old;
    // A signal that the caller's parent ignores stays ignored.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      continue;
    sigaction(sig, &sa, nullptr);
  }
}
