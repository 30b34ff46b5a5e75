// Every file that a conversion writes lands whole under its name or not at
// all: links and special files at an output name, the modes and owners that
// files keep, failures that leave the old file and no temporary, the input
// replaced only by the bytes of the file that was read, after a sync, and
// where the bytes stay when they cannot replace it. (The name that the user
// gives with -o follows rules of its own: named_output_test.cc.)
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/output.h"
#include "engine/stream.h"
#include "tests/support/base64_model.h"
#include "tests/support/conversion_test.h"
#include "tests/support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

// "payload bytes" in a section named out.bin, and in one without a name.
const char kNamed[] =
    "Content-Type: application/octet-stream; name=out.bin\r\n"
    "Content-transfer-encoding: base64\r\n\r\ncGF5bG9hZCBieXRlcw==\r\n";
const char kUnnamed[] =
    "Content-transfer-encoding: base64\r\n\r\ncGF5bG9hZCBieXRlcw==\r\n";

// A section of 2000 lines named out.bin, long enough for a read error in
// its middle.
std::string LongNamed() {
  std::string s =
      "Content-Type: application/octet-stream; name=out.bin\r\n"
      "Content-transfer-encoding: base64\r\n\r\n";
  for (int i = 0; i < 2000; ++i) s += std::string(60, 'A') + "\r\n";
  return s;
}

#ifdef _WIN32
// Windows has no links that lstat would tell apart.
int lstat(const char* path, struct stat* st) { return ::stat(path, st); }
#endif

mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(0, lstat(path.c_str(), &st)) << path;
  return st.st_mode & 07777;
}

bool IsRegular(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The temporaries left in the current directory.
Lines Temporaries() {
  Lines t;
  for (const std::string& n : ListDir())
    if (n.compare(0, 8, ".tarvik-") == 0) t.push_back(n);
  return t;
}

class WholeFilesTest : public ConversionTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(Lines{}, Temporaries());
    ConversionTest::TearDown();
  }

  // Encodes in.txt (holding kNamed) into in.b64, or decodes it into
  // out.bin; the output's name, and the bytes it gets.
  int Convert(bool encode, std::string* output, std::string* bytes) {
    *output = encode ? "in.b64" : "out.bin";
    *bytes = encode ? ModelEncodedFile("in.txt", kNamed) : "payload bytes";
    return encode ? Encode("in.txt", "in.b64") : Decode("in.txt");
  }
};

#ifndef _WIN32  // symbolic links
TEST_F(WholeFilesTest, LinksAtAnOutputNameAreReplacedNeverFollowed) {
  // Regression: the bytes went through the link, to its target.
  ASSERT_EQ(0, mkdir("elsewhere", 0755));
  enum Link { SYMLINK, DANGLING, HARD };
  for (bool encode : {true, false}) {
    for (Link link : {SYMLINK, DANGLING, HARD}) {
      SCOPED_TRACE(std::to_string(encode) + " " + std::to_string(link));
      WriteFile("in.txt", kNamed);
      WriteFile("elsewhere/f", "precious");
      std::string output = encode ? "in.b64" : "out.bin";
      unlink(output.c_str());
      if (link == SYMLINK) {
        ASSERT_EQ(0, symlink("elsewhere/f", output.c_str()));
      }
      if (link == DANGLING) {
        ASSERT_EQ(0, symlink("elsewhere/no", output.c_str()));
      }
      if (link == HARD) {
        ASSERT_EQ(0, ::link("elsewhere/f", output.c_str()));
      }
      std::string bytes;
      ASSERT_EQ(0, Convert(encode, &output, &bytes));
      EXPECT_TRUE(IsRegular(output));
      EXPECT_EQ(bytes, ReadFile(output));
      EXPECT_EQ("precious", ReadFile("elsewhere/f"));
      EXPECT_FALSE(Exists("elsewhere/no"));
    }
  }
  EXPECT_TRUE(Messages().empty());
}
#endif

#ifndef _WIN32  // FIFOs, sockets, devices
TEST_F(WholeFilesTest, SpecialFilesAtAnOutputNameAreRefused) {
  // Regression: a FIFO with a reader, or a device, was written into.
  for (bool encode : {true, false}) {
    for (int kind : {0, 1, 2}) {
      SCOPED_TRACE(std::to_string(encode) + " " + std::to_string(kind));
      recording_.Clear();
      WriteFile("in.txt", kNamed);
      std::string output = encode ? "in.b64" : "out.bin";
      unlink(output.c_str());
      if (kind == 0) {
        ASSERT_EQ(0, mkfifo(output.c_str(), 0600));
      }
      if (kind == 1) {
        int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        output.copy(addr.sun_path, output.size());
        ASSERT_EQ(0, bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
        close(s);
      }
      if (kind == 2 &&
          mknod(output.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        continue;  // making a device needs root
      std::string bytes;
      EXPECT_EQ(1, Convert(encode, &output, &bytes));
      EXPECT_EQ(encode ? (Lines{kBeep, kCantOpen}) : (Lines{kCantOpen}),
                Messages());
      EXPECT_FALSE(IsRegular(output));
      EXPECT_EQ(kNamed, ReadFile("in.txt"));
    }
  }
}
#endif

// A name made from the input's keeps the rules above, while the same file
// named by the user with -o is the user's choice (named_output_test.cc):
// a device there is refused, a link replaced.
TEST_F(WholeFilesTest, MadeNamesKeepTheirRulesBesideTheUsersName) {
  for (bool by_user : {false, true}) {
    SCOPED_TRACE(by_user ? "named with -o" : "made from the input's name");
    recording_.Clear();
    MemoryDisk memory;
    ASSERT_EQ(0, memory.WriteFile("in.txt", "hello"));
    ASSERT_EQ(0, memory.MakeDevice("in.b64"));
    ConvertOptions options;
    if (by_user) options.output = "in.b64";
    Completion done;
    EXPECT_EQ(by_user ? 0 : 1,
              encode_command("in.txt", &done, recording_, memory, options));
    std::string bytes;
    ASSERT_EQ(0, memory.ReadFile("in.b64", &bytes));
    EXPECT_EQ(by_user ? ModelEncodedFile("in.txt", "hello") : "", bytes);

    ASSERT_EQ(0, memory.MakeDir("elsewhere"));
    ASSERT_EQ(0, memory.WriteFile("elsewhere/f", "precious"));
    ASSERT_EQ(0, memory.Remove("in.b64"));
    ASSERT_EQ(0, memory.MakeSymlink("elsewhere/f", "in.b64"));
    recording_.Clear();
    EXPECT_EQ(0, encode_command("in.txt", &done, recording_, memory, options));
    FileInfo entry;
    ASSERT_TRUE(memory.Stat("in.b64", false, &entry));
    EXPECT_EQ(by_user ? FileInfo::kSymlink : FileInfo::kRegular, entry.type);
    ASSERT_EQ(0, memory.ReadFile("elsewhere/f", &bytes));
    EXPECT_EQ(by_user ? ModelEncodedFile("in.txt", "hello") : "precious",
              bytes);
  }
}

#ifndef _WIN32  // modes and owners
TEST_F(WholeFilesTest, ModesAndOwnersAreKept) {
  // Regression: every output took the default mode, so a private input
  // decoded in place became readable by all.
  mode_t old_mask = umask(022);
  WriteFile("in.txt", kNamed);
  ASSERT_EQ(0, Decode("in.txt"));
  EXPECT_EQ(0644u, ModeOf("out.bin"));  // a new file
  ASSERT_EQ(0, chmod("out.bin", 0604));
  ASSERT_EQ(0, Decode("in.txt"));
  EXPECT_EQ(0604u, ModeOf("out.bin"));  // a replaced one
  // A disk reads the umask once: one for each umask.
  umask(077);
  PosixDisk private_disk;
  UseDisk(&private_disk);
  ASSERT_EQ(0, Encode("in.txt", "in.b64"));
  EXPECT_EQ(0600u, ModeOf("in.b64"));
  UseDisk(nullptr);
  umask(022);
  for (mode_t mode : {0600, 0640, 0755}) {
    WriteFile("private.txt", kUnnamed);
    ASSERT_EQ(0, chmod("private.txt", mode));
    ASSERT_EQ(0, Decode("private.txt"));
    EXPECT_EQ(mode, ModeOf("private.txt"));
    EXPECT_EQ("payload bytes", ReadFile("private.txt"));
  }
  // The bytes that a failure keeps are the input's, with its mode.
  WriteFile("private.txt", kUnnamed);
  ASSERT_EQ(0, chmod("private.txt", 0640));
  FaultyDisk faulty;
  faulty.fail_rename = true;
  UseDisk(&faulty);
  EXPECT_EQ(1, Decode("private.txt"));
  UseDisk(nullptr);
  EXPECT_EQ(0640u, ModeOf(kScratch));
  umask(old_mask);

  if (geteuid() != 0) return;  // changing an owner needs root
  // Regression: decoded by root, another user's file became root's.
  const uid_t kNobody = 65534;
  for (const char* name : {"theirs.txt", "out.bin"}) {
    WriteFile(name, std::string(name) == "out.bin" ? "old" : kUnnamed);
    ASSERT_EQ(0, chown(name, kNobody, kNobody));
  }
  ASSERT_EQ(0, Decode("theirs.txt"));
  WriteFile("in.txt", kNamed);
  ASSERT_EQ(0, Decode("in.txt"));
  for (const char* name : {"theirs.txt", "out.bin"}) {
    struct stat st;
    ASSERT_EQ(0, stat(name, &st));
    EXPECT_EQ(kNobody, st.st_uid) << name;
    EXPECT_EQ(kNobody, st.st_gid) << name;
  }
}
#endif

// Regression: a replaced set-user-ID file kept the bit on the new bytes.
#ifndef _WIN32  // set-user-ID and set-group-ID
TEST_F(WholeFilesTest, ReplacedFilesNeverKeepSetUserOrGroupId) {
  WriteFile("in.txt", kNamed);
  WriteFile("out.bin", "old");
  ASSERT_EQ(0, chmod("out.bin", 04755));
  ASSERT_EQ(0, Decode("in.txt"));
  EXPECT_EQ(0755u, ModeOf("out.bin"));  // a named output over it
  WriteFile("setgid.txt", kUnnamed);
  ASSERT_EQ(0, chmod("setgid.txt", 02750));
  ASSERT_EQ(0, Decode("setgid.txt"));
  EXPECT_EQ(0750u, ModeOf("setgid.txt"));  // decoded in place
  EXPECT_EQ("payload bytes", ReadFile("setgid.txt"));
}
#endif

#ifndef _WIN32  // mode 0600 and links
TEST(PosixDiskTemp, PrivateWhileWrittenAndNeverThroughALink) {
  char dir[] = "/tmp/tarvik-temp-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  mode_t old_mask = umask(0);
  PosixDisk disk;
  std::string path;
  File* f = disk.CreateTemp((std::string(dir) + "/out.bin").c_str(), &path);
  umask(old_mask);
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(0, path.compare(0, std::string(dir).size() + 9,
                            std::string(dir) + "/.tarvik-"));
  EXPECT_EQ(0600u, ModeOf(path));
  delete f;
  EXPECT_EQ(0, disk.Remove(path.c_str()));
  EXPECT_EQ(0, rmdir(dir));
}
#endif

#ifndef _WIN32  // files without a name (O_TMPFILE) and their links
// A file without a name until it lands: nothing of it beside the output,
// ever, and the name taken in one step, as a link or a rename.
class UnnamedOutputTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::unique_ptr<File> probe(disk_.CreateUnnamed("x", 0600));
    if (!probe) GTEST_SKIP() << "this file system has no unnamed files";
  }

  // An output of `bytes`, finished, for the name `name`.
  std::unique_ptr<Output> Finished(const std::string& name,
                                   const std::string& bytes, bool new_file) {
    auto out = std::make_unique<Output>(streams_, disk_);
    Status opened = new_file ? out->OpenNew(name, Stream::WRITE_BINARY)
                             : out->OpenFor(name, Stream::WRITE_BINARY);
    EXPECT_TRUE(opened.ok());
    EXPECT_EQ("", out->temp_path());  // no name of its own
    out->stream()->Write(bytes.data(), bytes.size());
    EXPECT_TRUE(out->Finish().ok());
    return out;
  }

  PosixDisk disk_;
  StreamTable streams_{&disk_};
};

TEST_F(UnnamedOutputTest, TakesAFreeNameOnlyAndIsGoneUnlanded) {
  WriteFile("taken.bin", "old");
  std::unique_ptr<Output> out = Finished("taken.bin", "new", true);
  EXPECT_EQ((std::vector<std::string>{"taken.bin"}), ListDir());
  EXPECT_EQ(EEXIST, out->LandNew("taken.bin").os_error());
  EXPECT_EQ("old", ReadFile("taken.bin"));
  ASSERT_TRUE(out->LandNew("free.bin").ok());  // the same bytes, elsewhere
  EXPECT_EQ("new", ReadFile("free.bin"));
  EXPECT_EQ(disk_.NewFileMode(), ModeOf("free.bin"));  // made so, no fchmod

  // Never landed: nothing is left of it.
  std::unique_ptr<Output> dropped = Finished("other.bin", "bytes", true);
  dropped.reset();
  EXPECT_EQ((std::vector<std::string>{"free.bin", "taken.bin"}), ListDir());
}

TEST_F(UnnamedOutputTest, ReplacesAFileInOneRenameAndKeepsItsMode) {
  WriteFile("out.bin", "old");
  ASSERT_EQ(0, chmod("out.bin", 0640));
  struct stat before;
  ASSERT_EQ(0, stat("out.bin", &before));
  std::unique_ptr<Output> out = Finished("out.bin", "new", false);
  EXPECT_EQ("old", ReadFile("out.bin"));  // until it lands
  ASSERT_TRUE(out->Land("out.bin").ok());
  struct stat after;
  ASSERT_EQ(0, stat("out.bin", &after));
  EXPECT_NE(before.st_ino, after.st_ino);  // a new file, not the old rewritten
  EXPECT_EQ(0640u, after.st_mode & 07777);
  EXPECT_EQ("new", ReadFile("out.bin"));
  // A name that is free is taken by the link alone.
  ASSERT_TRUE(Finished("fresh.bin", "x", false)->Land("fresh.bin").ok());
  EXPECT_EQ((std::vector<std::string>{"fresh.bin", "out.bin"}), ListDir());
}

// A file system that makes files without a name but links none (as the
// review found one could): every landing still lands, by a copy into a
// temporary of the classic kind.
class NoLinksDisk : public PosixDisk {
 public:
  int LinkUnnamed(File*, const char*) override { return Refuse(); }
  int LinkUnnamedTemp(File*, const char*, std::string*) override {
    return Refuse();
  }
  int Link(const char*, const char*) override { return Refuse(); }

 private:
  static int Refuse() {
    errno = EPERM;
    return -1;
  }
};

// Regression: where a file without a name could not be linked, no output
// landed, and a decode's kept bytes were lost ("...is in .").
TEST_F(UnnamedOutputTest, WithoutLinksEveryLandingLandsByACopy) {
  NoLinksDisk disk;
  StreamTable streams(&disk);
  auto finished = [&](const std::string& name, bool new_file) {
    auto out = std::make_unique<Output>(streams, disk);
    EXPECT_TRUE((new_file ? out->OpenNew(name, Stream::WRITE_BINARY)
                          : out->OpenFor(name, Stream::WRITE_BINARY))
                    .ok());
    out->stream()->Write("bytes", 5);
    EXPECT_TRUE(out->Finish().ok());
    return out;
  };
  ASSERT_TRUE(finished("new.bin", true)->LandNew("new.bin").ok());
  EXPECT_EQ("bytes", ReadFile("new.bin"));
  EXPECT_EQ(disk.NewFileMode(), ModeOf("new.bin"));
  WriteFile("old.bin", "old");
  ASSERT_EQ(0, chmod("old.bin", 0640));
  ASSERT_TRUE(finished("old.bin", false)->Land("old.bin").ok());
  EXPECT_EQ("bytes", ReadFile("old.bin"));
  EXPECT_EQ(0640u, ModeOf("old.bin"));
  std::string own;
  EXPECT_EQ(EEXIST,
            finished("old.bin", true)->Keep("old.bin", &own).os_error());
  ASSERT_EQ(0, own.compare(0, 8, ".tarvik-"));
  EXPECT_EQ("bytes", ReadFile(own));
  EXPECT_EQ((std::vector<std::string>{own, "new.bin", "old.bin"}), ListDir());
}

TEST_F(UnnamedOutputTest, KeptUnderAHiddenNameWhenItsNameIsTaken) {
  WriteFile("scratch", "someone else's");
  std::unique_ptr<Output> out = Finished("scratch", "decoded", true);
  std::string own;
  EXPECT_EQ(EEXIST, out->Keep("scratch", &own).os_error());
  ASSERT_EQ(0, own.compare(0, 8, ".tarvik-"));
  out.reset();  // kept for good: its end does not remove it
  EXPECT_EQ("decoded", ReadFile(own));
  EXPECT_EQ("someone else's", ReadFile("scratch"));
}

#endif

TEST_F(WholeFilesTest, FailuresLeaveTheOldFileAndNoPartOfTheNewOne) {
  // Regression: a failed or killed conversion left a truncated file under
  // the output's name, the old one gone.
  const struct {
    const char* what;
    bool encode;
    std::string input;
    long write_budget;
    long read_budget;
    bool fail_sync;
    Lines messages;
  } cases[] = {
      {"encoding, full disk",
       true,
       kNamed,
       7,
       -1,
       false,
       {kBeep, kWriteFailed}},
      {"encoding, read error",
       true,
       kNamed,
       -1,
       20,
       false,
       {kBeep, kReadFailed}},
      {"named, full disk", false, kNamed, 3, -1, false, {kBeep, kWriteFailed}},
      {"named, read error",
       false,
       LongNamed(),
       -1,
       50000,
       false,
       {kBeep, kReadFailed}},
      {"in place, full disk",
       false,
       kUnnamed,
       3,
       -1,
       false,
       {kBeep, kWriteFailed}},
      {"in place, failed sync",
       false,
       kUnnamed,
       -1,
       -1,
       true,
       {kBeep, kWriteFailed}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recording_.Clear();
    WriteFile("in.txt", c.input);
    const std::string before = c.input;
    WriteFile("in.b64", "the old in.b64");
    WriteFile("out.bin", "the old out.bin");
    FaultyDisk faulty;
    faulty.write_budget = c.write_budget;
    faulty.bad_read_suffix = "in.txt";
    faulty.read_budget = c.read_budget;
    faulty.fail_sync = c.fail_sync;
    UseDisk(&faulty);
    EXPECT_EQ(1, c.encode ? Encode("in.txt", "in.b64") : Decode("in.txt"));
    UseDisk(nullptr);
    EXPECT_EQ(c.messages, Messages());
    EXPECT_EQ(before, ReadFile("in.txt"));
    EXPECT_EQ("the old in.b64", ReadFile("in.b64"));
    EXPECT_EQ("the old out.bin", ReadFile("out.bin"));
    EXPECT_EQ((Lines{"in.b64", "in.txt", "out.bin"}), ListDir());
  }
}

TEST_F(WholeFilesTest, TheInputIsSyncedBeforeItIsReplaced) {
  FaultyDisk faulty;
  UseDisk(&faulty);
  WriteFile("in.txt", kNamed);
  ASSERT_EQ(0, Decode("in.txt"));
  EXPECT_EQ(0, faulty.syncs);  // a named output replaces no input
  WriteFile("in.txt", kUnnamed);
  ASSERT_EQ(0, Decode("in.txt"));
  EXPECT_EQ(1, faulty.syncs);
  UseDisk(nullptr);
  EXPECT_EQ("payload bytes", ReadFile("in.txt"));
}

// Windows lets no other program put a file at the name of one that is open.
#ifndef _WIN32
TEST_F(WholeFilesTest, AnInputReplacedMeanwhileIsNotOverwritten) {
  // Regression: the old content's decoding went over the new file that
  // another program had put at the input's name.
  WriteFile("in.txt", kUnnamed);
  FaultyDisk faulty;
  faulty.on_open_write = [](const char*) {
    ::WriteFile("new.txt", "a new file");
    ASSERT_EQ(0, rename("new.txt", "in.txt"));
  };
  UseDisk(&faulty);
  EXPECT_EQ(1, Decode("in.txt"));
  UseDisk(nullptr);
  EXPECT_EQ((Lines{kBeep, kReplaceFailed}), Messages());
  EXPECT_EQ("a new file", ReadFile("in.txt"));
  EXPECT_EQ("payload bytes", ReadFile(kScratch));
}
#endif

#ifndef _WIN32  // symbolic links
TEST_F(WholeFilesTest, ALinkPutAtTheInputsNameIsNotReplaced) {
  // Regression: the name was looked at through the link, which named the
  // input, so the link was replaced.
  WriteFile("in.txt", kUnnamed);
  FaultyDisk faulty;
  faulty.on_open_write = [](const char*) {
    ASSERT_EQ(0, rename("in.txt", "real.txt"));
    ASSERT_EQ(0, symlink("real.txt", "in.txt"));
  };
  UseDisk(&faulty);
  EXPECT_EQ(1, Decode("in.txt"));
  UseDisk(nullptr);
  EXPECT_EQ((Lines{kBeep, kReplaceFailed}), Messages());
  struct stat st;
  ASSERT_EQ(0, lstat("in.txt", &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(kUnnamed, ReadFile("real.txt"));
  EXPECT_EQ("payload bytes", ReadFile(kScratch));
}
#endif

TEST_F(WholeFilesTest, AFailureAfterTheReplacementKeepsNothingElse) {
  // Regression: a failed close of the input after the replacement made a
  // note of bytes kept under an empty name.
  WriteFile("in.txt", kUnnamed);
  FaultyDisk faulty;
  faulty.fail_read_close = true;
  UseDisk(&faulty);
  EXPECT_EQ(1, Decode("in.txt"));
  UseDisk(nullptr);
  EXPECT_EQ((Lines{kBeep, kReadFailed}), Messages());
  EXPECT_EQ("payload bytes", ReadFile("in.txt"));
  EXPECT_EQ((Lines{"in.txt"}), ListDir());
}

TEST_F(WholeFilesTest, ScratchNameTakenKeepsTheBytesUnderTheirOwn) {
  // Another run's kept bytes, or a file left from before, stay as they are;
  // the messages say where this run's bytes are.
  const struct {
    const char* what;
    std::string input;
    bool fail_rename;
    std::string failure_prefix;
    std::string bytes;
  } cases[] = {
      {"replacement failed", kUnnamed, true,
       "failure Error|Couldn't replace the input file: its decoded content "
       "is in .tarvik-",
       "payload bytes"},
      {"a later section without a name", "QUJD\r\n\r\nREVG\r\n", false, "",
       "ABC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recording_.Clear();
    WriteFile(kScratch, "older");
    WriteFile("in.txt", c.input);
    FaultyDisk faulty;
    faulty.fail_rename = c.fail_rename;
    UseDisk(&faulty);
    EXPECT_EQ(1, Decode("in.txt"));
    UseDisk(nullptr);
    EXPECT_EQ("older", ReadFile(kScratch));
    EXPECT_EQ(c.input, ReadFile("in.txt"));
    Lines kept = Temporaries();
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(c.bytes, ReadFile(kept[0]));
    Lines m = Messages();
    if (c.fail_rename) {
      EXPECT_EQ((Lines{kBeep, c.failure_prefix + kept[0].substr(8) + "."}), m);
    } else {
      EXPECT_EQ((Lines{"note Error|The decoded content is in " + kept[0] + ".",
                       kNoName}),
                m);
    }
    unlink(kept[0].c_str());
  }
}

}  // namespace
