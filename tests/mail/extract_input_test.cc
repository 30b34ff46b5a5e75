// extract's reading of its input: a file cut by another program while it is
// read, a FIFO whose writer comes later, and a copy of standard input that
// stops before it fills the file system of temporary files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "mail/extract.h"
#include "mail/mail_input.h"
#include "tests/support/base64_model.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/memory_disk.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/sample_mail.h"
#include "tests/support/temp_dir.h"
#include "tests/support/written_files.h"

namespace {

// A part of a multipart of boundary "b": the file `name`, `bytes` in Base64.
std::string Part(const std::string& name, const std::string& bytes) {
  return "--b\nContent-Type: application/octet-stream\n"
         "Content-Disposition: attachment; filename=" +
         name + "\nContent-Transfer-Encoding: base64\n\n" + ModelBody(bytes);
}

std::string CutText(long long at, size_t size) {
  return "The file was cut while it was read: it ends at byte " +
         std::to_string(at) + " of " + std::to_string(size) +
         "; no part from there on was extracted.";
}

class ExtractInputTest : public TempDirTest {};

TEST_F(ExtractInputTest, AFileCutWhileItIsReadIsAFailure) {
  const std::string bytes(200000, 'x');
  const std::string first = kMixedHead + Part("a.bin", "first part\n");
  const std::string two_parts = first + Part("b.bin", bytes) + "--b--\n";
  // A text longer than the skeleton the parser reads instead of the mail:
  // the parser reads the mail itself.
  std::string text;
  while (text.size() < (3u << 20)) text += "a line of words, no Base64.\n";
  const std::string textual = kMixedHead + "--b\nContent-Type: text/plain\n\n" +
                              text + Part("b.bin", bytes) + "--b--\n";
  const std::string bare = ModelBody(bytes);
  const struct {
    const char* what;
    std::string mail;
    bool rereads;  // cut only once the mail has been read whole
    std::vector<std::string> files;
  } cases[] = {
      // Regression: the part's file landed short and extract gave 0.
      {"inside a part, after the structure",
       two_parts,
       true,
       {"a.bin", "in.eml"}},
      {"while the structure is read", two_parts, false, {"in.eml"}},
      {"while a mail without a skeleton is parsed", textual, false, {"in.eml"}},
      {"inside a bare Base64 text", bare, false, {"in.eml"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("in.eml", c.mail);
    FaultyDisk disk;
    disk.bad_read_suffix = "in.eml";
    disk.read_budget = static_cast<long>(c.mail.size() * 3 / 4);
    disk.cut_reads = true;
    disk.fail_rereads_only = c.rereads;
    RecordingReporter reporter;
    WrittenFiles written;
    ExtractOptions options;
    EXPECT_EQ(1, extract("in.eml", options, reporter, written, disk));
    // One line tells of the cut, whichever read met the end.
    ASSERT_EQ(1u, reporter.reports().size());
    const auto& last = reporter.reports().back();
    EXPECT_EQ(Reporter::kFailure, last.kind);
    EXPECT_EQ(CutText(disk.read_budget, c.mail.size()), last.text);
    EXPECT_EQ("in.eml", last.caption);
    EXPECT_EQ(0, last.error);
    EXPECT_EQ(c.files, ListDir());
    if (c.rereads) {
      EXPECT_EQ("first part\n", ReadFile("a.bin"));
    }
    EXPECT_EQ(0, disk.open_files());
    for (const std::string& f : ListDir()) unlink(f.c_str());
  }
}

TEST_F(ExtractInputTest, TheInputIsReadAsItWasWhenOpened) {
  const std::string mail(1000, 'm');
  const struct {
    const char* what;
    size_t now;        // the file's length after it was opened
    long long cut_at;  // where a read finds the end early; -1: none
  } cases[] = {
      {"cut", 600, 600},
      {"emptied", 0, 0},
      {"grown", 1500, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDisk disk;
    ASSERT_EQ(0, disk.WriteFile("in.eml", mail));
    MailInput in;
    ASSERT_TRUE(in.Open("in.eml", disk).ok());
    ASSERT_EQ(0, disk.WriteFile("in.eml", std::string(c.now, 'n')));
    // Read to its end, or to a failure.
    std::string read, buf(2000, '\0');
    long got;
    errno = 0;
    while ((got = in.file()->ReadAt(&buf[0], buf.size(), read.size())) > 0)
      read.append(buf, 0, got);
    // What it holds now, up to the size it had.
    EXPECT_EQ(std::string(std::min(c.now, mail.size()), 'n'), read);
    EXPECT_EQ(c.cut_at < 0 ? 0 : -1, got);
    EXPECT_EQ(c.cut_at < 0 ? 0 : ENODATA, errno);
    EXPECT_EQ(c.cut_at >= 0, in.cut());
    if (in.cut()) {
      EXPECT_EQ(CutText(c.cut_at, mail.size()), in.CutReport());
    }
    EXPECT_EQ(1000, in.size());
  }
}

// Regression: extract gave 0 at once, having read nothing, when the FIFO's
// writer came a moment after it had opened the FIFO.
TEST_F(ExtractInputTest, AFifoIsReadOnceItsWriterComes) {
  ASSERT_EQ(0, mkfifo("in.eml", 0600));
  PosixDisk disk;
  RecordingReporter reporter;
  WrittenFiles written;
  ExtractOptions options;
  options.dir = dir_;
  std::thread writer([] {
    // Only orders the writer after the reader's open and first read; the
    // test holds whatever the timing.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int fd = open("in.eml", O_WRONLY);
    if (fd < 0) return;
    (void)!write(fd, kSampleMail.data(), kSampleMail.size());
    close(fd);
  });
  int result = extract("in.eml", options, reporter, written, disk);
  writer.join();
  EXPECT_EQ(0, result);
  EXPECT_TRUE(reporter.reports().empty());
  EXPECT_EQ(kSamplePdf, ReadFile("report.pdf"));
  EXPECT_EQ(kSampleJpeg, ReadFile("photo.jpg"));
}

TEST_F(ExtractInputTest, ACopyOfStandardInputKeepsTheFileSystemsMargin) {
  const long long kMiB = 1 << 20;
  const struct {
    const char* what;
    long long total;  // of the file system of temporary files
    long long margin;
  } cases[] = {
      {"64 MiB on a small file system", 1024 * kMiB, 64 * kMiB},
      {"5% of a large one", 4096 * kMiB, 4096 * kMiB / 100 * 5},
  };
  // An input without an end, as /dev/zero is, stands for one longer than
  // the room.
  const std::string zeros(static_cast<size_t>(24 * kMiB), '\0');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDisk disk;
    disk.set_room(c.margin + 10 * kMiB, c.total);
    disk.set_standard_input(zeros);
    RecordingReporter reporter;
    WrittenFiles written;
    ExtractOptions options;
    // Regression: the copy went on until the file system was full.
    EXPECT_EQ(1, extract("-", options, reporter, written, disk));
    EXPECT_GE(disk.free_room(), c.margin);
    // Copied in steps of 4 MiB: a third would have taken the room below the
    // margin.
    EXPECT_EQ((std::vector<std::string>{
                  "failure -|Stopped reading standard input after 8 MiB, "
                  "to leave " +
                  std::to_string(c.margin / kMiB) +
                  " MiB free in the directory of temporary files (TMPDIR)."}),
              reporter.Lines());
    EXPECT_TRUE(written.paths.empty());
    EXPECT_EQ(0, disk.open_files());
  }
}

TEST_F(ExtractInputTest, ASmallMailIsCopiedOnAFileSystemBelowTheMargin) {
  // Below the step between two looks at the room, a copy is never refused.
  MemoryDisk disk;
  disk.set_room(1 << 20, 1LL << 30);
  disk.set_standard_input(kSampleMail);
  RecordingReporter reporter;
  WrittenFiles written;
  ExtractOptions options;
  EXPECT_EQ(0, extract("-", options, reporter, written, disk));
  EXPECT_TRUE(reporter.reports().empty());
  EXPECT_EQ((std::vector<std::string>{"report.pdf", "photo.jpg"}),
            written.paths);
}

}  // namespace
