// MemoryDisk: a whole file system in memory behind the Disk interface, for
// the engine's tests and the fuzz targets, which then never touch the real
// file system. Directories, regular files, symbolic links, hard links and
// FIFOs, with errno set as the POSIX calls set it.
#ifndef TARVIK_TESTS_SUPPORT_MEMORY_DISK_H_
#define TARVIK_TESTS_SUPPORT_MEMORY_DISK_H_

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/disk.h"

// Paths are resolved as the kernel resolves them: from the root when they
// begin with "/", else from the current directory; repeated "/" count as
// one; "." is the directory itself and ".." its parent (the one it is in,
// not the one a link led through); links are followed within a path, and at
// its end where the call follows them (Open, Stat with `follow`, Writable),
// at most 40 in one path (then ELOOP). A trailing "/" asks for a directory.
//
// Every file belongs to the process's user and group. Permission bits count
// for a user that is not root: a file opens for reading with its owner's
// read bit, is written (Open, Writable) with its owner's write bit. With
// set_root(true) they do not count, as for root. Directories' bits never
// count. SetMode with an owner changes no owner: the user gives nothing away.
//
// A FIFO, made with MakeFifo, stands for every kOther file: opened for
// reading it is a pipe without a writer (reads give the end at once, ReadAt
// fails with ESPIPE; WaitForWriter changes nothing, as if its writer had
// come and gone); opened for writing it is refused with ENXIO (no
// reader), as PosixDisk's open without waiting is. A device, made with
// MakeDevice, stands for a kOther file that takes every write: a character
// device such as /dev/null, or a FIFO whose reader has come.
//
// Temporaries (CreateTemp) are named ".tarvik-" and six characters counted
// from the same start on every disk, so that a run repeats exactly; a
// signal removes none. An open file keeps its bytes when its names are
// removed, as on a real disk. Every file is on one device.
//
// The caller owns every File returned; none may outlive the disk. Not
// thread-safe.
class MemoryDisk : public Disk {
 public:
  MemoryDisk();
  MemoryDisk(const MemoryDisk&) = delete;
  MemoryDisk& operator=(const MemoryDisk&) = delete;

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
  // Writes into standard_output(); reads fail with EBADF. It is a pipe
  // (kOther; ReadAt fails with ESPIPE).
  File* StandardOutput() override;
  // Reads the bytes given to set_standard_input(), every file returned
  // sharing one place in them as descriptors of one pipe do; writes fail
  // with EBADF.
  File* StandardInput() override;
  // A regular file without a name, mode 0600.
  File* CreateScratch() override;
  bool Writable(const char* path) override;

  // Helpers for tests, each setting up or looking at the disk as the system
  // call of its name would, returning 0, or -1 with errno set as that call
  // sets it.

  // Makes the directory `path` with the permission bits `mode`.
  int MakeDir(const std::string& path, mode_t mode = 0755);
  // Makes `path` a symbolic link holding `target` (which need not exist).
  int MakeSymlink(const std::string& target, const std::string& path);
  // Makes the FIFO `path`, mode 0644.
  int MakeFifo(const std::string& path);
  // Makes the device `path`, mode 0666: opened for writing (WRITE or
  // WRITE_IN_PLACE) it is never emptied, and every byte written to it is
  // added to what ReadFile of it gives back, as its reader would get them.
  int MakeDevice(const std::string& path);
  // Makes the directory `path` the current one (chdir).
  int ChangeDir(const std::string& path);
  // Gives `path` (followed when a link) the permission bits `mode` (chmod).
  int ChangeMode(const std::string& path, mode_t mode);
  // Creates or empties `path` as Open(WRITE) does and writes `bytes`.
  int WriteFile(const std::string& path, const std::string& bytes);
  // The bytes of the file `path` (followed when a link) into `*bytes`;
  // fails as Open(READ) does.
  int ReadFile(const std::string& path, std::string* bytes);
  // True when `path` names anything, a dangling link included (lstat).
  bool Exists(const std::string& path);
  // The names in the directory `dir` (followed when a link), without "."
  // and "..", sorted; empty when `dir` is no directory.
  std::vector<std::string> List(const std::string& dir);

  // The umask of NewFileMode and of files made by Open and WriteFile
  // (default 022).
  void set_umask(mode_t mask) { umask_ = mask & 0777; }
  // Whether permission bits are ignored, as for root (default false).
  void set_root(bool root) { root_ = root; }
  // Everything written to StandardOutput() files.
  const std::string& standard_output() const;
  // What StandardInput() files read, from its start.
  void set_standard_input(const std::string& bytes);
  // The room that every file's FreeRoom tells: `free` bytes of `total`
  // (default: a petabyte of a petabyte). Regular files that grow take it up,
  // and a write past it fails with ENOSPC; the room of files removed or
  // emptied is not given back.
  void set_room(long long free, long long total) {
    room_->free = free;
    room_->total = total;
  }
  // The room left, what FreeRoom tells now.
  long long free_room() const { return room_->free; }
  // The files opened from this disk and not yet destroyed.
  int open_files() const { return *open_files_; }

  struct Node;  // a file of any type, an inode (public for the open files)

 private:
  // Where a path leads: the directory that holds its last element, that
  // element ("." or ".." as written; "" for the root itself), and what it
  // names (nullptr when nothing).
  struct Place;

  // Resolves `path`, following a link at its end when `follow` (or when the
  // path ends with "/"). Returns false with errno set when the path cannot
  // be walked up to its last element; a missing last element is no failure.
  bool Walk(const char* path, bool follow, Place* place);
  // Opens the file `node` for reading and/or writing.
  File* OpenNode(const std::shared_ptr<Node>& node, bool read, bool write);
  // A new node of `type`, with a fresh inode number.
  std::shared_ptr<Node> NewNode(FileInfo::Type type, mode_t mode);
  // Makes a directory, link or FIFO `node` at `path` (the common part of
  // MakeDir, MakeSymlink, MakeFifo: EEXIST when the name is taken).
  int MakeNode(const std::string& path, const std::shared_ptr<Node>& node);
  // True when the user may open `node` with the owner bits `bits`.
  bool Permits(const Node& node, mode_t bits) const;

  std::shared_ptr<Node> root_dir_;
  std::shared_ptr<Node> cwd_;
  ino_t next_ino_ = 1;
  unsigned long next_temp_ = 0;
  mode_t umask_ = 022;
  bool root_ = false;
  const uid_t uid_;
  const gid_t gid_;
  std::shared_ptr<Node> standard_output_;
  std::shared_ptr<Node> standard_input_;
  std::shared_ptr<long long> standard_input_place_;
  std::shared_ptr<int> open_files_;
  std::shared_ptr<File::Room> room_ =
      std::make_shared<File::Room>(File::Room{1LL << 50, 1LL << 50});
};

#endif  // TARVIK_TESTS_SUPPORT_MEMORY_DISK_H_
