// The streams: the four modes and their translations, the end-of-file and
// error indicators, reading in lines, and the table of open streams; and
// PosixDisk underneath: what its opening tells when a file cannot be read,
// and which of its temporaries a signal would remove.
#ifndef _WIN32
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/process.h"
#include "engine/stream.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/temp_dir.h"

#ifdef _WIN32
// Windows' mkdir takes no mode.
static int mkdir(const char* path, int /*mode*/) { return ::mkdir(path); }
#endif

namespace {

#ifndef _WIN32
// Makes every stat of this process fail with EIO from now on (fstat, and
// the fstatat and statx through which the C library may make it). False when
// the kernel refuses the filter. Only for a child that is about to end.
bool FailEveryStat() {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fstat, 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_newfstatat, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_statx, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
  };
  struct sock_fprog program = {
      static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Leaves a directory's mode in every word of the stack below its caller's
// frame, where the locals of the caller's next call will lie.
__attribute__((noinline)) void PaintStackWithADirectory() {
  volatile uint32_t words[4096];
  for (volatile uint32_t& w : words) w = S_IFDIR | 0755;
}
#endif

class StreamTest : public TempDirTest {
 protected:
  // The streams a test left open are closed before its directory goes:
  // Windows removes no open file.
  void TearDown() override {
    table_.CloseAll();
    TempDirTest::TearDown();
  }

  SystemDisk disk_;
  StreamTable table_{&disk_};

  // Everything a stream opened on `path` with `mode` reads, a block at a
  // time.
  std::string ReadAll(const char* path, const char* mode) {
    Stream* s = table_.Open(path, mode);
    EXPECT_TRUE(s);
    std::string got;
    size_t n;
    while (const unsigned char* p = s->Peek(&n)) {
      got.append(reinterpret_cast<const char*>(p), n);
      s->Skip(n);
    }
    EXPECT_TRUE(s->Eof());
    EXPECT_FALSE(s->Error());
    table_.Close(s);
    return got;
  }
};

TEST_F(StreamTest, ModesTranslateAsTheyShould) {
  const std::string bytes(
      "a\r\nb\rc\nd\x1A"
      "e\xFF\r\n",
      12);
  WriteFile("in", bytes);
  EXPECT_EQ(bytes, ReadAll("in", "rb"));
  EXPECT_EQ("a\nbc\nd", ReadAll("in", "r"));

  struct {
    const char* mode;
    std::string expected;
  } writes[] = {
      {"w", std::string("x\r\n\r\ny\r\r\n\x1A", 10)},
      {"wb", std::string("x\n\ny\r\n\x1A", 7)},
  };
  for (const auto& w : writes) {
    Stream* s = table_.Open("out", w.mode);
    ASSERT_TRUE(s);
    s->Putc('x');
    s->Write("\n\ny\r", 4);
    s->Putc('\n');
    s->Putc(0x1A);
    EXPECT_EQ(0, table_.Close(s));
    EXPECT_EQ(w.expected, ReadFile("out")) << w.mode;
  }
}

TEST_F(StreamTest, CtrlZEndsATextInputEvenPastTheFirstBlock) {
  std::string bytes(Stream::kBlock + 10, 'q');
  bytes[Stream::kBlock + 3] = 0x1A;
  WriteFile("in", bytes + "after");
  EXPECT_EQ(std::string(Stream::kBlock + 3, 'q'), ReadAll("in", "r"));
}

TEST_F(StreamTest, CrDroppedAcrossBlockBoundaries) {
  std::string bytes;
  while (bytes.size() < 3 * Stream::kBlock) bytes += "0123456789\r\n\r\r";
  WriteFile("in", bytes);
  std::string expected;
  for (char c : bytes)
    if (c != '\r') expected += c;
  EXPECT_EQ(expected, ReadAll("in", "r"));

  // Gets, which leaves the CRs out as it copies, in pieces of 7 bytes.
  Stream* s = table_.Open("in", "r");
  ASSERT_TRUE(s);
  std::string got;
  char buf[8];
  size_t n;
  while (s->Gets(buf, sizeof buf, &n)) got.append(buf, n);
  EXPECT_EQ(expected, got);
}

TEST_F(StreamTest, TextReadShowsItsUnreadBytesWithTheirCrs) {
  WriteFile("in", "ab\r\ncd\r\r\nef\r\ng\rh\r\n");
  Stream* s = table_.Open("in", "r");
  ASSERT_TRUE(s);
  char buf[80];
  ASSERT_TRUE(s->Gets(buf, sizeof buf));
  EXPECT_STREQ("ab\n", buf);
  size_t n;
  const unsigned char* p = s->Unread(&n);
  EXPECT_EQ("cd\r\r\nef\r\ng\rh\r\n",
            std::string(reinterpret_cast<const char*>(p), n));
  s->Skip(5);
  ASSERT_TRUE(s->Gets(buf, sizeof buf));
  EXPECT_STREQ("ef\n", buf);
  // Peek drops the CRs of what is left, which Unread then shows without.
  p = s->Peek(&n);
  ASSERT_TRUE(p);
  EXPECT_EQ("gh\n", std::string(reinterpret_cast<const char*>(p), n));
  s->Skip(1);
  p = s->Unread(&n);
  EXPECT_EQ("h\n", std::string(reinterpret_cast<const char*>(p), n));
}

TEST_F(StreamTest, GetsLeavesTheLineAloneWhenOnlyCrsAreLeft) {
  WriteFile("in", "ab\n\r\r\r");
  Stream* s = table_.Open("in", "r");
  ASSERT_TRUE(s);
  char buf[80];
  ASSERT_TRUE(s->Gets(buf, sizeof buf));
  EXPECT_STREQ("ab\n", buf);
  EXPECT_EQ(nullptr, s->Gets(buf, sizeof buf));
  EXPECT_TRUE(s->Eof());
  EXPECT_STREQ("ab\n", buf);
}

TEST_F(StreamTest, ReservationLargerThanTheBufferIsAWriteError) {
  Stream* s = table_.Open("out", "wb");
  ASSERT_TRUE(s);
  s->Putc('x');
  EXPECT_EQ(nullptr, s->Reserve(Stream::kWriteBlock + 1));
  EXPECT_TRUE(s->Error());
  EXPECT_EQ(-1, table_.Close(s));
}

TEST_F(StreamTest, ReservedBytesReachTheFileAsTheyAre) {
  for (const char* mode : {"w", "wb"}) {
    Stream* s = table_.Open("out", mode);
    ASSERT_TRUE(s);
    s->Write("a\n", 2);
    unsigned char* p = s->Reserve(4);
    ASSERT_TRUE(p);
    std::memcpy(p, "b\r\nc", 4);
    s->Commit(4);
    EXPECT_EQ(Stream::kWriteBlock - (std::strcmp(mode, "w") == 0 ? 7 : 6),
              s->Room());
    // A reservation that does not fit writes out what is buffered first.
    p = s->Reserve(Stream::kWriteBlock);
    ASSERT_TRUE(p);
    std::memset(p, '\n', Stream::kWriteBlock);
    s->Commit(Stream::kWriteBlock);
    EXPECT_EQ(0, table_.Close(s));
    std::string head =
        std::strcmp(mode, "w") == 0 ? "a\r\nb\r\nc" : "a\nb\r\nc";
    EXPECT_EQ(head + std::string(Stream::kWriteBlock, '\n'), ReadFile("out"))
        << mode;
  }
}

TEST_F(StreamTest, EndOfFileSetOnlyByAReadThatFindsNothing) {
  WriteFile("in", "ab");
  Stream* s = table_.Open("in", "rb");
  ASSERT_TRUE(s);
  size_t n;
  const unsigned char* p = s->Peek(&n);
  ASSERT_TRUE(p);
  EXPECT_EQ("ab", std::string(reinterpret_cast<const char*>(p), n));
  s->Skip(n);
  EXPECT_FALSE(s->Eof());
  EXPECT_EQ(nullptr, s->Peek(&n));
  EXPECT_EQ(0u, n);
  EXPECT_TRUE(s->Eof());
  EXPECT_FALSE(s->Error());
}

TEST_F(StreamTest, GetsReadsLinesInPieces) {
  std::string long_line(100, 'L');
  WriteFile("in",
            "one\r\n" + long_line + "\n" + std::string(79, 'M') + "\nlast");
  Stream* s = table_.Open("in", "r");
  ASSERT_TRUE(s);
  char buf[80];
  const std::string expected[] = {"one\n",
                                  std::string(79, 'L'),
                                  std::string(21, 'L') + "\n",
                                  std::string(79, 'M'),
                                  "\n",
                                  "last"};
  for (const std::string& e : expected) {
    ASSERT_EQ(buf, s->Gets(buf, sizeof buf));
    EXPECT_EQ(e, buf);
    // A last line without a line end leaves the indicator to the next read.
    EXPECT_FALSE(s->Eof());
  }
  std::strcpy(buf, "kept");
  EXPECT_EQ(nullptr, s->Gets(buf, sizeof buf));
  EXPECT_TRUE(s->Eof());
  EXPECT_STREQ("kept", buf);
}

TEST_F(StreamTest, ReadErrorIsKeptApartFromEndOfFile) {
  WriteFile("in", std::string(1000, 'x'));
  FaultyDisk faulty;
  faulty.bad_read_suffix = "in";
  faulty.read_budget = 300;
  StreamTable table(&faulty);
  Stream* s = table.Open("in", "rb");
  ASSERT_TRUE(s);
  size_t read = 0, n;
  while (s->Peek(&n)) {
    read += n;
    s->Skip(n);
  }
  EXPECT_EQ(300u, read);
  EXPECT_TRUE(s->Error());
  EXPECT_FALSE(s->Eof());
}

TEST_F(StreamTest, FailedWritesAreReportedByClose) {
  FaultyDisk faulty;
  faulty.write_budget = 10;
  StreamTable table(&faulty);
  Stream* s = table.Open("out", "wb");
  ASSERT_TRUE(s);
  EXPECT_EQ(0, s->Write("0123456789abc", 13));  // still buffered
  EXPECT_EQ(-1, table.Close(s));
  EXPECT_EQ("0123456789", ReadFile("out"));

  faulty.write_budget = -1;
  faulty.fail_close = true;
  s = table.Open("out", "wb");
  ASSERT_TRUE(s);
  s->Putc('x');
  EXPECT_EQ(-1, table.Close(s));
}

TEST_F(StreamTest, LargeWritesArriveWhole) {
  std::string bytes;
  for (size_t i = 0; bytes.size() < 2 * Stream::kWriteBlock + 7; ++i)
    bytes += static_cast<char>(i * 7 + i / 256);
  Stream* s = table_.Open("out", "w");
  ASSERT_TRUE(s);
  s->Write(bytes.data(), bytes.size());
  ASSERT_EQ(0, table_.Close(s));
  std::string expected;
  for (char c : bytes)
    expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(expected, ReadFile("out"));
}

TEST_F(StreamTest, CloseAllClosesExactlyTheStreamsOpened) {
  WriteFile("in", "x");
  FaultyDisk counting;
  StreamTable table(&counting);
  Stream* a = table.Open("in", "r");
  Stream* b = table.Open("out", "w");
  ASSERT_TRUE(a && b);
  b->Write("y\n", 2);
  EXPECT_EQ(2, counting.open_files());
  EXPECT_EQ(0, table.CloseAll());
  EXPECT_EQ(0, counting.open_files());
  EXPECT_EQ("y\r\n", ReadFile("out"));
  // The process's own streams stay usable.
  EXPECT_NE(EOF, std::fputs("", stdout));
}

#ifndef _WIN32  // a child whose every stat fails: fork and seccomp
// Regression: a failed fstat's unfilled stat was read, giving EISDIR for EIO.
TEST_F(StreamTest, OpenKeepsTheReasonOfAFailedStat) {
  WriteFile("in", "x");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!FailEveryStat()) _exit(200);
    PosixDisk disk;
    PaintStackWithADirectory();
    File* file = disk.Open("in", Disk::READ);
    _exit(file ? 100 : errno);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 200) GTEST_SKIP() << "no seccomp filter here";
  EXPECT_EQ(EIO, WEXITSTATUS(status))
      << "100: opened; " << EISDIR << ": EISDIR";
}
#endif

TEST_F(StreamTest, LiveTemporariesAreThoseNeitherRenamedNorKept) {
  SystemDisk disk;
  std::string renamed, kept, live;
  delete disk.CreateTemp("a", &renamed);
  delete disk.CreateTemp("b", &kept);
  delete disk.CreateTemp("c", &live);
  ASSERT_EQ(0, disk.Rename(renamed.c_str(), "a"));
  disk.KeepTemp(kept.c_str());
  RemoveLiveTemporaries();
  EXPECT_EQ((std::vector<std::string>{kept, "a"}), ListDir());
  // Forgotten, so that its slot is free for the tests after this one.
  EXPECT_EQ(-1, disk.Remove(live.c_str()));
}

TEST_F(StreamTest, OpenRefusesWhatCannotBeRead) {
  ASSERT_EQ(0, mkdir("sub", 0755));
  FaultyDisk counting;
  StreamTable table(&counting);
  EXPECT_EQ(nullptr, table.Open("sub", "r"));
  EXPECT_EQ(EISDIR, errno);
  EXPECT_EQ(nullptr, table.Open("nosuch", "rb"));
  EXPECT_EQ(ENOENT, errno);
  EXPECT_EQ(nullptr, table.Open("x", "a"));
  EXPECT_EQ(0, counting.open_files());
}

}  // namespace
