// Shared helpers of the tests: a fresh temporary current directory for each
// conversion test, with the recording backend installed; small file helpers;
// and FaultyDisk, a disk that fails on request.
#ifndef TARVIK_TESTS_TEST_UTIL_H_
#define TARVIK_TESTS_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/disk.h"
#include "platform/recording_backend.h"
#include "shell/tarvik_window.h"

// Writes `bytes` to `path`, replacing it.
void WriteFile(const std::string& path, const std::string& bytes);
// The bytes of `path`; fails the test when it cannot be read.
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// The names in the current directory, sorted.
std::vector<std::string> ListDir();

// Each test runs in a new empty directory made current, with a RecordingBackend
// receiving every box and beep, and a TMyWindow without a window (HWindow 0).
// Everything is removed afterwards.
class ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // code_main as the Decode command calls it; `out` receives fileOut.
  int Decode(const std::string& path, std::string* out = nullptr);
  // code_main as the Encode command calls it, into `dest`.
  int Encode(const std::string& path, const std::string& dest);
  // The recorded boxes and beeps, one line each ("beep 16",
  // "box 16 Error|Couldn't open file for output.").
  std::vector<std::string> Messages() const { return recording_.Lines(); }

  std::string dir_;  // the temporary directory, absolute
  RecordingBackend recording_;
  TMyWindow window_{nullptr, "Tarvik"};

 private:
  std::string old_cwd_;
  MessageBackend* old_backend_ = nullptr;
};

// The real disk, with faults injected on request: writes fail with a full
// disk once `write_budget` bytes have been written in all (-1: never); reads
// of files whose path ends with `bad_read_suffix` fail once `read_budget`
// bytes have been read; renames and closes can be made to fail.
class FaultyDisk : public Disk {
 public:
  long write_budget = -1;
  long read_budget = -1;
  std::string bad_read_suffix;
  bool fail_rename = false;
  bool fail_close = false;

  File* Open(const char* path, Access access) override;
  int Remove(const char* path) override { return real_.Remove(path); }
  int Rename(const char* from, const char* to) override {
    return fail_rename ? -1 : real_.Rename(from, to);
  }
  bool SameFile(const char* a, const char* b) override {
    return real_.SameFile(a, b);
  }
  bool IsRegularFile(const char* path) override {
    return real_.IsRegularFile(path);
  }
  // Called with the path of every file opened for writing, before it opens.
  std::function<void(const char*)> on_open_write;

 private:
  PosixDisk real_;
};

#endif  // TARVIK_TESTS_TEST_UTIL_H_
