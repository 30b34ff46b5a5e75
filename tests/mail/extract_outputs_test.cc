// Where extract's files go: never onto the input, whatever the names and
// --overwrite say, and under a free name however many parts share one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mail/extract.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/memory_disk.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/sample_mail.h"
#include "tests/support/temp_dir.h"
#include "tests/support/written_files.h"

namespace {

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
      WrittenFiles written;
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
  // In an mbox: a message has no more than Skeleton::kMaxParts parts.
  const int kMessages = 12, kParts = 1000;
  std::string mail;
  for (int m = 0; m < kMessages; ++m) {
    mail +=
        "From a@example.org Tue Dec 22 08:00:00 2026\n"
        "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n";
    for (int i = 0; i < kParts; ++i)
      mail +=
          "--b\nContent-Disposition: attachment; filename=same.bin\n"
          "Content-Transfer-Encoding: base64\n\nQUJD\n";
    mail += "--b--\n\n";
  }
  MemoryDisk disk;
  ASSERT_EQ(0, disk.WriteFile("in.eml", mail));
  RecordingReporter reporter;
  WrittenFiles written;
  ExtractOptions options;
  EXPECT_EQ(0, extract("in.eml", options, reporter, written, disk));
  EXPECT_TRUE(reporter.reports().empty());
  ASSERT_EQ(static_cast<size_t>(kMessages * kParts), written.paths.size());
  EXPECT_EQ("same.bin", written.paths.front());
  EXPECT_EQ("same (11999).bin", written.paths.back());
  EXPECT_EQ(static_cast<size_t>(kMessages * kParts) + 1, disk.List(".").size());
}

// Regression: where the file system has no hard links, a file landed by
// a check and a rename, so that runs at the same moment replaced each
// other's files: four runs printed out/report.pdf and one file remained.
TEST_F(ExtractOutputsTest, NoFileIsReplacedOnAFileSystemWithoutHardLinks) {
  WriteFile("in.eml", kSampleMail);
  const struct {
    const char* what;
    int rename_new_error, link_error;
  } cases[] = {
      {"a rename that never replaces", 0, 0},
      {"hard links only", EINVAL, 0},
      {"neither", EINVAL, EPERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(0, mkdir("out", 0755));
    FaultyDisk disk;
    disk.rename_new_error = c.rename_new_error;
    disk.link_error = c.link_error;
    // Another run lands its file wherever a rename could replace one.
    int rivals = 0;
    disk.before_rename = [&](const char* to) {
      int fd = open(to, O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) return;
      EXPECT_EQ(5, write(fd, "rival", 5));
      close(fd);
      ++rivals;
    };
    for (int run = 0; run < 4; ++run) {
      RecordingReporter reporter;
      WrittenFiles written;
      ExtractOptions options;
      options.dir = "out";
      EXPECT_EQ(0, extract("in.eml", options, reporter, written, disk));
      EXPECT_TRUE(reporter.reports().empty());
    }
    int pdfs = 0, rival_files = 0;
    for (const std::string& f : ListDir("out")) {
      std::string bytes = ReadFile("out/" + f);
      pdfs += bytes == kSamplePdf;
      rival_files += bytes == "rival";
      EXPECT_NE(0u, f.find(".tarvik-")) << f;  // no temporary stays
      unlink(("out/" + f).c_str());
    }
    EXPECT_EQ(4, pdfs);
    EXPECT_EQ(rivals, rival_files);
    rmdir("out");
  }
}

// Regression: with the output directory moved and a link put in its place
// during a run, a full temporary stayed in the moved directory and the
// later files went to the link's target; with it removed, each file failed
// only after 10,000 names had been tried.
TEST_F(ExtractOutputsTest, TheOutputDirectoryIsTheOneGivenWhereverItGoes) {
  WriteFile("in.eml", kSampleMail);
  ASSERT_EQ(0, mkdir("out", 0755));
  ASSERT_EQ(0, mkdir("elsewhere", 0755));
  PosixDisk disk;
  RecordingReporter reporter;
  WrittenFiles written;
  written.after_first = [] {
    ASSERT_EQ(0, rename("out", "moved"));
    ASSERT_EQ(0, symlink("elsewhere", "out"));
  };
  ExtractOptions options;
  options.dir = "out";
  EXPECT_EQ(0, extract("in.eml", options, reporter, written, disk));
  EXPECT_TRUE(reporter.reports().empty());
  EXPECT_EQ((std::vector<std::string>{"out/report.pdf", "out/photo.jpg"}),
            written.paths);
  EXPECT_EQ((std::vector<std::string>{"photo.jpg", "report.pdf"}),
            ListDir("moved"));
  EXPECT_EQ(kSampleJpeg, ReadFile("moved/photo.jpg"));
  EXPECT_TRUE(ListDir("elsewhere").empty());
}

TEST_F(ExtractOutputsTest, AnOutputDirectoryRemovedDuringARunFailsAtOnce) {
  WriteFile("in.eml", kSampleMail);
  ASSERT_EQ(0, mkdir("out", 0755));
  PosixDisk disk;
  RecordingReporter reporter;
  WrittenFiles written;
  written.after_first = [] {
    ASSERT_EQ(0, unlink("out/report.pdf"));
    ASSERT_EQ(0, rmdir("out"));
  };
  ExtractOptions options;
  options.dir = "out";
  EXPECT_EQ(1, extract("in.eml", options, reporter, written, disk));
  ASSERT_EQ(1u, reporter.reports().size());
  EXPECT_EQ("Cannot write out/photo.jpg.", reporter.reports()[0].text);
  EXPECT_EQ(ENOENT, reporter.reports()[0].error);
  EXPECT_EQ(1u, written.paths.size());
}

}  // namespace
