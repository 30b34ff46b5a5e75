// Helpers shared by the fuzz targets: a failed check that stops the run
// (libFuzzer saves the input as a reproducer), and the files of a run on a
// MemoryDisk, in whose one directory the run happens without touching the
// real file system, with a way to see what it left there and around it.
#ifndef TARVIK_FUZZ_FUZZ_UTIL_H_
#define TARVIK_FUZZ_FUZZ_UTIL_H_

#include <string>

#include "tests/support/memory_disk.h"

// Prints the failed condition with its place and `detail`, then aborts.
[[noreturn]] void fuzz_fail(const char* file, int line, const char* cond,
                            const std::string& detail);

#define FUZZ_CHECK(cond, detail)                               \
  do {                                                         \
    if (!(cond)) fuzz_fail(__FILE__, __LINE__, #cond, detail); \
  } while (0)

// The directory of a MemoryDisk in which a run happens, alone at its root.
inline constexpr char kWorkDir[] = "/conversion";

// Makes the empty directory kWorkDir the current one of the fresh `disk`.
void enter_work_dir(MemoryDisk& disk);
// FUZZ_CHECKs that the root of `disk` holds nothing but kWorkDir.
void check_nothing_beside_work_dir(MemoryDisk& disk);
// The bytes of `path` on `disk` (FUZZ_CHECK that it can be read).
std::string read_file(MemoryDisk& disk, const std::string& path);
// Creates or empties `path` on `disk` and writes `bytes` to it.
void write_file(MemoryDisk& disk, const std::string& path,
                const std::string& bytes);
// True when `path` on `disk` is a regular file itself (not a link to one).
bool is_regular(MemoryDisk& disk, const std::string& path);

#endif  // TARVIK_FUZZ_FUZZ_UTIL_H_
