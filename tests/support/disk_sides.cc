// The two sides of a file-system case.
#include "tests/support/disk_sides.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

// Sets up a case on either side: RealSide makes system calls, in a fresh directory that it enters
// and leaves again by "..", while MemorySide copies the process's umask and root status to its
// disk.
RealSide::RealSide(const std::string& dir) : moved_(true) {
  EXPECT_EQ(0, mkdir(dir.c_str(), 0755)) << dir;
  EXPECT_EQ(0, chdir(dir.c_str())) << dir;
}

RealSide::~RealSide() {
  if (moved_) {
    EXPECT_EQ(0, chdir(".."));
  }
}

int RealSide::MakeDir(const std::string& path) {
  return mkdir(path.c_str(), 0755);
}

int RealSide::MakeSymlink(const std::string& target, const std::string& path) {
  return symlink(target.c_str(), path.c_str());
}

int RealSide::MakeFifo(const std::string& path) {
  return mkfifo(path.c_str(), 0644);
}

std::vector<std::string> RealSide::List(const std::string& dir) {
  return ListDir(dir);
}

MemorySide::MemorySide() {
  // The umask can be read only by setting it, so it is put back at once.
  mode_t mask = umask(0);
  umask(mask);
  disk_.set_umask(mask);
  disk_.set_root(geteuid() == 0);
  EXPECT_EQ(0, disk_.MakeDir("/home"));
  EXPECT_EQ(0, disk_.ChangeDir("/home"));
}
