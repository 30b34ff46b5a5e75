// Fuzz target: extract on arbitrary bytes.
//
// The input is written to "in.eml" in a fresh directory of a MemoryDisk,
// which is made current, and extracted into its subdirectory "out" (nothing
// reaches the real file system). Afterwards: nothing
// was created beside that directory; "in.eml" is unchanged; "out" holds only
// regular files, none of them hidden (no temporary is left, no name begins
// with "."), each one that the listener heard of; the result is 0 or 1, and
// 1 only with a failure reported. The same bytes listed (--list) write
// nothing, and list the files that were written, with their sizes, when
// neither pass failed; so do they with the forwarded messages and the text
// written too.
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
  void Wrote(const PartListing& part) override {
    written.insert(part.file);
    files.push_back({part.name, part.size});
  }
  void Listed(const PartListing& part) override {
    ++listed;
    if (!part.name.empty()) files.push_back({part.name, part.size});
  }
  std::set<std::string> written;
  int listed = 0;
  // The name and size of each file written, or listed with a name.
  std::vector<std::pair<std::string, long long>> files;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  MemoryDisk disk;
  enter_work_dir(disk);
  write_file(disk, "in.eml", input);
  FUZZ_CHECK(disk.MakeDir("out") == 0, "cannot make out");

  // Plain, then with the forwarded messages and the text too; each pass
  // lists what the one before it wrote, file for file and size for size.
  std::vector<std::pair<std::string, long long>> wrote;
  bool wrote_cleanly = false;
  // Read once for the whole run, as tarvik-cli reads it once for its FILEs.
  static MimeExtensions extensions;
  for (int pass = 0; pass < 4; ++pass) {
    const bool list = pass % 2 == 1;
    RecordingReporter reports;
    Heard heard;
    ExtractOptions options;
    options.dir = "out";
    options.list = list;
    options.messages = options.text = pass >= 2;
    options.extensions = &extensions;
    int result = extract("in.eml", options, reports, heard, disk);
    bool failed = false;
    for (const auto& r : reports.reports())
      if (r.kind == Reporter::kFailure) failed = true;
    FUZZ_CHECK(result == (failed ? 1 : 0), "result and reports disagree");
    if (!list) {
      wrote = heard.files;
      wrote_cleanly = !failed;
      for (const auto& [name, size] : heard.files)
        FUZZ_CHECK(static_cast<long long>(
                       read_file(disk, "out/" + name).size()) == size ||
                       name.empty(),
                   "a size told wrong: " + name);
    } else if (wrote_cleanly && !failed) {
      FUZZ_CHECK(heard.files == wrote, "the listing is not what was written");
    }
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
