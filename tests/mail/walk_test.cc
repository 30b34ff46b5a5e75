// The walk of a mail that is still arriving: passes over what has come
// visit each part once its end has come, and give the same visits, in the
// same order, as a walk of the whole mail; a pipe's parts are visited while
// the rest is still being written, and a walk stopped while it waits ends.
#include "mail/walk.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "mail/mail_input.h"
#include "mail/skeleton.h"
#include "tests/support/base64_model.h"
#include "tests/support/memory_disk.h"
#include "tests/support/sample_mail.h"
#include "tests/support/temp_dir.h"
#include "tests/support/walk_record.h"

namespace {

// The visits of a walk of `mail` (a file), with passes at every line that
// may matter (kPassEveryLine) or as one walk of the whole.
std::vector<std::string> Visits(const std::string& mail, bool mbox,
                                int64_t allowance) {
  MemoryDisk disk;
  std::unique_ptr<File> f(disk.Open("/mail", Disk::WRITE));
  EXPECT_EQ(static_cast<long>(mail.size()), f->Write(mail.data(), mail.size()));
  f->Close();
  MailInput in;
  EXPECT_TRUE(in.Open("/mail", disk).ok());
  WalkRecord record;
  EXPECT_TRUE(WalkMail(in, mbox, false, record, allowance).ok());
  return record.visits;
}

std::string B64Part(const std::string& boundary, const std::string& name,
                    const std::string& bytes) {
  return "--" + boundary +
         "\nContent-Type: application/octet-stream\n"
         "Content-Disposition: attachment; filename=" +
         name + "\nContent-Transfer-Encoding: base64\n\n" + ModelBody(bytes);
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(WalkPassesTest, GiveTheVisitsOfAWalkOfTheWhole) {
  const std::string many_dashes =
      "--b\nContent-Type: text/plain\n\n-- \nsignature\n--not-b\n---\n"
      "--b \n";
  const struct {
    const char* what;
    std::string mail;
  } cases[] = {
      {"three attachments", kMixedHead + B64Part("b", "a.bin", "one") +
                                B64Part("b", "b.bin", "two") +
                                B64Part("b", "c.bin", "three") + "--b--\n"},
      {"the sample mail, CR LF", kSampleMail},
      {"lines of dashes that end no part",
       kMixedHead + many_dashes + B64Part("b", "a.bin", "x") + "--b--\n"},
      {"an inner multipart ended by the outer boundary",
       kMixedHead + "--b\nContent-Type: multipart/alternative; boundary=i\n\n" +
           B64Part("i", "in.bin", "inner") + B64Part("b", "out.bin", "outer") +
           "--b--\n"},
      {"a forwarded message's parts",
       kMixedHead + B64Part("b", "a.bin", "first") +
           "--b\nContent-Type: message/rfc822\n\n"
           "Subject: fwd\nContent-Type: multipart/mixed; boundary=f\n\n" +
           B64Part("f", "f.bin", "forwarded") + "--f--\n--b--\n"},
      {"a last part cut by the mail's end",
       kMixedHead + B64Part("b", "a.bin", "whole") +
           B64Part("b", "b.bin", "cut short")},
      {"the mail ends in a part's header",
       kMixedHead + B64Part("b", "a.bin", "whole") +
           "--b\nContent-Type: text/plain\nContent-Disp"},
      {"a single part", "Content-Type: text/plain\n\nhello\n--x\n"},
      {"more parts than a message may have",
       [] {
         std::string m = kMixedHead;
         for (int i = 0; i < Skeleton::kMaxParts + 5; ++i)
           m += "--b\nContent-Type: text/plain\n\n" + std::to_string(i) + "\n";
         return m + "--b--\n";
       }()},
      {"an mbox of three",
       "From a Tue Dec 22 08:00:00 2026\n" + kMixedHead +
           B64Part("b", "a.bin", "1") + "--b--\n\n" +
           "From b Tue Dec 22 08:00:00 2026\n" + kMixedHead +
           B64Part("b", "b.bin", "2") + "\nFrom c Tue Dec 22 08:00:00 2026\n" +
           kMixedHead + B64Part("b", "c.bin", "3") + "--b--\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool mbox = c.mail.compare(0, 5, "From ") == 0;
    std::vector<std::string> whole = Visits(c.mail, mbox, kPassAllowance);
    EXPECT_FALSE(whole.empty());
    EXPECT_EQ(whole, Visits(c.mail, mbox, kPassEveryLine));
  }
}

TEST(WalkPassesTest, GiveTheVisitsOfAWalkOfTheWholeOnTheFuzzCorpus) {
  int mails = 0;
  for (const char* dir : {"extract", "skeleton"}) {
    std::string path = std::string(TARVIK_FUZZ_CORPUS) + "/" + dir;
    DIR* d = opendir(path.c_str());
    ASSERT_NE(nullptr, d) << path;
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::string mail = FileText(path + "/" + e->d_name);
      ++mails;
      for (bool mbox : {false, true}) {
        SCOPED_TRACE(path + "/" + e->d_name + (mbox ? ", as an mbox" : ""));
        EXPECT_EQ(Visits(mail, mbox, kPassAllowance),
                  Visits(mail, mbox, kPassEveryLine));
      }
    }
    closedir(d);
  }
  EXPECT_GT(mails, 10);
}

// A FIFO in a temporary directory and its writer, which writes what it is
// given when it is given it.
class WalkArrivingTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_EQ(0, mkfifo("pipe", 0600));
  }
  // Writes `first`, then waits until `go` is true (or 30 s have passed),
  // then writes `rest` and closes the pipe.
  void Write(std::string first, std::string rest) {
    writer_ = std::thread([this, first, rest] {
      std::ofstream out("pipe", std::ios::binary);
      out << first << std::flush;
      {
        std::unique_lock<std::mutex> lock(m_);
        waited_out_ = !cv_.wait_for(lock, std::chrono::seconds(30),
                                    [this] { return go_; });
      }
      out << rest;
    });
  }
  void Go() {
    std::lock_guard<std::mutex> lock(m_);
    go_ = true;
    cv_.notify_all();
  }
  void TearDown() override {
    Go();
    if (writer_.joinable()) writer_.join();
    TempDirTest::TearDown();
  }

  std::thread writer_;
  std::mutex m_;
  std::condition_variable cv_;
  bool go_ = false;
  bool waited_out_ = false;
};

TEST_F(WalkArrivingTest, APartIsVisitedWhileTheRestIsStillToCome) {
  const std::string big(3 << 20, 'a');
  const std::string mail = kMixedHead + B64Part("b", "a.bin", big) +
                           B64Part("b", "b.bin", "the rest") + "--b--\n";
  // The second part's body and the closing boundary come last.
  const size_t split = mail.size() - 20;
  Write(mail.substr(0, split), mail.substr(split));
  PosixDisk disk;
  MailInput in;
  ASSERT_TRUE(in.Open("pipe", disk).ok());
  EXPECT_FALSE(in.arrived());
  WalkRecord record;
  bool first_before_rest = false;
  record.on_part = [&](const WalkedPart& p) {
    if (p.path == "1") first_before_rest = !go_;
    Go();
  };
  ASSERT_TRUE(WalkMail(in, false, false, record).ok());
  EXPECT_TRUE(first_before_rest);
  EXPECT_FALSE(waited_out_);
  EXPECT_EQ(static_cast<long long>(mail.size()), in.size());
  // The same visits as a walk of the mail as a file.
  EXPECT_EQ(Visits(mail, false, kPassAllowance), record.visits);
}

TEST_F(WalkArrivingTest, AWalkStoppedWhileItWaitsEnds) {
  const std::string mail = kMixedHead + B64Part("b", "a.bin", "one");
  Write(mail, "--b--\n");  // the rest never comes before the stop
  PosixDisk disk;
  MailInput in;
  int asked = 0;
  ASSERT_TRUE(
      in.Open("pipe", disk, [&](long long) { return ++asked < 2; }).ok());
  WalkRecord record;
  Status walked = WalkMail(in, false, false, record);
  EXPECT_EQ(EINTR, walked.os_error());
  EXPECT_TRUE(in.stopped());
  EXPECT_EQ(2, asked);
  // The part had its header: it was being read as it came.
  ASSERT_EQ(1u, record.visits.size());
  EXPECT_NE(std::string::npos, record.visits[0].find("name=a.bin"));
  EXPECT_NE(std::string::npos, record.visits[0].find("<read failed>"));
  EXPECT_EQ(EINTR, in.arrival().os_error());
}

}  // namespace
