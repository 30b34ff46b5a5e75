// The shared helpers of the fuzz targets.
#include "fuzz/fuzz_util.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// The helpers that work on the disk return no error codes: a step that fails goes through
// FUZZ_CHECK to fuzz_fail, which ends the process. Only is_regular hands its answer back, for the
// caller to check.
void fuzz_fail(const char* file, int line, const char* cond,
               const std::string& detail) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n  %s\n", file, line, cond,
               detail.c_str());
  std::abort();
}

void enter_work_dir(MemoryDisk& disk) {
  FUZZ_CHECK(disk.MakeDir(kWorkDir) == 0 && disk.ChangeDir(kWorkDir) == 0,
             std::string("cannot enter ") + kWorkDir);
}

void check_nothing_beside_work_dir(MemoryDisk& disk) {
  std::vector<std::string> around = disk.List("/");
  std::string seen;
  for (const std::string& n : around) seen += " \"" + n + "\"";
  // The size test comes first, so around[0] is not read from an empty listing. Names come without
  // the slash: "/" + "conversion" matches kWorkDir.
  FUZZ_CHECK(
      around.size() == 1 && "/" + around[0] == kWorkDir,
      "something was created outside the conversion's directory:" + seen);
}

std::string read_file(MemoryDisk& disk, const std::string& path) {
  std::string bytes;
  FUZZ_CHECK(disk.ReadFile(path, &bytes) == 0, "cannot read " + path);
  return bytes;
}

void write_file(MemoryDisk& disk, const std::string& path,
                const std::string& bytes) {
  FUZZ_CHECK(disk.WriteFile(path, bytes) == 0, "cannot write " + path);
}

bool is_regular(MemoryDisk& disk, const std::string& path) {
  FileInfo info;
  // A failed Stat gives false before info.type is looked at.
  return disk.Stat(path.c_str(), false, &info) &&
         info.type == FileInfo::kRegular;
}
