// Where extract's files go: never onto the input, whatever the names and
// --overwrite say, and under a free name however many parts share one.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mail/extract.h"
#include "tests/support/memory_disk.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/sample_mail.h"
#include "tests/support/temp_dir.h"

namespace {

class Written : public ExtractListener {
 public:
  void Wrote(const std::string& path) override { paths.push_back(path); }
  void Listed(const PartListing& part) override { listed.push_back(part.name); }
  std::vector<std::string> paths, listed;
};

class ExtractOutputsTest : public TempDirTest {};

// Regression: with --overwrite, an attachment named like the mail replaced
// the mail itself.
TEST_F(ExtractOutputsTest, TheInputIsNeverAnOutput) {
  const std::string mail =
      MailOf({Attachment("message/rfc822", "letter.eml", "QUJD"),
              Attachment("message/rfc822", "other.eml", "REVG")});
  for (bool overwrite : {false, true}) {
    for (bool list : {false, true}) {
      SCOPED_TRACE(std::string(overwrite ? "--overwrite" : "") +
                   (list ? " --list" : ""));
      for (const std::string& f : ListDir()) unlink(f.c_str());
      WriteFile("letter.eml", mail);
      // Another name of the input is the input too.
      ASSERT_EQ(0, link("letter.eml", "other.eml"));
      PosixDisk disk;
      RecordingReporter reporter;
      Written written;
      ExtractOptions options;
      options.overwrite = overwrite;
      options.list = list;
      EXPECT_EQ(0, extract("letter.eml", options, reporter, written, disk));
      EXPECT_EQ(mail, ReadFile("letter.eml"));
      EXPECT_EQ(mail, ReadFile("other.eml"));
      const std::vector<std::string> names = {"letter (1).eml",
                                              "other (1).eml"};
      if (list) {
        // The message's own text comes first, without a name.
        EXPECT_EQ((std::vector<std::string>{"", names[0], names[1]}),
                  written.listed);
      } else {
        EXPECT_EQ(names, written.paths);
      }
      if (!list) {
        EXPECT_EQ("ABC", ReadFile("letter (1).eml"));
        EXPECT_EQ("DEF", ReadFile("other (1).eml"));
      }
    }
  }
}

// Regression: after 10,000 files of one name the rest were "Cannot write
// same.bin.", and each name cost a look at every name before it.
TEST_F(ExtractOutputsTest, ManyPartsOfOneNameAllLand) {
  const int kParts = 12000;
  std::string mail =
      "MIME-Version: 1.0\nContent-Type: multipart/mixed; "
      "boundary=b\n\n";
  for (int i = 0; i < kParts; ++i)
    mail +=
        "--b\nContent-Disposition: attachment; filename=same.bin\n"
        "Content-Transfer-Encoding: base64\n\nQUJD\n";
  mail += "--b--\n";
  MemoryDisk disk;
  ASSERT_EQ(0, disk.WriteFile("in.eml", mail));
  RecordingReporter reporter;
  Written written;
  ExtractOptions options;
  EXPECT_EQ(0, extract("in.eml", options, reporter, written, disk));
  EXPECT_TRUE(reporter.reports().empty());
  ASSERT_EQ(static_cast<size_t>(kParts), written.paths.size());
  EXPECT_EQ("same.bin", written.paths.front());
  EXPECT_EQ("same (11999).bin", written.paths.back());
  EXPECT_EQ(static_cast<size_t>(kParts) + 1, disk.List(".").size());
}

}  // namespace
