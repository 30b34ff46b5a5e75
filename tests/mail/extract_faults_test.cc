// extract when reading the mail fails: in the middle of a part, while the
// structure is parsed, or at the start. A read that failed is no end of the
// part: its file is not written, and the failure gives the system's reason.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mail/extract.h"
#include "tests/support/base64_model.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/sample_mail.h"
#include "tests/support/temp_dir.h"
#include "tests/support/written_files.h"

namespace {

// A message whose one attachment, a.bin, is `body` in `encoding`.
std::string Message(const std::string& encoding, const std::string& body) {
  return kMixedHead +
         "--b\nContent-Type: application/octet-stream\n"
         "Content-Disposition: attachment; filename=a.bin\n"
         "Content-Transfer-Encoding: " +
         encoding + "\n\n" + body + "--b--\n";
}

class ExtractFaultsTest : public TempDirTest {};

TEST_F(ExtractFaultsTest, AReadThatFailsIsReportedAndLeavesNoFile) {
  const std::string bytes(200000, 'x');
  const std::string lines = [] {
    std::string s;
    for (int i = 0; i < 5000; ++i)
      s += "line of text " + std::to_string(i) + "\n";
    return s;
  }();
  std::string uu;
  for (int i = 0; i < 3000; ++i) uu += "M" + std::string(60, '!') + "\n";
  const struct {
    const char* what;
    std::string mail;
    long fail_at;  // the offset at which reads start to fail
    bool rereads;  // only once the mail has been read whole
  } cases[] = {
      // Regression: a failed read ended the part, which landed short.
      {"inside a Base64 part", Message("base64", ModelBody(bytes)),
       static_cast<long>(kMixedHead.size()) + 100000, true},
      {"inside a text part of an mbox",
       "From a@example.org Tue Dec 22 08:00:00 2026\n" + Message("8bit", lines),
       static_cast<long>(kMixedHead.size()) + 30000, true},
      {"inside a uuencoded block",
       Message("x-uuencode", "begin 644 a.bin\n" + uu + "end\n"),
       static_cast<long>(kMixedHead.size()) + 50000, true},
      // The structure cannot be read: nothing is visited.
      {"while it is parsed", Message("base64", ModelBody(bytes)),
       static_cast<long>(kMixedHead.size()) + 100000, false},
      {"at the start", Message("base64", ModelBody(bytes)), 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("in.eml", c.mail);
    ASSERT_LT(c.fail_at, static_cast<long>(c.mail.size()));
    FaultyDisk disk;
    disk.bad_read_suffix = "in.eml";
    disk.read_budget = c.fail_at;
    disk.fail_rereads_only = c.rereads;
    RecordingReporter reporter;
    WrittenFiles written;
    ExtractOptions options;
    EXPECT_EQ(1, extract("in.eml", options, reporter, written, disk));
    ASSERT_FALSE(reporter.reports().empty());
    const auto& last = reporter.reports().back();
    EXPECT_EQ(Reporter::kFailure, last.kind);
    EXPECT_EQ("Cannot read the file.", last.text);
    EXPECT_EQ("in.eml", last.caption);
    EXPECT_EQ(EIO, last.error);
    EXPECT_TRUE(written.paths.empty());
    EXPECT_EQ((std::vector<std::string>{"in.eml"}), ListDir());
    EXPECT_EQ(0, disk.open_files());
  }
}

// Regression: a full disk, a read-only or unwritable directory and the
// file size limit gave "Cannot write out/a.bin." without a reason.
TEST_F(ExtractFaultsTest, AFileThatCannotBeWrittenSaysWhy) {
  WriteFile("in.eml", Message("base64", ModelBody(std::string(5000, 'x'))));
  ASSERT_EQ(0, mkdir("out", 0755));
  const struct {
    const char* what;
    int temp_error;
    long write_budget;
    bool size_limit;
    int error;
  } cases[] = {
      {"a full disk", 0, 100, false, ENOSPC},
      {"a read-only file system", EROFS, -1, false, EROFS},
      {"a directory that may not be written", EACCES, -1, false, EACCES},
      {"the file size limit", 0, -1, true, EFBIG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FaultyDisk disk;
    disk.temp_error = c.temp_error;
    disk.write_budget = c.write_budget;
    struct rlimit old;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    if (c.size_limit) {
      struct rlimit small = old;
      small.rlim_cur = 1000;
      ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    }
    RecordingReporter reporter;
    WrittenFiles written;
    ExtractOptions options;
    options.dir = "out";
    int result = extract("in.eml", options, reporter, written, disk);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(1, result);
    ASSERT_EQ(1u, reporter.reports().size());
    EXPECT_EQ("Cannot write out/a.bin.", reporter.reports()[0].text);
    EXPECT_EQ(c.error, reporter.reports()[0].error);
    EXPECT_TRUE(ListDir("out").empty());
  }
}

}  // namespace
