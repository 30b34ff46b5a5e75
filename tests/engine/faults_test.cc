// Conversions when the world underneath misbehaves: the input on another
// filesystem or gone meanwhile, outputs that cannot be created, inputs that
// are not regular files. Each checks the message, the result, and that the
// input is intact with nothing half-written in its place.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/base64_model.h"
#include "tests/support/conversion_test.h"

namespace {

using Lines = std::vector<std::string>;

// A section with no name in its header, so decoding has to put the result in place of the input.
// Its body decodes to the 13 bytes "payload bytes".
const char kUnnamed[] =
    "Content-transfer-encoding: base64\r\n\r\ncGF5bG9hZCBieXRlcw==\r\n";
const Lines kReplaceFailedLines = {kBeep, kReplaceFailed};

class FaultsTest : public ConversionTest {};

// A rename cannot cross filesystems, so with the scratch file in the current directory and the
// input elsewhere, the final replacement has to fail. The input must then be unchanged and the
// decoded bytes still be in the scratch file.
TEST_F(FaultsTest, InputOnAnotherFilesystem) {
  // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X's.
  char shm[] = "/dev/shm/tarvik-test-XXXXXX";
  if (!mkdtemp(shm)) GTEST_SKIP() << "no /dev/shm to hold the input";
  struct stat a, b;
  ASSERT_EQ(0, stat(shm, &a));
  ASSERT_EQ(0, stat(".", &b));
  std::string input = std::string(shm) + "/in.txt";
  // Equal device numbers mean the rename would succeed and the case could not be provoked.
  if (a.st_dev == b.st_dev) {
    rmdir(shm);
    GTEST_SKIP() << "/dev/shm and the temporary directory are one filesystem";
  }
  WriteFile(input, kUnnamed);
  EXPECT_EQ(1, Decode(input));
  EXPECT_EQ(kReplaceFailedLines, Messages());
  EXPECT_EQ(kUnnamed, ReadFile(input));
  EXPECT_EQ("payload bytes", ReadFile(kScratch));
  // The directory lies outside the test's own, so it is removed here, the file first because rmdir
  // takes only an empty directory.
  unlink(input.c_str());
  rmdir(shm);
}

TEST_F(FaultsTest, InputGoneDuringTheConversion) {
  ASSERT_EQ(0, mkdir("sub", 0755));
  struct {
    const char* what;
    // The order counts: std::remove deletes a directory only once it is empty, so the file comes
    // before "sub".
    std::vector<const char*> removed;  // when the scratch file is opened
  } cases[] = {
      {"the input", {"sub/in.txt"}},
      {"the input and its directory", {"sub/in.txt", "sub"}},
  };
  for (const auto& c : cases) {
    recording_.Clear();
    // A scratch file left by the previous round would satisfy the check on its contents below.
    unlink(kScratch);
    // The result is ignored since the directory may still exist; it is needed again only after a
    // round that removed it.
    mkdir("sub", 0755);
    WriteFile("sub/in.txt", kUnnamed);
    FaultyDisk faulty;
    faulty.on_open_write = [&](const char*) {
      for (const char* path : c.removed) std::remove(path);
    };
    UseDisk(&faulty);
    EXPECT_EQ(1, Decode("sub/in.txt")) << c.what;
    // The disk is a local of this round, so it is taken out of use before it is destroyed.
    UseDisk(nullptr);
    EXPECT_EQ(kReplaceFailedLines, Messages()) << c.what;
    // The failed replacement must not bring the removed input back.
    EXPECT_FALSE(Exists("sub/in.txt")) << c.what;
    EXPECT_EQ("payload bytes", ReadFile(kScratch)) << c.what;
  }
}

// All three names fail when the output is opened, so the only message is kCantOpen, without the
// beep that goes with a failed replacement.
TEST_F(FaultsTest, OutputThatCannotBeCreated) {
  ASSERT_EQ(0, mkdir("taken.bin", 0755));
  struct {
    const char* what;
    std::string input;
  } cases[] = {
      {"a directory of that name",
       "Content-Type: text/plain; name=taken.bin\r\n\r\nQUJD\r\n"},
      {"a name that the header cuts to nothing",
       "Content-Type: text/plain; name=docs/\r\n\r\nQUJD\r\n"},
      {"a name that is a directory of its own",
       "Content-Type: text/plain; name=..\r\n\r\nQUJD\r\n"},
  };
  for (const auto& c : cases) {
    recording_.Clear();
    WriteFile("in.txt", c.input);
    EXPECT_EQ(1, Decode("in.txt")) << c.what;
    EXPECT_EQ((Lines{kCantOpen}), Messages()) << c.what;
    EXPECT_EQ(c.input, ReadFile("in.txt")) << c.what;
    // The exact listing shows that neither a scratch file nor a partial output stays behind.
    EXPECT_EQ((Lines{"in.txt", "taken.bin"}), ListDir()) << c.what;
  }
}

// The errno value behind each failure reaches the reporter, which the
// window leaves out and tarvik-cli prints; the engine's own refusals have
// none.
TEST_F(FaultsTest, FailuresCarryTheSystemsReason) {
  ASSERT_EQ(0, mkdir("taken.bin", 0755));
  // Long enough that the read budget of 100 set below runs out in the middle of the section, after
  // its header.
  const std::string named = "Content-Type: text/plain; name=out.bin\r\n\r\n" +
                            ModelBody(std::string(5000, 'x'));
  struct {
    const char* what;
    Direction direction;
    const char* input;
    std::string text;
    // A plain function pointer, which the lambdas convert to because they capture nothing. Null
    // leaves the disk without faults.
    void (*set)(FaultyDisk&);
    int error;
  } cases[] = {
      {"no input", DECODE, "nosuch.txt", "", nullptr, ENOENT},
      {"a directory as the input", ENCODE, "taken.bin", "", nullptr, EISDIR},
      {"a full disk", ENCODE, "in.txt", "data",
       [](FaultyDisk& d) { d.write_budget = 0; }, ENOSPC},
      {"a read error", DECODE, "in.txt", named,
       [](FaultyDisk& d) {
         d.bad_read_suffix = "in.txt";
         d.read_budget = 100;
       },
       EIO},
      {"a rename that fails", DECODE, "in.txt", named,
       [](FaultyDisk& d) { d.fail_rename = true; }, EIO},
      {"a directory at the output's name", DECODE, "in.txt",
       "Content-Type: text/plain; name=taken.bin\r\n\r\nQUJD\r\n", nullptr,
       EISDIR},
      {"a name cut to nothing", DECODE, "in.txt",
       "Content-Type: text/plain; name=docs/\r\n\r\nQUJD\r\n", nullptr, 0},
  };
  for (const auto& c : cases) {
    FaultyDisk disk;
    if (c.set) c.set(disk);
    UseDisk(&disk);
    recording_.Clear();
    // An empty text means that no file is written: nosuch.txt has to stay missing, and taken.bin
    // is a directory.
    if (!c.text.empty()) WriteFile(c.input, c.text);
    int result =
        c.direction == ENCODE ? Encode(c.input, "in.b64") : Decode(c.input);
    EXPECT_EQ(1, result) << c.what;
    // Stops here when nothing was reported, because back() on an empty list is undefined. Only the
    // last report is checked, so others may come before the failure.
    ASSERT_FALSE(recording_.reports().empty()) << c.what;
    EXPECT_EQ(Reporter::kFailure, recording_.reports().back().kind) << c.what;
    EXPECT_EQ(c.error, recording_.reports().back().error) << c.what;
    UseDisk(nullptr);
    // The result is ignored, as the first two cases never create in.txt.
    unlink("in.txt");
  }
}

// No data is an error for decoding but not for encoding, which writes a header with an empty body.
// The name in it is the last part of the path.
TEST_F(FaultsTest, DevNullIsAnEmptyInput) {
  ASSERT_EQ(1, Decode("/dev/null"));
  EXPECT_EQ((Lines{kBeep, kNoData}), Messages());
  // Without this the messages from the failed decoding would still be there when the encoding is
  // checked for silence.
  recording_.Clear();
  ASSERT_EQ(0, Encode("/dev/null", "null.b64"));
  EXPECT_EQ(
      "Content-Type: text/plain; charset=US-ASCII; name=null\r\n"
      "Content-transfer-encoding: base64\r\n\r\n",
      ReadFile("null.b64"));
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ((Lines{"null.b64"}), ListDir());
}

TEST_F(FaultsTest, PipeAsTheInput) {
  struct {
    const char* what;
    std::string text;
    int result;
    Lines messages;
    Lines files;
  } cases[] = {
      {"a named section",
       "Content-Type: text/plain; name=out.bin\r\n\r\ncGF5bG9hZCBieXRlcw==\r\n",
       0,
       {},
       {"fifo", "out.bin"}},
      // A pipe cannot take the decoded bytes: they stay in the scratch file.
      {"a section without a name",
       kUnnamed,
       1,
       kReplaceFailedLines,
       {kScratch, "fifo"}},
  };
  for (const auto& c : cases) {
    recording_.Clear();
    ASSERT_EQ(0, mkfifo("fifo", 0600));
    // The text waits in the pipe, held by a reader of the test's own, until
    // the conversion reads it; its writer has gone by then.
    int holder = open("fifo", O_RDONLY | O_NONBLOCK);
    // With O_NONBLOCK the open returns at once though no writer exists yet. The open reader then
    // lets the child's own open for writing go through.
    ASSERT_LE(0, holder);
    pid_t writer = fork();
    if (writer == 0) {
      int fd = open("fifo", O_WRONLY);
      ssize_t n = write(fd, c.text.data(), c.text.size());
      // _exit leaves the child at once, so it neither goes on with the remaining tests nor flushes
      // output buffers copied from the parent.
      _exit(n == static_cast<ssize_t>(c.text.size()) ? 0 : 1);
    }
    int status;
    // Once the child has ended no writer is left, so the conversion reads the text and then meets
    // the end of the file instead of waiting for more.
    ASSERT_EQ(writer, waitpid(writer, &status, 0));
    ASSERT_EQ(0, status);
    EXPECT_EQ(c.result, Decode("fifo")) << c.what;
    // Closed only after the conversion: a pipe drops its unread bytes when its last descriptor
    // closes.
    close(holder);
    EXPECT_EQ(c.messages, Messages()) << c.what;
    EXPECT_EQ(c.files, ListDir()) << c.what;
    EXPECT_EQ("payload bytes", ReadFile(c.result ? kScratch : "out.bin"));
    // Clears the directory, the pipe included, so that mkfifo and the listing start fresh in the
    // next round.
    for (const std::string& f : ListDir()) unlink(f.c_str());
  }
}

TEST_F(FaultsTest, PipeWithoutAWriterIsAnEmptyInput) {
  // Regression: opening it waited for a writer, for ever.
  ASSERT_EQ(0, mkfifo("fifo", 0600));
  // A read from a pipe that has no writer returns the end of the file, so the outcome matches that
  // of /dev/null.
  EXPECT_EQ(1, Decode("fifo"));
  EXPECT_EQ((Lines{kBeep, kNoData}), Messages());
  recording_.Clear();
  // The same pipe serves again, so the failed decoding must have left it in place.
  EXPECT_EQ(0, Encode("fifo", "fifo.b64"));
  EXPECT_EQ(ModelEncodedFile("fifo", ""), ReadFile("fifo.b64"));
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
