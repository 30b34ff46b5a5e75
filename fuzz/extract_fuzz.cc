// Fuzz target: extract on arbitrary bytes.
//
// The input is written to "in.eml" in a fresh directory of a MemoryDisk,
// which is made current, and extracted into its subdirectory "out" (nothing
// reaches the real file system). Afterwards: nothing
// was created beside that directory; "in.eml" is unchanged; "out" holds only
// regular files, none of them hidden (no temporary is left, no name begins
// with "."), each one that the listener heard of; the result is 0 or 1, and
// 1 only with a failure reported. The same bytes listed (--list) write
// nothing.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "mail/extract.h"
#include "tests/support/recording_reporter.h"

namespace {

class Heard : public ExtractListener {
 public:
  void Wrote(const std::string& path) override { written.insert(path); }
  void Listed(const PartListing&) override { ++listed; }
  std::set<std::string> written;
  int listed = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  MemoryDisk disk;
  enter_work_dir(disk);
  write_file(disk, "in.eml", input);
  FUZZ_CHECK(disk.MakeDir("out") == 0, "cannot make out");

  for (bool list : {false, true}) {
    RecordingReporter reports;
    Heard heard;
    ExtractOptions options;
    options.dir = "out";
    options.list = list;
    int result = extract("in.eml", options, reports, heard, disk);
    bool failed = false;
    for (const auto& r : reports.reports())
      if (r.kind == Reporter::kFailure) failed = true;
    FUZZ_CHECK(result == (failed ? 1 : 0), "result and reports disagree");
    FUZZ_CHECK(disk.open_files() == 0, "a file left open");
    std::vector<std::string> names = disk.List("out");
    for (const std::string& n : names) {
      FUZZ_CHECK(is_regular(disk, "out/" + n), "not a regular file: " + n);
      FUZZ_CHECK(n[0] != '.', "a hidden file or temporary: " + n);
      FUZZ_CHECK(heard.written.count("out/" + n) == 1, "unannounced: " + n);
    }
    if (list) FUZZ_CHECK(heard.written.empty(), "--list wrote files");
    for (const std::string& n : names) disk.Remove(("out/" + n).c_str());
  }
  FUZZ_CHECK(read_file(disk, "in.eml") == input, "the input changed");
  FUZZ_CHECK((disk.List(".") == std::vector<std::string>{"in.eml", "out"}),
             "something beside the output directory");
  check_nothing_beside_work_dir(disk);
  return 0;
}
