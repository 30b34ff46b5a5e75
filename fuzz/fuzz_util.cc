// The shared helpers of the fuzz targets.
#include "fuzz/fuzz_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

void fuzz_fail(const char* file, int line, const char* cond,
               const std::string& detail) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n  %s\n", file, line, cond,
               detail.c_str());
  std::abort();
}

std::string read_file(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  FUZZ_CHECK(f != nullptr, "cannot read " + path);
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}

void write_file(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr, "cannot create " + path);
  FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(),
             "cannot write " + path);
  FUZZ_CHECK(std::fclose(f) == 0, "cannot close " + path);
}

std::vector<std::string> list_dir(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  FUZZ_CHECK(d != nullptr, "cannot list " + dir);
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

bool is_regular(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
  return std::remove(path);
}

void remove_tree(const std::string& path) {
  nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

Sandbox::Sandbox(const char* tag) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") +
                        "/tarvik-fuzz-" + tag + "-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  FUZZ_CHECK(mkdtemp(buf.data()) != nullptr, "cannot make " + pattern);
  root_ = buf.data();
  home_fd_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  FUZZ_CHECK(home_fd_ >= 0, "cannot open the current directory");
}

Sandbox::~Sandbox() {
  if (home_fd_ >= 0) {
    if (fchdir(home_fd_) != 0) std::perror("fchdir");
    close(home_fd_);
  }
  remove_tree(root_);
}

void Sandbox::Enter() {
  std::string pattern = root_ + "/XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  FUZZ_CHECK(mkdtemp(buf.data()) != nullptr, "cannot make " + pattern);
  dir_ = buf.data();
  FUZZ_CHECK(chdir(dir_.c_str()) == 0, "cannot enter " + dir_);
}

void Sandbox::Leave() {
  FUZZ_CHECK(fchdir(home_fd_) == 0, "cannot go back to the start directory");
  std::vector<std::string> around = list_dir(root_);
  std::string name = dir_.substr(root_.size() + 1);
  std::string seen;
  for (const std::string& n : around) seen += " \"" + n + "\"";
  FUZZ_CHECK(
      around.size() == 1 && around[0] == name,
      "something was created outside the conversion's directory:" + seen);
  remove_tree(dir_);
}
