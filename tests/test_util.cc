// The shared test helpers.
#include "tests/test_util.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/message_box.h"

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(f) << path;
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that can't be opened marks the test as failed but does not stop it, and the result is
// then an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  EXPECT_TRUE(f) << "cannot read " << path;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::vector<std::string> ListDir() {
  std::vector<std::string> names;
  if (DIR* d = opendir(".")) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  // readdir gives names in no fixed order; sorting lets a test compare the result with a literal
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

void ConversionTest::SetUp() {
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  old_cwd_ = cwd;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvik-test-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable, NUL-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  ASSERT_TRUE(mkdtemp(buf.data()));
  dir_ = buf.data();
  ASSERT_EQ(0, chdir(dir_.c_str()));
  old_backend_ = SetMessageBackend(&recording_);
}

void ConversionTest::TearDown() {
  window_.Streams().CloseAll();
  SetMessageBackend(old_backend_);
  // Leaves the directory before it is deleted. The chmod gives back permissions a test may have
  // taken away, which could keep rm from emptying a subdirectory.
  ASSERT_EQ(0, chdir(old_cwd_.c_str()));
  std::string cmd = "chmod -R u+rwx '" + dir_ + "' && rm -rf '" + dir_ + "'";
  EXPECT_EQ(0, std::system(cmd.c_str()));
}

int ConversionTest::Decode(const std::string& path, std::string* out) {
  // At least 80 bytes, more for a long path: 100 characters give 101 with the NUL. Zero-filled, so
  // `out` becomes "" when nothing is written.
  std::vector<char> dest(std::max<size_t>(80, path.size() + 1), '\0');
  int result = window_.code_main(0, path.c_str(), dest.data());
  if (out) *out = dest.data();
  return result;
}

int ConversionTest::Encode(const std::string& path, const std::string& dest) {
  return window_.code_main(1, path.c_str(), const_cast<char*>(dest.c_str()));
}

namespace {

// Owns `real` and passes calls on to it until a budget is used up; a negative budget sets no
// limit. The write budget is shared through a pointer by all files of one FaultyDisk, while each
// file counts down its own read budget.
class FaultyFile : public File {
 public:
  FaultyFile(File* real, long* write_budget, long read_budget, bool fail_close)
      : real_(real), write_budget_(write_budget), read_budget_(read_budget),
        fail_close_(fail_close) {}
  ~FaultyFile() override { delete real_; }

  long Read(void* p, size_t n) override {
    if (read_budget_ >= 0) {
      if (read_budget_ == 0) return -1;
      n = std::min<size_t>(n, static_cast<size_t>(read_budget_));
    }
    long got = real_->Read(p, n);
    if (got > 0 && read_budget_ >= 0) read_budget_ -= got;
    return got;
  }

  long Write(const void* p, size_t n) override {
    if (*write_budget_ >= 0) {
      if (*write_budget_ == 0) return -1;
      // The last write is cut short before writes fail: with 10 bytes left, a write of 16 puts 10,
      // and the next returns -1.
      n = std::min<size_t>(n, static_cast<size_t>(*write_budget_));
    }
    long put = real_->Write(p, n);
    if (put > 0 && *write_budget_ >= 0) *write_budget_ -= put;
    return put;
  }

  int Close() override {
    // The real file is closed even when a failure is reported.
    int r = real_->Close();
    return fail_close_ ? -1 : r;
  }

 private:
  File* real_;
  long* write_budget_;
  long read_budget_;
  bool fail_close_;
};

bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

File* FaultyDisk::Open(const char* path, Access access) {
  if (access != READ && on_open_write) on_open_write(path);
  File* f = real_.Open(path, access);
  if (!f) return nullptr;
  // Every path ends with an empty suffix, so that case is excluded first.
  bool bad = access == READ && !bad_read_suffix.empty() &&
             ends_with(path, bad_read_suffix);
  // The file keeps a pointer into this disk, which must therefore outlive it.
  return new FaultyFile(f, &write_budget, bad ? read_budget : -1,
                        access != READ && fail_close);
}
