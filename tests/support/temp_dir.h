// Each test in a fresh empty directory made current, removed afterwards;
// and small file helpers that fail the test when a file cannot be used.
#ifndef TARVIK_TESTS_SUPPORT_TEMP_DIR_H_
#define TARVIK_TESTS_SUPPORT_TEMP_DIR_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Writes `bytes` to `path`, replacing it.
void WriteFile(const std::string& path, const std::string& bytes);
// The bytes of `path`; fails the test when it cannot be read.
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// The names in the directory `dir` (the current one by default), sorted,
// without "." and "..".
std::vector<std::string> ListDir(const std::string& dir = ".");

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string dir_;  // the temporary directory, absolute

 private:
  std::string old_cwd_;
};

#endif  // TARVIK_TESTS_SUPPORT_TEMP_DIR_H_
