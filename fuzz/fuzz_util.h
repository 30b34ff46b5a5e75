// Helpers shared by the fuzz targets: a failed check that stops the run
// (libFuzzer saves the input as a reproducer), and a sandbox of fresh
// temporary directories in which each conversion runs as its current
// directory, with a way to see what a conversion left in it and around it.
#ifndef TARVIK_FUZZ_FUZZ_UTIL_H_
#define TARVIK_FUZZ_FUZZ_UTIL_H_

#include <string>
#include <vector>

// Prints the failed condition with its place and `detail`, then aborts.
[[noreturn]] void fuzz_fail(const char* file, int line, const char* cond,
                            const std::string& detail);

#define FUZZ_CHECK(cond, detail)                               \
  do {                                                         \
    if (!(cond)) fuzz_fail(__FILE__, __LINE__, #cond, detail); \
  } while (0)

// The bytes of `path` (FUZZ_CHECK that it can be read).
std::string read_file(const std::string& path);
// Creates or truncates `path` and writes `bytes` to it.
void write_file(const std::string& path, const std::string& bytes);
// The names in directory `dir`, without "." and "..", sorted.
std::vector<std::string> list_dir(const std::string& dir);
// True when `path` is a regular file itself (not a link to one).
bool is_regular(const std::string& path);

// A root directory made under $TMPDIR (or /tmp) when the process starts, and
// in it one fresh directory per conversion. Enter() makes a new one and
// changes into it; Leave() goes back to the directory the process started in,
// checks that the root holds nothing but that one directory, and removes it.
class Sandbox {
 public:
  explicit Sandbox(const char* tag);
  ~Sandbox();

  void Enter();
  void Leave();
  const std::string& dir() const { return dir_; }  // the current one, absolute

 private:
  std::string root_;
  std::string dir_;
  int home_fd_ = -1;
};

#endif  // TARVIK_FUZZ_FUZZ_UTIL_H_
