// The file system as the engine reaches it: one interface, with the real one
// in PosixDisk (Win32Disk on Windows) and a fault-injecting one in the tests
// (tests/support/).
#ifndef TARVIK_ENGINE_DISK_H_
#define TARVIK_ENGINE_DISK_H_

#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <string>

#ifdef _WIN32
// Windows knows no owners by number: a file's are always 0, and are never
// set.
typedef unsigned int uid_t;
typedef unsigned int gid_t;
#endif

// What a path or an open file is, as stat tells.
struct FileInfo {
  enum Type {
    kRegular,
    kDirectory,
    kSymlink,
    kOther
  };  // kOther: a FIFO,
      // socket or device
  Type type = kOther;
  // On Windows the volume's serial number and the file's 64-bit index
  // (its ino_t holds 16 bits).
  unsigned long long dev = 0;
  unsigned long long ino = 0;
  mode_t mode = 0;  // the permission bits only
  uid_t uid = 0;
  gid_t gid = 0;
  long long size = -1;  // bytes, of a regular file; -1 for any other

  // The same file: the same device and inode.
  bool Same(const FileInfo& o) const { return dev == o.dev && ino == o.ino; }
};

// One open file, read or written in blocks.
class File {
 public:
  virtual ~File() {}
  // Reads up to `n` bytes into `p`. Returns the number read, 0 at the end of
  // the file, or -1 on an error; EINTR when a signal came while the read
  // waited (for a pipe or a terminal): the caller reads again, or stops
  // when that signal asked it to.
  virtual long Read(void* p, size_t n) = 0;
  // Reads up to `n` bytes at `offset` into `p`, without moving the place of
  // Read (pread). Returns the number read, 0 at or past the end, or -1 on an
  // error (ESPIPE for a pipe or a terminal). For a file read in parts by
  // offset, such as a mail being parsed.
  virtual long ReadAt(void* p, size_t n, long long offset) = 0;
  // Writes `n` bytes from `p`. Returns the number written (possibly fewer than
  // `n`, then the caller writes the rest again), or -1 on an error.
  virtual long Write(const void* p, size_t n) = 0;
  // Makes what was written durable (fdatasync). Returns 0, or -1.
  virtual int Sync() = 0;
  // What the open file is. Returns 0, or -1.
  virtual int Info(FileInfo* info) = 0;
  // Gives the file the permission bits `mode` and, when `owner` is set, the
  // owner and group of `like` where the process may (a refusal to change the
  // owner is not an error). Returns 0, or -1 when the mode could not be set.
  virtual int SetMode(mode_t mode, const FileInfo* owner) = 0;
  // Closes the file. Returns 0, or -1 when the close reported an error (the
  // file is closed all the same).
  virtual int Close() = 0;

  // The room on the file system that holds the file, as statvfs tells it.
  struct Room {
    long long free = -1;   // bytes a process without privileges may still
                           // write
    long long total = -1;  // bytes of the whole file system
  };
  // Fills `*room` for the file system that holds this file (fstatvfs).
  // Returns 0, or -1 with errno set.
  virtual int FreeRoom(Room* room) = 0;
  // For a FIFO that may have been opened before its writer came (Disk::Open
  // never waits): makes Read wait for the writer, as a blocking open would,
  // so that Read returns the writer's bytes, or 0 once a writer has come and
  // gone, instead of 0 at once. A pipe whose writer never comes is then
  // waited for until the process ends. No effect on any other file. Returns
  // 0, or -1 with errno set when what the file is cannot be told.
  virtual int WaitForWriter() = 0;
  // Where Read goes on from (lseek's current offset). Returns it, or -1
  // with errno set (ESPIPE for a pipe). The default knows none.
  virtual long long Position() {
    errno = ESPIPE;
    return -1;
  }
  // Waits at most `timeout_ms` milliseconds for Read to have something to
  // give (bytes, the end, or an error), so that a reader of a pipe can look
  // now and then whether it is still wanted. Returns 1 when Read will not
  // wait, 0 when the time ran out (or a signal came), -1 with errno set.
  // The default: a file whose reads never wait.
  virtual int WaitReadable(int timeout_ms) {
    (void)timeout_ms;
    return 1;
  }
};

class Disk {
 public:
  // CREATE_NEW: like WRITE, but only a file that does not exist yet is
  // made (EEXIST otherwise), and never through a link at the name.
  // WRITE_IN_PLACE: an existing file (a device, FIFO or socket) written as
  // it is: nothing is made (ENOENT) or emptied.
  enum Access { READ, WRITE, CREATE_NEW, WRITE_IN_PLACE };

  virtual ~Disk() {}
  // Opens `path`: READ an existing file that is not a directory, never
  // waiting for the writer of a pipe; WRITE creates the file, or empties it
  // when it exists, and WRITE_IN_PLACE opens it as it is, both never
  // waiting for the reader of a pipe (ENXIO for a FIFO without one).
  // Returns nullptr when the file cannot be opened, with errno telling why
  // (EISDIR for a directory).
  virtual File* Open(const char* path, Access access) = 0;
  // Creates a new file beside `near` (in its directory), with a hidden name
  // of its own (".tarvik-" and six characters), readable and writable by the
  // owner only, never through a link. `*path` receives its path. Until the
  // file is renamed or removed, an interrupted process removes it (see
  // PrepareProcess in engine/process.h). Returns nullptr on failure.
  virtual File* CreateTemp(const char* near, std::string* path) = 0;
  // Creates a new file without a name in the directory of `near`, for
  // writing, with the permission bits `mode` less the process's umask
  // (Linux's O_TMPFILE): it takes a name only through LinkUnnamed or
  // LinkUnnamedTemp, and is gone when it is closed without one, so nothing
  // is left of it whenever the process ends. Returns nullptr where the file
  // system has no such files, or on any other failure, errno telling why:
  // then CreateTemp is the way. The default has none (EOPNOTSUPP).
  virtual File* CreateUnnamed(const char* /*near*/, mode_t /*mode*/) {
    errno = EOPNOTSUPP;
    return nullptr;
  }
  // Gives `file`, open from CreateUnnamed and still without a name, the
  // name `to`, only if `to` does not exist: never replacing a file, nor one
  // that another process makes at the same moment. Returns 0, or -1 with
  // errno set (EEXIST when `to` exists).
  virtual int LinkUnnamed(File* /*file*/, const char* /*to*/) {
    errno = EOPNOTSUPP;
    return -1;
  }
  // Gives `file`, as for LinkUnnamed, a hidden name of its own beside
  // `near`, as CreateTemp names a temporary and with its guarantees (an
  // interrupted process removes it), into `*path`. Returns 0, or -1 with
  // errno set.
  virtual int LinkUnnamedTemp(File* /*file*/, const char* /*near*/,
                              std::string* /*path*/) {
    errno = EOPNOTSUPP;
    return -1;
  }
  // Makes the temporary `path` (from CreateTemp) one to stay: an interrupted
  // process no longer removes it.
  virtual void KeepTemp(const char* path) = 0;
  // Deletes `path`. Returns 0, or -1 on failure.
  virtual int Remove(const char* path) = 0;
  // Gives `from` the name `to` in one step, replacing a file `to` that
  // exists (a link at `to` is replaced, never followed). Returns 0, or -1 on
  // failure (then both stay as they were).
  virtual int Rename(const char* from, const char* to) = 0;
  // Gives `from` the name `to` in one step only if `to` does not exist
  // (renameat2 with RENAME_NOREPLACE). Returns 0, or -1 on failure: EEXIST
  // when `to` exists; EINVAL, ENOSYS or EOPNOTSUPP where the file system
  // cannot rename so (then another way is to be taken).
  virtual int RenameNew(const char* from, const char* to) = 0;
  // Gives the file `from` the second name `to`, which must not exist yet.
  // Returns 0, or -1 on failure (EEXIST when `to` exists; EPERM or
  // EOPNOTSUPP where the file system has no hard links).
  virtual int Link(const char* from, const char* to) = 0;
  // What `path` names, following links when `follow`. False when it names
  // nothing (or cannot be looked at).
  virtual bool Stat(const char* path, bool follow, FileInfo* info) = 0;
  // The text of the link `path` (readlink) into `*target`. Returns 0, or
  // -1 with errno set (EINVAL when `path` is no link).
  virtual int ReadLink(const char* path, std::string* target) = 0;
  // The permission bits of a new file: 0666 less the process's umask
  // (PosixDisk reads the umask once, at the first question, and keeps it:
  // nothing in Tarvik changes it, and a disk then serves many threads).
  virtual mode_t NewFileMode() = 0;
  // A file that writes to the process's standard output (closing it leaves
  // standard output open). Returns nullptr on failure.
  virtual File* StandardOutput() = 0;
  // A file that reads the process's standard input (closing it leaves
  // standard input open); a pipe there is made to hold 1 MiB where the
  // system lets it, so that reads of that much find it full. Returns
  // nullptr on failure.
  virtual File* StandardInput() = 0;
  // A new file without a name, for reading and writing (a copy of an input
  // that can be read only once, such as a pipe), in the directory of
  // temporary files (TMPDIR, else /tmp); it is gone once closed. On
  // PosixDisk one thread may write it (Write, FreeRoom) while others read
  // by offset (ReadAt, Info) what was written before, as extract's copy of
  // a pipe is read while it is made; Win32Disk's ReadAt moves the handle's
  // place for a moment, so there reads and writes must not meet. Returns
  // nullptr on failure, with errno telling why.
  virtual File* CreateScratch() = 0;
  // True when the process may write the existing file `path`.
  virtual bool Writable(const char* path) = 0;

  // A disk whose relative paths lead from the directory `dir` as it is now,
  // wherever it is moved or whatever takes its name later (PosixDisk holds
  // a descriptor of it); absolute paths stay as they are. This disk must
  // outlive it; the caller owns it, and the files it opens must not outlive
  // it. Returns nullptr when `dir` is no directory that can be opened, with
  // errno telling why. The default joins `dir` before each relative path,
  // which is right for a disk on which nothing else moves.
  virtual Disk* OpenDirectory(const char* dir);

  // True when both paths exist and name one file, however they are spelt.
  bool SameFile(const char* a, const char* b) {
    FileInfo ia, ib;
    return Stat(a, true, &ia) && Stat(b, true, &ib) && ia.Same(ib);
  }
};

#ifdef _WIN32

// The real file system of the process on Windows: the wide calls of
// kernel32 (CreateFileW, MoveFileExW, ...), each UTF-8 path converted to
// UTF-16, so that any name works. What Windows does not have behaves as
// PosixDisk's fallbacks do: no files without a name (CreateUnnamed fails,
// so every output is a hidden temporary), no FIFOs (WaitForWriter does
// nothing), no umask (NewFileMode is 0666), no owners by number, and no
// links read (ReadLink fails with EINVAL). The permission bits are the
// read-only attribute: a file without 0200 is read-only. Files are opened
// with share modes that keep two runs apart: a file read may be read, and
// renamed or removed, by others, never written; a file written is neither
// read nor written by others until it is closed. OpenDirectory is the
// default, which joins the directory before each relative path.
class Win32Disk : public Disk {
 public:
  Win32Disk() = default;
  Win32Disk(const Win32Disk&) = delete;
  Win32Disk& operator=(const Win32Disk&) = delete;

  File* Open(const char* path, Access access) override;
  File* CreateTemp(const char* near, std::string* path) override;
  void KeepTemp(const char* path) override;
  int Remove(const char* path) override;
  int Rename(const char* from, const char* to) override;
  int RenameNew(const char* from, const char* to) override;
  int Link(const char* from, const char* to) override;
  bool Stat(const char* path, bool follow, FileInfo* info) override;
  int ReadLink(const char* path, std::string* target) override;
  mode_t NewFileMode() override;
  File* StandardOutput() override;
  File* StandardInput() override;
  File* CreateScratch() override;
  bool Writable(const char* path) override;
};

// The disk of the system the program runs on.
using SystemDisk = Win32Disk;

#else  // !_WIN32

// The real file system of the process.
class PosixDisk : public Disk {
 public:
  PosixDisk() = default;
  ~PosixDisk() override;
  PosixDisk(const PosixDisk&) = delete;
  PosixDisk& operator=(const PosixDisk&) = delete;

  Disk* OpenDirectory(const char* dir) override;
  File* Open(const char* path, Access access) override;
  File* CreateTemp(const char* near, std::string* path) override;
  File* CreateUnnamed(const char* near, mode_t mode) override;
  int LinkUnnamed(File* file, const char* to) override;
  int LinkUnnamedTemp(File* file, const char* near, std::string* path) override;
  void KeepTemp(const char* path) override;
  int Remove(const char* path) override;
  int Rename(const char* from, const char* to) override;
  int RenameNew(const char* from, const char* to) override;
  int Link(const char* from, const char* to) override;
  bool Stat(const char* path, bool follow, FileInfo* info) override;
  int ReadLink(const char* path, std::string* target) override;
  mode_t NewFileMode() override;
  File* StandardOutput() override;
  File* StandardInput() override;
  File* CreateScratch() override;
  bool Writable(const char* path) override;

 private:
  // Relative paths from the directory `dir_fd`, which this disk owns; the
  // umask as `parent` read it.
  PosixDisk(int dir_fd, const PosixDisk& parent)
      : dir_(dir_fd),
        new_file_mode_(parent.new_file_mode_),
        unnamed_(parent.unnamed_.load()) {}
  // The directory that relative paths lead from, for the *at calls.
  int at() const;
  // The directory of `near` (its part before the last "/"; "." for none).
  static std::string DirectoryOf(const char* near);
  // A hidden name beside `near` for a temporary, registered so that a
  // signal removes it, made by `make(name)` (0, or -1 with errno set; it is
  // called again for another name after EEXIST). REQUIRES: `path` receives
  // the name; -1 with errno set when no name could be made.
  template <typename Make>
  int MakeTemp(const char* near, std::string* path, Make make);

  int dir_ = -1;  // -1: the current directory
  // 0666 less the umask, read at the first question: reading it sets it.
  mode_t new_file_mode_ = static_cast<mode_t>(-1);
  // Whether files without a name are made and named here; learnt at the
  // first one, and given up once refused (by any of the threads that share
  // the disk).
  enum Unnamed { kUnknown, kYes, kNo };
  std::atomic<int> unnamed_{kUnknown};
};

// The disk of the system the program runs on.
using SystemDisk = PosixDisk;

#endif  // _WIN32

#endif  // TARVIK_ENGINE_DISK_H_
