// Sides: a file-system case set up on the real disk or on a MemoryDisk, each
// looked at through its Disk, so that a test runs every case on both and
// the MemoryDisk is held to what the kernel does.
#ifndef TARVIK_TESTS_SUPPORT_DISK_SIDES_H_
#define TARVIK_TESTS_SUPPORT_DISK_SIDES_H_

#include <string>
#include <vector>

#include "engine/disk.h"
#include "tests/support/memory_disk.h"

// A file system reached through a Disk, with the calls beside the Disk that
// make a tree and list it. Each returns 0, or -1 with errno set, as the
// system call of its name.
class Side {
 public:
  virtual ~Side() {}
  virtual Disk& disk() = 0;
  virtual int MakeDir(const std::string& path) = 0;
  virtual int MakeSymlink(const std::string& target,
                          const std::string& path) = 0;
  virtual int MakeFifo(const std::string& path) = 0;
  // The names in `dir`, sorted.
  virtual std::vector<std::string> List(const std::string& dir) = 0;
};

// The process's file system from its current directory; with `dir`, from
// the fresh directory `dir` made in it and made current while the side
// lives.
class RealSide : public Side {
 public:
  RealSide() {}
  explicit RealSide(const std::string& dir);
  ~RealSide() override;
  Disk& disk() override { return disk_; }
  int MakeDir(const std::string& path) override;
  int MakeSymlink(const std::string& target, const std::string& path) override;
  int MakeFifo(const std::string& path) override;
  std::vector<std::string> List(const std::string& dir) override;

 private:
  SystemDisk disk_;
  bool moved_ = false;  // into a directory of its own
};

// A MemoryDisk whose user is as privileged as this process, with the
// process's umask, working in a directory of its own.
class MemorySide : public Side {
 public:
  MemorySide();
  Disk& disk() override { return disk_; }
  int MakeDir(const std::string& path) override { return disk_.MakeDir(path); }
  int MakeSymlink(const std::string& target, const std::string& path) override {
    return disk_.MakeSymlink(target, path);
  }
  int MakeFifo(const std::string& path) override {
    return disk_.MakeFifo(path);
  }
  std::vector<std::string> List(const std::string& dir) override {
    return disk_.List(dir);
  }
  MemoryDisk& memory() { return disk_; }

 private:
  MemoryDisk disk_;
};

#endif  // TARVIK_TESTS_SUPPORT_DISK_SIDES_H_
