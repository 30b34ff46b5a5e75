// The file system as the engine's streams reach it: one interface, with the
// real one in PosixDisk and fault-injecting fakes in the tests.
#ifndef TARVIK_ENGINE_DISK_H_
#define TARVIK_ENGINE_DISK_H_

#include <cstddef>

// One open file, read or written in blocks.
class File {
 public:
  virtual ~File() {}
  // Reads up to `n` bytes into `p`. Returns the number read, 0 at the end of
  // the file, or -1 on an error.
  virtual long Read(void* p, size_t n) = 0;
  // Writes `n` bytes from `p`. Returns the number written (possibly fewer than
  // `n`, then the caller writes the rest again), or -1 on an error.
  virtual long Write(const void* p, size_t n) = 0;
  // Closes the file. Returns 0, or -1 when the close reported an error (the
  // file is closed all the same).
  virtual int Close() = 0;
};

class Disk {
 public:
  enum Access { READ, WRITE, CREATE };

  virtual ~Disk() {}
  // Opens `path`: READ an existing file that is not a directory; WRITE
  // creates the file, or empties it when it exists; CREATE makes a new file
  // and fails when the name exists (a link included). Opening for writing
  // never waits for a reader of a pipe. Returns nullptr when the file cannot
  // be opened.
  virtual File* Open(const char* path, Access access) = 0;
  // Deletes `path`. Returns 0, or -1 on failure.
  virtual int Remove(const char* path) = 0;
  // Gives `from` the name `to` in one step, replacing a file `to` that
  // exists. Returns 0, or -1 on failure (then both stay as they were).
  virtual int Rename(const char* from, const char* to) = 0;
  // True when both paths exist and name one file (the same device and inode),
  // however they are spelt.
  virtual bool SameFile(const char* a, const char* b) = 0;
  // True when `path` exists and is a regular file (after following links).
  virtual bool IsRegularFile(const char* path) = 0;
};

// The real file system of the process.
class PosixDisk : public Disk {
 public:
  File* Open(const char* path, Access access) override;
  int Remove(const char* path) override;
  int Rename(const char* from, const char* to) override;
  bool SameFile(const char* a, const char* b) override;
  bool IsRegularFile(const char* path) override;
};

#endif  // TARVIK_ENGINE_DISK_H_
