// MemoryDisk held to the real disk: each operation of a table done on the
// same tree of files, links and a FIFO, once in memory and once in a
// temporary directory through PosixDisk, must give the same result, the
// same errno and the same tree after it; and whole decodes must leave the
// same files on both.
#include "tests/support/memory_disk.h"
#include "tests/support/disk_sides.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/convert.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/temp_dir.h"
#include "tests/support/texts.h"

namespace {

// The failure of the call just made, as errno tells it.
std::string ErrorText() { return std::string("failed: ") + strerror(errno); }

// The bytes of `path` read through `disk`, or why they could not be.
std::string Contents(Disk& disk, const std::string& path) {
  // No Close follows on any path: the file goes with the unique_ptr when the function returns, and
  // the tests' open_files() checks expect none to be left.
  std::unique_ptr<File> f(disk.Open(path.c_str(), Disk::READ));
  if (!f) return ErrorText();
  std::string bytes;
  char chunk[512];
  long got;
  while ((got = f->Read(chunk, sizeof chunk)) > 0) bytes.append(chunk, got);
  // A read that fails partway drops the bytes already read and gives only the reason. The text is
  // built before `f` is destroyed, so errno is still that of Read.
  if (got < 0) return ErrorText();
  return bytes;
}

// Creates or empties `path` through `disk` and writes `bytes`. Returns 0,
// or -1 with errno set.
int WriteThrough(Disk& disk, const std::string& path,
                 const std::string& bytes) {
  std::unique_ptr<File> f(disk.Open(path.c_str(), Disk::WRITE));
  // A short write counts as a failure too. The size is cast to long because Write returns a signed
  // count, where -1 must not be compared as a huge unsigned number.
  if (!f || f->Write(bytes.data(), bytes.size()) != long(bytes.size()))
    return -1;
  // The result of Close is handed on, so an error that shows only at closing fails the write as
  // well.
  return f->Close();
}

// A temporary's random part, which differs from disk to disk, made "XXXXXX".
std::string Tame(std::string path) {
  // The prefix is 8 characters long, so the random part starts at `at` + 8 and runs for 6. In
  // "dir/.tarvik-a1B2c3" the prefix is found at 4 and characters 12 to 17 are replaced, giving
  // "dir/.tarvik-XXXXXX". A path without the prefix comes back unchanged.
  size_t at = path.find(".tarvik-");
  if (at != std::string::npos) path.replace(at + 8, 6, "XXXXXX");
  return path;
}

// Every entry under `dir` (of `side`), one line each: its path, type, mode,
// and a regular file's inode (numbered in the order met, so that two names
// of one file show one number) and bytes; a link's line tells what it
// leads to.
void Tree(Side& side, const std::string& dir, std::map<ino_t, int>* inodes,
          std::vector<std::string>* lines) {
  // The lines keep the order of List, so two trees compare equal only if both sides list a
  // directory in the same order. Names at the top get no "./" before them.
  for (const std::string& name : side.List(dir.empty() ? "." : dir)) {
    const std::string path = dir.empty() ? name : dir + "/" + name;
    FileInfo info;
    // Links are not followed here. A link therefore never counts as a directory below, and "loop"
    // or "dirlink" cannot send the recursion round in circles.
    if (!side.disk().Stat(path.c_str(), false, &info)) {
      lines->push_back(path + " " + ErrorText());
      continue;
    }
    // Only the printed line is tamed; `path` keeps the real name, which the calls below still need
    // to find the file.
    std::string line = Tame(path);
    char mode[8];
    snprintf(mode, sizeof mode, " %04o", static_cast<unsigned>(info.mode));
    switch (info.type) {
      case FileInfo::kRegular: {
        // emplace leaves an inode that is already in the map alone and returns its old number; a
        // new one gets the next number, from 1. If "dir/hard" is met first it becomes #1, a
        // different file such as "dir/inner" #2, and "file", the same inode as "dir/hard", shows
        // #1 again. The raw inode numbers could not be compared between two disks.
        auto ino = inodes->emplace(info.ino, int(inodes->size() + 1)).first;
        line += std::string(" file") + mode + " #" +
                std::to_string(ino->second) + " \"" +
                Contents(side.disk(), path) + "\"";
        break;
      }
      case FileInfo::kDirectory:
        line += std::string("/") + mode;
        break;
      case FileInfo::kSymlink: {
        FileInfo to;
        line += " -> ";
        // Now the link is followed. "dangling" and "loop" put their error into the line, a link to
        // a file shows the bytes reached through it, and a link to a directory is only named as
        // such, its entries being listed where the directory itself stands.
        if (!side.disk().Stat(path.c_str(), true, &to))
          line += ErrorText();
        else if (to.type == FileInfo::kRegular)
          line += "\"" + Contents(side.disk(), path) + "\"";
        else
          line += to.type == FileInfo::kDirectory ? "a directory" : "other";
        break;
      }
      // The word "fifo" holds because Plant makes no other entry of this type; a device or socket
      // would be printed the same way.
      case FileInfo::kOther:
        line += std::string(" fifo") + mode;
        break;
    }
    lines->push_back(line);
    // The entries follow their directory's line and share its inode map, so hard links are
    // recognised across directories.
    if (info.type == FileInfo::kDirectory) Tree(side, path, inodes, lines);
  }
}

// Each call starts with an empty map, so the numbering begins at 1 on either side and the lines
// can be compared directly.
std::vector<std::string> Tree(Side& side) {
  std::map<ino_t, int> inodes;
  std::vector<std::string> lines;
  Tree(side, "", &inodes, &lines);
  return lines;
}

// The tree that every operation starts from.
void Plant(Side& side) {
  // A failed ASSERT leaves only this function: the caller goes on with a partly planted tree, in a
  // test that is already marked as failed. Directories come before what lies in them, and "file"
  // before its hard link.
  Disk& disk = side.disk();
  ASSERT_EQ(0, side.MakeDir("dir"));
  ASSERT_EQ(0, side.MakeDir("dir/sub"));
  ASSERT_EQ(0, WriteThrough(disk, "file", "hello"));
  ASSERT_EQ(0, WriteThrough(disk, "dir/inner", "inside"));
  ASSERT_EQ(0, WriteThrough(disk, "readonly", "kept"));
  {
    std::unique_ptr<File> f(disk.Open("readonly", Disk::READ));
    ASSERT_TRUE(f);
    // The mode is set once the bytes are in, since opening the file for writing is what 0444 is
    // there to refuse. The block ends the file's life before the planting goes on.
    ASSERT_EQ(0, f->SetMode(0444, nullptr));
  }
  ASSERT_EQ(0, disk.Link("file", "dir/hard"));
  ASSERT_EQ(0, side.MakeSymlink("file", "link"));
  ASSERT_EQ(0, side.MakeSymlink("dir", "dirlink"));
  ASSERT_EQ(0, side.MakeSymlink("dir/sub", "deep"));
  // The text of a link is resolved from the directory that holds the link, so this one leads to
  // "file" at the top.
  ASSERT_EQ(0, side.MakeSymlink("../file", "dir/back"));
  ASSERT_EQ(0, side.MakeSymlink("missing", "dangling"));
  // A link to itself: following it can only end in ELOOP.
  ASSERT_EQ(0, side.MakeSymlink("loop", "loop"));
  ASSERT_EQ(0, side.MakeFifo("fifo"));
}

enum OpKind {
  kStat,
  kLstat,
  kRead,
  kWrite,
  kRemove,
  kRename,
  kLink,
  kTemp,
  kWritable
};

// Indexed by OpKind, so the names must stay in the order of the enum, and a new kind needs its
// name at the same place.
const char* const kOpNames[] = {"Stat",       "Stat nofollow", "Open READ",
                                "Open WRITE", "Remove",        "Rename",
                                "Link",       "CreateTemp",    "Writable"};

struct Op {
  OpKind kind;
  const char* a;
  const char* b;  // kRename, kLink: the second path
};

// The type of `info`, and a regular file's size.
std::string Describe(const FileInfo& info) {
  // Indexed by the type's value, so the strings must stand in the order of FileInfo's types.
  static const char* const kTypes[] = {"file", "directory", "link", "other"};
  std::string s = kTypes[info.type];
  if (info.type == FileInfo::kRegular) s += " " + std::to_string(info.size);
  return s;
}

// Does `op` on `side`; returns what it gave.
std::string Perform(Side& side, const Op& op) {
  Disk& disk = side.disk();
  // Planting may have left an errno behind. Cleared here, a call that fails without setting it is
  // seen as such, not reported with an old reason.
  errno = 0;
  switch (op.kind) {
    case kStat:
    case kLstat: {
      FileInfo info;
      if (!disk.Stat(op.a, op.kind == kStat, &info)) return ErrorText();
      return Describe(info);
    }
    case kRead:
      return Contents(disk, op.a);
    case kWrite:
      return WriteThrough(disk, op.a, "new") == 0 ? "ok" : ErrorText();
    case kRemove:
      return disk.Remove(op.a) == 0 ? "ok" : ErrorText();
    case kRename:
      return disk.Rename(op.a, op.b) == 0 ? "ok" : ErrorText();
    case kLink:
      return disk.Link(op.a, op.b) == 0 ? "ok" : ErrorText();
    case kTemp: {
      std::string path;
      std::unique_ptr<File> f(disk.CreateTemp(op.a, &path));
      if (!f) return ErrorText();
      disk.KeepTemp(path.c_str());
      FileInfo info;
      // Info is asked of the file while it is still open and after the write, so a success must
      // end in "file 1" on both disks.
      if (f->Write("t", 1) != 1 || f->Info(&info) != 0) return ErrorText();
      return Tame(path) + " " + Describe(info);
    }
    case kWritable:
      return disk.Writable(op.a) ? "writable" : "not writable";
  }
  // Each OpKind returns from the switch; this serves only a value outside the enum.
  return "";
}

class MemoryDiskTest : public TempDirTest {};

TEST_F(MemoryDiskTest, DoesWhatTheRealDiskDoes) {
  // Each operation gets a freshly planted tree, so none sees what an earlier one did, and cases
  // may be added or moved freely. An operation that should fail is as useful as one that succeeds:
  // its errno text and the untouched tree are compared too.
  const Op kOps[] = {
      {kStat, "file", nullptr},
      {kStat, "link", nullptr},
      {kLstat, "link", nullptr},
      {kStat, "dangling", nullptr},
      {kLstat, "dangling", nullptr},
      {kStat, "loop", nullptr},
      {kStat, "loop/x", nullptr},
      {kStat, "fifo", nullptr},
      {kStat, "dir/", nullptr},
      {kStat, "file/", nullptr},
      {kLstat, "dirlink/", nullptr},
      {kStat, ".//dir///inner", nullptr},
      {kStat, "dir/./sub/../inner", nullptr},
      {kStat, "deep/../inner", nullptr},  // ".." of dir/sub, not of "."
      {kStat, "dir/back", nullptr},
      {kStat, "missing/x", nullptr},
      {kStat, "file/x", nullptr},
      {kStat, "", nullptr},
      {kRead, "file", nullptr},
      {kRead, "dirlink/hard", nullptr},
      {kRead, "dir", nullptr},
      {kRead, "fifo", nullptr},
      {kRead, "dangling", nullptr},
      {kRead, "file/", nullptr},
      {kRead, "loop", nullptr},
      {kWrite, "file", nullptr},  // the hard link's bytes change with it
      {kWrite, "new", nullptr},
      {kWrite, "link", nullptr},
      {kWrite, "dangling", nullptr},  // creates "missing"
      {kWrite, "readonly", nullptr},
      {kWrite, "dir", nullptr},
      {kWrite, "fifo", nullptr},
      {kWrite, "new/", nullptr},
      {kWrite, ".", nullptr},
      {kWrite, "missing/x", nullptr},
      {kWrite, "deep/new", nullptr},
      {kRemove, "file", nullptr},
      {kRemove, "link", nullptr},
      {kRemove, "dir", nullptr},
      {kRemove, "file/", nullptr},
      {kRemove, "missing", nullptr},
      {kRemove, "fifo", nullptr},
      {kRename, "file", "moved"},
      {kRename, "file", "link"},  // the link is replaced, not followed
      {kRename, "file", "dangling"},
      {kRename, "file", "dir/inner"},
      {kRename, "file", "dir/hard"},  // one file: both names stay
      {kRename, "link", "dir/link"},  // now leads to dir/file
      {kRename, "dir", "moved"},
      {kRename, "dir/sub", "sub"},
      {kRename, "file", "dir"},
      {kRename, "dir", "file"},
      {kRename, "dir", "dir/sub/x"},
      {kRename, "missing", "x"},
      {kRename, "file", "missing/x"},
      {kRename, "file", "x/"},
      {kRename, "file", "."},
      {kLink, "file", "second"},
      {kLink, "link", "second"},  // the link itself, not its file
      {kLink, "file", "link"},
      {kLink, "file", "dangling"},
      {kLink, "dir", "x"},
      {kLink, "missing", "x"},
      {kLink, "file", "missing/x"},
      {kLink, "file", "x/"},
      {kTemp, "file", nullptr},
      {kTemp, "dir/inner", nullptr},
      {kTemp, "dirlink/x", nullptr},
      {kTemp, "missing/x", nullptr},
      {kTemp, "file/x", nullptr},
      {kWritable, "file", nullptr},
      {kWritable, "readonly", nullptr},
      {kWritable, "dangling", nullptr},
  };
  int n = 0;
  for (const Op& op : kOps) {
    // `b` is null for operations on one path, and a std::string must not be built from a null
    // pointer, hence the test.
    const std::string where = std::string(kOpNames[op.kind]) + " \"" + op.a +
                              "\"" +
                              (op.b ? std::string(" \"") + op.b + "\"" : "");
    const std::string dir = "case" + std::to_string(n++);
    ASSERT_EQ(0, mkdir(dir.c_str(), 0755));
    ASSERT_EQ(0, chdir(dir.c_str()));
    // The real side works on relative paths in the working directory, so its result and its tree
    // must both be taken before the chdir back.
    RealSide real;
    Plant(real);
    const std::string real_result = Perform(real, op);
    const std::vector<std::string> real_tree = Tree(real);
    ASSERT_EQ(0, chdir(".."));

    MemorySide memory;
    Plant(memory);
    EXPECT_EQ(real_result, Perform(memory, op)) << where;
    EXPECT_EQ(real_tree, Tree(memory)) << where;
    // Every File that the operation and Tree opened is gone by now, so a count above 0 means that
    // one was leaked, perhaps on a path that failed.
    EXPECT_EQ(0, memory.memory().open_files()) << where;
  }
}

TEST(MemoryDisk, StandardStreamsScratchAndUmask) {
  MemoryDisk disk;
  disk.set_standard_input("abcdef");
  std::unique_ptr<File> in(disk.StandardInput());
  std::unique_ptr<File> again(disk.StandardInput());
  char buf[4];
  // Four of the six bytes go to the first file, which leaves "ef" for the second: its read of 4
  // comes back short with 2.
  EXPECT_EQ(4, in->Read(buf, 4));
  // One pipe: the second file goes on where the first stopped.
  EXPECT_EQ(2, again->Read(buf, 4));
  // A pipe has no positions, so reading at an offset must fail as it does on a real one.
  EXPECT_EQ(-1, in->ReadAt(buf, 1, 0));
  EXPECT_EQ(ESPIPE, errno);

  std::unique_ptr<File> out(disk.StandardOutput());
  EXPECT_EQ(3, out->Write("one", 3));
  EXPECT_EQ(0, out->Close());
  // The first file was closed and is now destroyed, yet the stream goes on: the second file's
  // bytes are added after "one".
  out.reset(disk.StandardOutput());
  EXPECT_EQ(3, out->Write("two", 3));
  EXPECT_EQ("onetwo", disk.standard_output());

  std::unique_ptr<File> scratch(disk.CreateScratch());
  EXPECT_EQ(5, scratch->Write("bytes", 5));
  // Three bytes from offset 2 of "bytes" are "tes", whatever position the write left.
  EXPECT_EQ(3, scratch->ReadAt(buf, 3, 2));
  EXPECT_EQ("tes", std::string(buf, 3));
  // The scratch file is still open here but has no name, so the root stays empty.
  EXPECT_EQ(std::vector<std::string>{}, disk.List("/"));

  disk.set_umask(027);
  // 0666 without the bits of 027 is 0640: the group loses write, the others lose everything. The
  // file made next must really carry that mode.
  EXPECT_EQ(0640u, disk.NewFileMode());
  EXPECT_EQ(0, disk.WriteFile("made", "x"));
  FileInfo info;
  ASSERT_TRUE(disk.Stat("made", true, &info));
  EXPECT_EQ(0640u, info.mode);
}

TEST(MemoryDisk, PermissionsOfAUserThatIsNotRoot) {
  MemoryDisk disk;
  ASSERT_EQ(0, disk.WriteFile("locked", "secret"));
  // Mode 0 denies the owner as well, so reading and writing both fail until the user becomes root.
  ASSERT_EQ(0, disk.ChangeMode("locked", 0));
  std::string bytes;
  EXPECT_EQ(-1, disk.ReadFile("locked", &bytes));
  EXPECT_EQ(EACCES, errno);
  EXPECT_EQ(-1, disk.WriteFile("locked", "x"));
  EXPECT_EQ(EACCES, errno);
  EXPECT_FALSE(disk.Writable("locked"));
  disk.set_root(true);
  EXPECT_TRUE(disk.Writable("locked"));
  EXPECT_EQ(0, disk.ReadFile("locked", &bytes));
  // The old bytes also show that the refused write did not empty the file first.
  EXPECT_EQ("secret", bytes);
}

TEST_F(MemoryDiskTest, DecodesAsOnTheRealDisk) {
  const std::string kNamed =
      "Content-Type: application/octet-stream; name=out.bin\r\n"
      "Content-transfer-encoding: base64\r\n\r\ncGF5bG9hZCBieXRlcw==\r\n";
  const std::string kUnnamed =
      "Content-transfer-encoding: base64\r\n\r\ncGF5bG9hZCBieXRlcw==\r\n";
  const struct {
    const char* what;
    std::string input;
    bool out_is_dir;  // "out.bin" is a directory beforehand
  } kCases[] = {
      {"a named section", kNamed, false},
      {"a section without a name, replacing the input", kUnnamed, false},
      {"text beside a section without a name", "a note\r\n" + kUnnamed, false},
      {"text without data", "nothing to decode here\r\n", false},
      {"a named section whose name is a directory", kNamed, true},
      {"a named section, then one without a name", kNamed + kUnnamed, false},
  };
  int n = 0;
  for (const auto& c : kCases) {
    const std::string dir = "case" + std::to_string(n++);
    // Runs the same steps on either side, with a reporter of its own so that messages do not mix.
    // It returns a value, so it must use EXPECT: the ASSERT macros return from the function
    // without one.
    auto decode = [&](Side& side, std::string* fileOut) {
      RecordingReporter recording;
      EXPECT_EQ(0, WriteThrough(side.disk(), "in.txt", c.input));
      if (c.out_is_dir) {
        EXPECT_EQ(0, side.MakeDir("out.bin"));
      }
      int result = convert(DECODE, "in.txt", fileOut, recording, side.disk());
      std::vector<std::string> got = recording.Lines();
      // The result joins the messages, so one comparison covers both.
      got.push_back("result " + std::to_string(result));
      return got;
    };
    ASSERT_EQ(0, mkdir(dir.c_str(), 0755));
    ASSERT_EQ(0, chdir(dir.c_str()));
    RealSide real;
    std::string real_out;
    const std::vector<std::string> real_messages = decode(real, &real_out);
    const std::vector<std::string> real_tree = Tree(real);
    ASSERT_EQ(0, chdir(".."));

    MemorySide memory;
    std::string memory_out;
    // This call does the decoding in memory, so it must come before the checks of `memory_out` and
    // of the tree below.
    EXPECT_EQ(real_messages, decode(memory, &memory_out)) << c.what;
    EXPECT_EQ(real_out, memory_out) << c.what;
    // The lines include "in.txt" and the file modes, so the input's fate and the mode given to new
    // files must agree as well.
    EXPECT_EQ(real_tree, Tree(memory)) << c.what;
    EXPECT_EQ(0, memory.memory().open_files()) << c.what;
  }
}

}  // namespace
