// Win32Disk on the real system (in the suite for Windows alone, run under
// Wine): names beyond ASCII through the wide calls, the errno values of the
// messages, share modes that keep two runs apart, and whole files landed by
// a rename that replaces or one that does not.
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <string>
#include <vector>

#include "engine/disk.h"
#include "tests/support/temp_dir.h"

namespace {

// The fixture writes and reads its files through disk_, the object under test, so Open, Write,
// Close and Read are exercised wherever Make and Read set a test up. Paths are relative and
// several tests compare the whole of ListDir(), so a test has to start in an empty current
// directory.
class Win32DiskTest : public TempDirTest {
 protected:
  // Writes `bytes` to a new file `path` through the disk.
  void Make(const char* path, const std::string& bytes) {
    File* f = disk_.Open(path, Disk::WRITE);
    // An ASSERT in a helper returns from the helper alone: after a failure here the test is marked
    // failed but still runs on.
    ASSERT_NE(nullptr, f) << path;
    ASSERT_EQ(static_cast<long>(bytes.size()),
              f->Write(bytes.data(), bytes.size()));
    // Close is called apart from delete so that its result can be checked; the caller of Open
    // still owns the File.
    ASSERT_EQ(0, f->Close());
    delete f;
  }
  // The bytes of `path`, read through the disk.
  std::string Read(const char* path) {
    File* f = disk_.Open(path, Disk::READ);
    EXPECT_NE(nullptr, f) << path;
    // ASSERT needs a function that returns void, so a failed open is noted by EXPECT and left by
    // hand.
    if (!f) return "";
    std::string bytes;
    char block[4096];
    long n;
    while ((n = f->Read(block, sizeof block)) > 0) bytes.append(block, n);
    // The loop ends on 0 and on a negative result alike; this tells the end of the file from a
    // failed read.
    EXPECT_EQ(0, n);
    delete f;
    return bytes;
  }

  Win32Disk disk_;
};

TEST_F(Win32DiskTest, NamesBeyondAsciiAreTheirUtf8Bytes) {
  // The first name is split after \xA9 because the "e" that follows is a hex digit and would be
  // taken into the escape.
  const char* const kNames[] = {
      "donn\xC3\xA9"
      "es \xC3\xBC.bin",
      "\xE6\x97\xA5\xE6\x9C\xAC.txt", "emoji \xF0\x9F\x98\x80.b64"};
  for (const char* name : kNames) {
    // The name is the content too, so two names that fell together would read back wrong.
    Make(name, name);
    EXPECT_EQ(name, Read(name));
    FileInfo info;
    ASSERT_TRUE(disk_.Stat(name, true, &info)) << name;
    EXPECT_EQ(FileInfo::kRegular, info.type);
    // The size counts bytes, not characters: the first name has 13 characters but 15 bytes.
    EXPECT_EQ(static_cast<long long>(std::string(name).size()), info.size);
  }
  // The directory holds them under the same UTF-8 names.
  std::vector<std::string> expected(std::begin(kNames), std::end(kNames));
  // The order is by bytes: "emoji" (0x65) comes before the name that starts with 0xE6.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, ListDir());
}

TEST_F(Win32DiskTest, FailuresTellTheReasonsOfTheMessages) {
  ASSERT_EQ(0, ::mkdir("dir"));
  struct {
    const char* path;
    Disk::Access access;
    int error;
  } const cases[] = {
      {"missing.txt", Disk::READ, ENOENT},
      {"no/such/dir/x.txt", Disk::WRITE, ENOENT},
      {"dir", Disk::READ, EISDIR},
      {"dir", Disk::WRITE, EISDIR},
      {"bad\xFF"
       "name",
       Disk::READ, EILSEQ},
  };
  for (const auto& c : cases) {
    // A success need not clear errno, and two neighbouring cases expect ENOENT, so a value left
    // over could pass for the right one. The last case fails in the name itself: 0xFF occurs
    // nowhere in UTF-8.
    errno = 0;
    EXPECT_EQ(nullptr, disk_.Open(c.path, c.access)) << c.path;
    EXPECT_EQ(c.error, errno) << c.path;
  }
  Make("here.txt", "x");
  errno = 0;
  EXPECT_EQ(nullptr, disk_.Open("here.txt", Disk::CREATE_NEW));
  EXPECT_EQ(EEXIST, errno);
}

TEST_F(Win32DiskTest, AFileBeingWrittenIsNeitherReadNorWrittenByAnother) {
  File* writing = disk_.Open("out.b64", Disk::WRITE);
  ASSERT_NE(nullptr, writing);
  errno = 0;
  EXPECT_EQ(nullptr, disk_.Open("out.b64", Disk::READ));
  EXPECT_EQ(EACCES, errno);
  EXPECT_EQ(nullptr, disk_.Open("out.b64", Disk::WRITE));
  // Deleting without Close must give up the handle as well, or the open below would still be
  // refused.
  delete writing;
  // Once closed, it is anyone's.
  File* reading = disk_.Open("out.b64", Disk::READ);
  EXPECT_NE(nullptr, reading);
  delete reading;
}

TEST_F(Win32DiskTest, AFileBeingReadIsReadByOthersButNeverWritten) {
  Make("in.txt", "input");
  File* reading = disk_.Open("in.txt", Disk::READ);
  ASSERT_NE(nullptr, reading);
  File* second = disk_.Open("in.txt", Disk::READ);
  EXPECT_NE(nullptr, second);
  delete second;
  errno = 0;
  EXPECT_EQ(nullptr, disk_.Open("in.txt", Disk::WRITE));
  EXPECT_EQ(EACCES, errno);
  delete reading;
  // The text is still there, so the refused WRITE did not truncate the file before it failed.
  EXPECT_EQ("input", Read("in.txt"));
}

TEST_F(Win32DiskTest, RenameReplacesAndRenameNewNever) {
  Make("a.tmp", "new");
  Make("b.txt", "old");
  Make("c.tmp", "other");
  errno = 0;
  EXPECT_EQ(-1, disk_.RenameNew("c.tmp", "b.txt"));
  EXPECT_EQ(EEXIST, errno);
  // A refused RenameNew must leave both files as they were, source and target.
  EXPECT_EQ("old", Read("b.txt"));
  EXPECT_EQ("other", Read("c.tmp"));
  EXPECT_EQ(0, disk_.RenameNew("c.tmp", "d.txt"));
  EXPECT_EQ(0, disk_.Rename("a.tmp", "b.txt"));
  EXPECT_EQ("new", Read("b.txt"));
  EXPECT_EQ((std::vector<std::string>{"b.txt", "d.txt"}), ListDir());
}

// A read-only file is replaced, as on Linux (a read-only input decoded in
// place). Windows' MoveFileExW refuses to replace one; Wine's does not, so
// under Wine this holds the contract without showing that refusal.
TEST_F(Win32DiskTest, RenameReplacesAReadOnlyFileAsLinuxDoes) {
  Make("new.tmp", "new");
  Make("old.txt", "old");
  File* f = disk_.Open("old.txt", Disk::WRITE_IN_PLACE);
  ASSERT_NE(nullptr, f);
  ASSERT_EQ(0, f->SetMode(0444, nullptr));
  // The handle is closed first, so that what the rename meets is the read-only mode and not a file
  // in use.
  delete f;
  EXPECT_EQ(0, disk_.Rename("new.tmp", "old.txt"));
  EXPECT_EQ("new", Read("old.txt"));
  FileInfo info;
  ASSERT_TRUE(disk_.Stat("old.txt", true, &info));
  EXPECT_EQ(0666u, info.mode);  // the mode of the file that came
}

TEST_F(Win32DiskTest, TemporariesAreHiddenBesideTheirFileAndGoWhenRemoved) {
  ASSERT_EQ(0, ::mkdir("sub"));
  // A name without a directory, then one with each separator that Windows takes.
  for (const char* near : {"x.b64", "sub/x.b64", "sub\\x.b64"}) {
    std::string path;
    File* f = disk_.CreateTemp(near, &path);
    ASSERT_NE(nullptr, f) << near;
    const std::string dir =
        std::string(near).substr(0, std::string(near).size() - 5);
    // The "x.b64" cut off above is 5 characters and ".tarvik-" is 8, so 6 more make up the 14 of
    // the next check: for "sub/x.b64" the path has 4 + 14 = 18.
    EXPECT_EQ(dir + ".tarvik-", path.substr(0, dir.size() + 8)) << path;
    EXPECT_EQ(dir.size() + 14, path.size()) << path;
    EXPECT_EQ(3, f->Write("abc", 3));
    EXPECT_EQ(0, f->Sync());
    EXPECT_EQ(0, f->Close());
    delete f;
    EXPECT_EQ("abc", Read(path.c_str()));
    EXPECT_EQ(0, disk_.Remove(path.c_str()));
    EXPECT_FALSE(Exists(path));
  }
  EXPECT_EQ((std::vector<std::string>{"sub"}), ListDir());
}

TEST_F(Win32DiskTest, OneFileByTwoNamesIsTheSameFile) {
  Make("one.txt", "1");
  // Both files are one byte long, so their size cannot tell them apart.
  Make("two.txt", "2");
  ASSERT_EQ(0, disk_.Link("one.txt", "link.txt"));
  EXPECT_TRUE(disk_.SameFile("one.txt", "link.txt"));
  EXPECT_TRUE(disk_.SameFile("one.txt", "./one.txt"));
  EXPECT_FALSE(disk_.SameFile("one.txt", "two.txt"));
  File* f = disk_.Open("one.txt", Disk::READ);
  ASSERT_NE(nullptr, f);
  FileInfo open, named;
  // The identity taken from an open handle must equal the one found by name, even by the other
  // name.
  ASSERT_EQ(0, f->Info(&open));
  ASSERT_TRUE(disk_.Stat("link.txt", true, &named));
  EXPECT_TRUE(open.Same(named));
  delete f;
}

TEST_F(Win32DiskTest, ReadOnlyIsTheModeWithoutTheOwnersWriteBit) {
  Make("f.txt", "x");
  File* f = disk_.Open("f.txt", Disk::WRITE_IN_PLACE);
  ASSERT_NE(nullptr, f);
  ASSERT_EQ(0, f->SetMode(0444, nullptr));
  delete f;
  FileInfo info;
  ASSERT_TRUE(disk_.Stat("f.txt", true, &info));
  EXPECT_EQ(0444u, info.mode);
  EXPECT_FALSE(disk_.Writable("f.txt"));
  EXPECT_EQ(0666u, disk_.NewFileMode());
}

TEST_F(Win32DiskTest, ReadAtLeavesThePlaceOfRead) {
  Make("f.bin", "0123456789");
  File* f = disk_.Open("f.bin", Disk::READ);
  ASSERT_NE(nullptr, f);
  char buf[4] = {};
  ASSERT_EQ(2, f->Read(buf, 2));
  // Read has moved the place to 2. ReadAt takes bytes 6 to 8 and must leave it there, so the next
  // Read gives "23" and not "9".
  ASSERT_EQ(3, f->ReadAt(buf, 3, 6));
  EXPECT_EQ("678", std::string(buf, 3));
  EXPECT_EQ(2, f->Position());
  ASSERT_EQ(2, f->Read(buf, 2));
  EXPECT_EQ("23", std::string(buf, 2));
  // Offset 10 is just the end of the ten bytes: that is 0, as at the end of a file, and no error.
  EXPECT_EQ(0, f->ReadAt(buf, 3, 10));
  File::Room room;
  EXPECT_EQ(0, f->FreeRoom(&room));
  EXPECT_GT(room.total, 0);
  delete f;
}

}  // namespace
