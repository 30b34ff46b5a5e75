// extract on mail that no real client writes: what the parser cannot take
// is cut with a warning naming the part, what it would lose is mended, and
// the files that can be written are.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mail/extract.h"
#include "mail/skeleton.h"
#include "tests/support/memory_disk.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/sample_mail.h"
#include "tests/support/written_files.h"

namespace {

const std::string kAttachment =
    "--b\nContent-Disposition: attachment; filename=a.bin\n"
    "Content-Transfer-Encoding: base64\n\nQUJD\n";

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ExtractHostileTest, WhatNoMailHoldsIsCutWithAWarning) {
  const struct {
    const char* what;
    std::string mail;
    std::vector<std::string> files;
    std::vector<std::string> warnings;
  } cases[] = {
      // Regression: each took hundreds of MiB in the parser.
      {"a folded field of 3 MB",
       kMixedHead + "--b\nSubject: x\n" + Repeat(" folded words\n", 200000) +
           "Content-Disposition: attachment; filename=c.bin\n\nQUJD\n" +
           kAttachment + "--b--\n",
       {"c.bin", "a.bin"},
       {"The header of part 1 was cut: it is longer than a mail's may be."}},
      {"a name of 2 MB",
       kMixedHead + "--b\nContent-Type: text/plain; name=\"" +
           std::string(2 << 20, 'n') + "\"\n\nhello\n" + kAttachment +
           "--b--\n",
       {std::string(255, 'n'), "a.bin"},
       {"The header of part 1 was cut: it is longer than a mail's may be."}},
      {"more parts than a message may have",
       kMixedHead + Repeat("--b\n\nx\n", Skeleton::kMaxParts) + kAttachment +
           "--b--\n",
       {},
       {"The parts after part 1000 were not extracted: a message has 1000 at "
        "most."}},
      // Regression: every line of dashes counted as a part, so an SQL file
      // of 1,200 comments was cut, with the parts after it.
      {"lines of dashes that are no boundary, more than parts may be",
       kMixedHead + "--b\nContent-Disposition: attachment; filename=q.sql\n\n" +
           Repeat("-- a comment\nSELECT 1;\n", 1200) + kAttachment + "--b--\n",
       {"q.sql", "a.bin"},
       {}},
      {"and where the boundary is not read here, they count",
       "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary*0=b\n\n" +
           Repeat("--b\n\nx\n", Skeleton::kMaxParts) + kAttachment + "--b--\n",
       {},
       {"The parts after part 1000 were not extracted: a message has 1000 at "
        "most."}},
      // Regression: nothing was said and the exit was 0.
      {"the end inside a part's header",
       kMixedHead + kAttachment +
           "--b\nContent-Type: application/pdf\n"
           "Content-Disposition: attachment; filename=c.pdf\n"
           "Content-Transfer-Enc",
       {"a.bin"},
       {"The mail ends inside a part's header: that part was not "
        "extracted."}},
      {"the end after a part's header lines",
       kMixedHead + "--b\nContent-Type: application/pdf\n"
                    "Content-Disposition: attachment; filename=c.pdf\n",
       {"c.pdf"},
       {"c.pdf may be short: the mail ends inside its header."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDisk disk;
    ASSERT_EQ(0, disk.WriteFile("in.eml", c.mail));
    RecordingReporter reporter;
    WrittenFiles written;
    EXPECT_EQ(0, extract("in.eml", ExtractOptions(), reporter, written, disk));
    std::vector<std::string> warnings;
    for (const auto& r : reporter.reports()) {
      EXPECT_EQ(Reporter::kWarning, r.kind);
      warnings.push_back(r.text);
    }
    EXPECT_EQ(c.warnings, warnings);
    EXPECT_EQ(c.files, written.paths);
  }
}

TEST(ExtractHostileTest, WhatTheParserWouldLoseIsMended) {
  const std::string longb(8192, 'x');
  const struct {
    const char* what;
    std::string mail;
    const char* file;
    const char* bytes;
  } cases[] = {
      // Regression: taken for a body without a header, nothing was written.
      {"a line of spaces before the header",
       std::string(255, ' ') + "\n" + kMixedHead +
           "--b\nContent-Type: text/plain; name=file.txt\n\nhello\n--b--\n",
       "file.txt", "hello"},
      // Regression: the part lost its type and its name.
      {"a type without a subtype",
       kMixedHead + "--b\nContent-type: text\n\nhello there\n"
                    "--b\nContent-type: text; name=t.txt\n\nnamed\n--b--\n",
       "t.txt", "named"},
      // Regression: every part was lost.
      {"a boundary of 8,192 characters",
       "From: a@example.org\nMIME-Version: 1.0\n"
       "Content-Type: multipart/mixed; boundary=\"" +
           longb + "\"\n\n--" + longb +
           "\nContent-Disposition: attachment; filename=a.bin\n"
           "Content-Transfer-Encoding: base64\n\nQUJD\n--" +
           longb + "--\n",
       "a.bin", "ABC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDisk disk;
    ASSERT_EQ(0, disk.WriteFile("in.eml", c.mail));
    RecordingReporter reporter;
    WrittenFiles written;
    EXPECT_EQ(0, extract("in.eml", ExtractOptions(), reporter, written, disk));
    EXPECT_TRUE(reporter.reports().empty());
    EXPECT_EQ(std::vector<std::string>{c.file}, written.paths);
    std::string bytes;
    EXPECT_EQ(0, disk.ReadFile(c.file, &bytes));
    EXPECT_EQ(c.bytes, bytes);
  }
}

}  // namespace
