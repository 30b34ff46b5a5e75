// extract's progress: how far it has read the mail, of the mail's size,
// through the parts of a MIME message and the messages of an mbox.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "mail/extract.h"
#include "tests/support/base64_model.h"
#include "tests/support/memory_disk.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/temp_dir.h"

namespace {

class NoListener : public ExtractListener {
 public:
  void Wrote(const PartListing&) override {}
  void Listed(const PartListing&) override {}
};

std::string Attachment(const std::string& boundary, const std::string& name,
                       const std::string& bytes) {
  return "--" + boundary +
         "\nContent-Type: application/octet-stream\n"
         "Content-Disposition: attachment; filename=" +
         name + "\nContent-Transfer-Encoding: base64\n\n" + ModelBody(bytes);
}

std::string Message(const std::string& names) {
  std::string m =
      "From: a@example.org\nMIME-Version: 1.0\n"
      "Content-Type: multipart/mixed; boundary=b\n\n";
  for (char n : names)
    m += Attachment("b", std::string(1, n) + ".bin", std::string(300000, n));
  return m + "--b--\n";
}

class ExtractProgressTest : public TempDirTest {};

TEST_F(ExtractProgressTest, TheBodiesAreCountedThroughTheWholeMail) {
  const struct {
    const char* what;
    std::string mail;
  } cases[] = {
      {"a message of three parts", Message("abc")},
      {"an mbox of two messages",
       "From a@example.org Tue Dec 22 08:00:00 2026\n" + Message("d") +
           "\nFrom b@example.org Tue Dec 22 08:00:01 2026\n" + Message("e")},
  };
  // On the real disk and on a MemoryDisk alike.
  for (const auto& c : cases)
    for (bool memory : {false, true}) {
      WriteFile("in.mail", c.mail);
      MemoryDisk memory_disk;
      ASSERT_EQ(0, memory_disk.WriteFile("in.mail", c.mail));
      PosixDisk posix_disk;
      Disk& disk = memory ? static_cast<Disk&>(memory_disk) : posix_disk;
      RecordingReporter reporter;
      NoListener listener;
      ExtractOptions options;
      options.overwrite = true;
      ASSERT_EQ(0, extract("in.mail", options, reporter, listener, disk))
          << c.what;
      // Before, it stayed at 0 for every part of a MIME message.
      const auto& steps = reporter.progress();
      ASSERT_FALSE(steps.empty()) << c.what;
      const long long size = static_cast<long long>(c.mail.size());
      long long last = 0;
      for (const auto& s : steps) {
        EXPECT_EQ(size, s.second) << c.what;
        EXPECT_GE(s.first, last) << c.what;
        last = s.first;
      }
      EXPECT_GT(steps.front().first, 0) << c.what;
      EXPECT_GT(last, size * 9 / 10) << c.what;
    }
}

// Before, a stop asked by the reporter (Ctrl-C, the window's Yes) went
// unheard: the extraction ran to the end of the mail.
TEST_F(ExtractProgressTest,
       AStopAskedEndsTheExtractionAndRemovesTheFileBeingWritten) {
  // Each part of 300,000 bytes is read in more than one block.
  WriteFile("in.mail", Message("abc"));
  ASSERT_EQ(0, mkdir("out", 0700));
  PosixDisk disk;
  RecordingReporter reporter;
  reporter.StopAt(3);
  class Heard : public NoListener {
   public:
    void Wrote(const PartListing& part) override { files.push_back(part.file); }
    std::vector<std::string> files;
  } heard;
  ExtractOptions options;
  options.dir = "out";
  EXPECT_EQ(kExtractStopped,
            extract("in.mail", options, reporter, heard, disk));
  EXPECT_EQ(3u, reporter.progress().size());                  // asked no more
  EXPECT_EQ((std::vector<std::string>{}), reporter.Lines());  // nothing said
  // What landed stays, with its line; the part being written is gone, the
  // parts after it never started.
  EXPECT_EQ(heard.files.size(), ListDir("out").size());
  EXPECT_LT(heard.files.size(), 3u);
  for (const std::string& f : heard.files)
    EXPECT_EQ(std::string(300000, f[4]), ReadFile(f));
  EXPECT_EQ(Message("abc"), ReadFile("in.mail"));
}

}  // namespace
