// PosixDisk's files on the real system: a FIFO opened before its writer came,
// by its path or as standard input, and the free room of a file system.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/disk.h"
#include "engine/process.h"
#include "tests/support/temp_dir.h"

namespace {

// All that `f` reads, to its end; "<failed>" when a read fails.
std::string ReadAll(File* f) {
  std::string all;
  char buf[4096];
  for (;;) {
    long got = f->Read(buf, sizeof buf);
    if (got < 0) return "<failed>";
    if (got == 0) return all;
    all.append(buf, got);
  }
}

// Writes each of `pieces` into the FIFO `path`, opened only after a pause
// (so that the reader has opened it first and found no writer), with a
// pause between pieces; an empty list opens it and closes it again.
void LateWriter(const std::string& path,
                const std::vector<std::string>& pieces) {
  // The pauses only order the writer after the reader; the tests hold
  // whatever the timing.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return;
  for (const std::string& p : pieces) {
    (void)!write(fd, p.data(), p.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  close(fd);
}

class PosixFileTest : public TempDirTest {};

// Regression: a read of a FIFO whose writer had not come yet gave its end
// at once, so that extract read nothing.
TEST_F(PosixFileTest, AFifoIsReadOnceItsWriterComes) {
  const struct {
    const char* what;
    bool standard_input;
    bool non_blocking;  // standard input left so by the one who opened it
    std::vector<std::string> pieces;
  } cases[] = {
      {"by its path", false, false, {"From: a\n", "\nbody\n"}},
      {"as standard input", true, false, {"From: a\n", "\nbody\n"}},
      {"as standard input left non-blocking",
       true,
       true,
       {"From: a\n", "\nbody\n"}},
      {"a writer that writes nothing", false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(0, mkfifo("fifo", 0600));
    PosixDisk disk;
    std::unique_ptr<File> f;
    int saved_stdin = -1;
    if (c.standard_input) {
      // Opened as Disk::Open opens, without waiting for a writer.
      int fd = open("fifo", O_RDONLY | O_NONBLOCK);
      ASSERT_LE(0, fd);
      if (!c.non_blocking) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      saved_stdin = dup(0);
      ASSERT_EQ(0, dup2(fd, 0));
      close(fd);
      f.reset(disk.StandardInput());
    } else {
      f.reset(disk.Open("fifo", Disk::READ));
    }
    ASSERT_TRUE(f);
    ASSERT_EQ(0, f->WaitForWriter());
    std::thread writer(LateWriter, "fifo", c.pieces);
    std::string read = ReadAll(f.get());
    writer.join();
    std::string all;
    for (const std::string& p : c.pieces) all += p;
    EXPECT_EQ(all, read);
    EXPECT_EQ(0, f->Close());
    if (saved_stdin >= 0) {
      dup2(saved_stdin, 0);
      close(saved_stdin);
    }
    unlink("fifo");
  }
}

TEST_F(PosixFileTest, WaitForWriterLeavesOtherFilesAsTheyAre) {
  WriteFile("in.txt", "some bytes");
  PosixDisk disk;
  std::unique_ptr<File> f(disk.Open("in.txt", Disk::READ));
  ASSERT_TRUE(f);
  ASSERT_EQ(0, f->WaitForWriter());
  EXPECT_EQ("some bytes", ReadAll(f.get()));
}

TEST_F(PosixFileTest, FreeRoomIsThatOfTheFilesFileSystem) {
  PosixDisk disk;
  std::unique_ptr<File> f(disk.CreateScratch());
  ASSERT_TRUE(f);
  File::Room room;
  ASSERT_EQ(0, f->FreeRoom(&room));
  struct statvfs fs;
  const char* tmp = getenv("TMPDIR");
  ASSERT_EQ(0, statvfs(tmp && *tmp ? tmp : "/tmp", &fs));
  EXPECT_EQ(static_cast<long long>(fs.f_blocks) * fs.f_frsize, room.total);
  // Other programs may write at the same time: the free room only lies
  // within the file system.
  EXPECT_LE(0, room.free);
  EXPECT_LE(room.free, room.total);
}

// Regression: a standard output left non-blocking failed its first full
// pipe (EAGAIN), and blocks of 256 KiB into a pipe of 64 KiB waited for the
// reader at each write.
TEST(PosixFilePipe, StandardOutputIntoAPipeTakesBlocksAndWaitsWhenFull) {
  int p[2];
  ASSERT_EQ(0, pipe2(p, O_NONBLOCK));
  int saved = dup(1);
  ASSERT_EQ(1, dup2(p[1], 1));
  PosixDisk disk;
  std::unique_ptr<File> out(disk.StandardOutput());
  ASSERT_EQ(1, dup2(saved, 1));
  close(saved);
  close(p[1]);
  ASSERT_NE(nullptr, out);
  // The reader blocks; the writer's end stays non-blocking.
  ASSERT_EQ(0, fcntl(p[0], F_SETFL, 0));
  // Where the system lets the pipe grow, a block goes in at once.
  const long kBlock = 256 * 1024;
  std::string block(kBlock, 'x');
  long long sent = 0;
  const bool grew = fcntl(p[0], F_GETPIPE_SZ) >= (1 << 20);
  if (grew) {
    EXPECT_EQ(kBlock, out->Write(block.data(), block.size()));
    sent += kBlock;
  }
  long long got = 0;
  std::thread reader([&] {
    char buf[4096];
    for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) got += n;
  });
  // Four times what the pipe holds, into a descriptor that would give
  // EAGAIN whenever it is full.
  std::string bytes(4 << 20, 'y');
  int error = 0;
  for (size_t at = 0; at < bytes.size() && !error;) {
    long n = out->Write(bytes.data() + at, bytes.size() - at);
    if (n <= 0)
      error = n < 0 ? errno : -1;
    else
      at += static_cast<size_t>(n), sent += n;
  }
  out.reset();  // closes the last writer: the reader meets the end
  reader.join();
  close(p[0]);
  EXPECT_EQ(0, error);
  const long long written =
      static_cast<long long>(bytes.size()) + (grew ? kBlock : 0);
  EXPECT_EQ(written, sent);
  EXPECT_EQ(sent, got);
}

// Regression: threads that made temporaries at once could claim one slot of
// the registry, so that a signal would have removed one and left the other.
TEST_F(PosixFileTest, TemporariesMadeAtOnceAreAllRegistered) {
  const int kThreads = 32;
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> paths(kThreads);
    std::vector<std::unique_ptr<File>> files(kThreads);
    std::vector<std::thread> threads;
    PosixDisk disk;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back(
          [&, t] { files[t].reset(disk.CreateTemp("out.bin", &paths[t])); });
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) ASSERT_NE(nullptr, files[t]) << t;
    // What a signal's handler does: every one of them goes.
    RemoveLiveTemporaries();
    EXPECT_EQ((std::vector<std::string>{}), ListDir()) << "round " << round;
    for (const std::string& p : paths) disk.Remove(p.c_str());  // forgets
  }
}

}  // namespace
