// FaultyDisk: the real disk, with faults injected on request, counting the
// files it has open so that a test can tell that a conversion closed them.
#ifndef TARVIK_TESTS_SUPPORT_FAULTY_DISK_H_
#define TARVIK_TESTS_SUPPORT_FAULTY_DISK_H_

#include <cerrno>
#include <functional>
#include <memory>
#include <string>

#include "engine/disk.h"

// Each failure sets errno as the system would: ENOSPC for a write, EIO for
// a read, a rename (one that replaces), a close or a sync.
// Writes fail with a full disk once `write_budget` bytes have been written in
// all (-1: never); reads of files whose path ends with `bad_read_suffix` fail
// once `read_budget` bytes have been read (by Read, or by ReadAt at or past
// that offset); renames and closes can be made to fail; a sync can be made to
// fail, and syncs are counted.
class FaultyDisk : public Disk {
 public:
  long write_budget = -1;
  long read_budget = -1;
  std::string bad_read_suffix;
  // ReadAt fails past read_budget only once a ReadAt has met the file's end:
  // a mail that is first read whole, then read again part by part, fails
  // in the middle of a part.
  bool fail_rereads_only = false;
  // Reads past read_budget give the end of the file instead of failing, as
  // when another process cuts the file there while it is read (its size, as
  // Info tells it, stays what it was when opened).
  bool cut_reads = false;
  bool fail_rename = false;
  bool fail_close = false;       // of files opened for writing
  bool fail_read_close = false;  // of files opened for reading
  bool fail_sync = false;
  int syncs = 0;  // the Sync calls of files opened for writing
  // The errors of a file system that has no rename without replacing
  // (EINVAL) or no hard links (EPERM): 0 for the real disk's own.
  int rename_new_error = 0;
  int link_error = 0;
  // The error with which every temporary's creation fails (a read-only or
  // unwritable directory: EROFS, EACCES); 0 for none.
  int temp_error = 0;
  // Called with the new name before every rename that replaces, as another
  // process could land a file of its own there at that moment.
  std::function<void(const char*)> before_rename;
  // Called with the path of every file opened for writing (for a temporary:
  // the path beside which it is made), before it opens.
  std::function<void(const char*)> on_open_write;

  File* Open(const char* path, Access access) override;
  int Remove(const char* path) override { return real_.Remove(path); }
  int Rename(const char* from, const char* to) override {
    if (before_rename) before_rename(to);
    if (!fail_rename) return real_.Rename(from, to);
    errno = EIO;
    return -1;
  }
  int RenameNew(const char* from, const char* to) override {
    if (!rename_new_error) return real_.RenameNew(from, to);
    errno = rename_new_error;
    return -1;
  }
  File* CreateTemp(const char* near, std::string* path) override;
  void KeepTemp(const char* path) override { real_.KeepTemp(path); }
  int Link(const char* from, const char* to) override {
    if (!link_error) return real_.Link(from, to);
    errno = link_error;
    return -1;
  }
  bool Stat(const char* path, bool follow, FileInfo* info) override {
    return real_.Stat(path, follow, info);
  }
  int ReadLink(const char* path, std::string* target) override {
    return real_.ReadLink(path, target);
  }
  mode_t NewFileMode() override { return real_.NewFileMode(); }
  // Standard output, its writes within the same budget.
  File* StandardOutput() override;
  // Standard input and scratch files; reads of standard input fail like
  // those of a file named with bad_read_suffix when the suffix is "-".
  File* StandardInput() override;
  File* CreateScratch() override;
  bool Writable(const char* path) override { return real_.Writable(path); }

  // The files opened through this disk and not yet destroyed.
  int open_files() const { return *open_files_; }

 private:
  SystemDisk real_;
  std::shared_ptr<int> open_files_ = std::make_shared<int>(0);
};

#endif  // TARVIK_TESTS_SUPPORT_FAULTY_DISK_H_
