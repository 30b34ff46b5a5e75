// The temporary directory fixture and the file helpers.
#include "tests/support/temp_dir.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#ifdef _WIN32
#include <filesystem>
#include <random>
#endif

// Gives tests file helpers and a fixture that runs each test in a directory of its own. SetUp
// notes the current directory, makes a new one under TMPDIR or /tmp and enters it; TearDown goes
// back and then deletes the tree. Relative paths given to the helpers therefore land in the test's
// directory. The current directory belongs to the whole process, so threads share the change.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  // A failed ASSERT returns from this function only; the calling test is marked failed but runs
  // on.
  ASSERT_TRUE(f) << path;
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // ASSERT needs a void function, so this is an EXPECT, and an unreadable file gives an empty
  // string.
  EXPECT_TRUE(f) << "cannot read " << path;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
#ifdef _WIN32
  // The names in UTF-8, as the engine spells them (readdir gives them in
  // the ANSI code page).
  std::error_code error;
  for (const auto& e :
       std::filesystem::directory_iterator(std::filesystem::u8path(dir), error))
    names.push_back(e.path().filename().u8string());
#else
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
#endif
  // Directory order is unspecified; sorting lets tests compare the whole list. A directory that
  // cannot be opened gives an empty one.
  std::sort(names.begin(), names.end());
  return names;
}

void TempDirTest::SetUp() {
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  old_cwd_ = cwd;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvik-test-XXXXXX";
  // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer ending in a
  // null.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
#ifdef _WIN32
  // Windows has no mkdtemp: a random name, made only where none is.
  std::random_device random;
  bool made = false;
  for (int tries = 0; tries < 100 && !made; ++tries) {
    std::string name = pattern.substr(0, pattern.size() - 6);
    for (int i = 0; i < 6; ++i)
      name += "abcdefghijklmnopqrstuvwxyz"[random() % 26];
    std::error_code error;
    // create_directory gives false for a name that exists already, which sends the loop on to
    // another name.
    made = std::filesystem::create_directory(name, error);
    if (made) dir_ = name;
  }
  ASSERT_TRUE(made) << pattern;
#else
  ASSERT_TRUE(mkdtemp(buf.data()));
  dir_ = buf.data();
#endif
  ASSERT_EQ(0, chdir(dir_.c_str()));
}

void TempDirTest::TearDown() {
  ASSERT_EQ(0, chdir(old_cwd_.c_str()));
#ifdef _WIN32
  // A read-only file is removed only once it may be written.
  namespace fs = std::filesystem;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir_))
    fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
  std::error_code error;
  fs::remove_all(dir_, error);
  EXPECT_FALSE(error) << dir_ << ": " << error.message();
#else
  // Deleting an entry needs write permission on its directory, so rights that a test took away are
  // restored before rm runs.
  std::string cmd = "chmod -R u+rwx '" + dir_ + "' && rm -rf '" + dir_ + "'";
  EXPECT_EQ(0, std::system(cmd.c_str()));
#endif
}
