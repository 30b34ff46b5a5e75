// The output that the user names (encode -o) is the user's choice: links
// there are followed and the file they lead to replaced whole, devices and
// FIFOs with a reader are written as they are, a FIFO without a reader
// fails at once, and only the input itself is refused, however it is named.
// In every layout (the classic one, --raw, --mail's header).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/convert.h"
#include "tests/support/base64_model.h"
#include "tests/support/conversion_test.h"
#include "tests/support/disk_sides.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/memory_disk.h"

namespace {

using Lines = std::vector<std::string>;

const char kInput[] = "hello";

// A header such as encode --mail writes, naming the file.
class NameHeader : public EncodingHeader {
 public:
  const char* Extension() const override { return ".eml"; }
  std::string Text(const std::string& name, const unsigned char*,
                   size_t) const override {
    return "Name: " + name + "\r\n\r\n";
  }
};

// The layouts that -o serves alike.
enum Layout { kClassic, kRaw, kMail };

// What in.txt, holding kInput, is encoded to in `layout`.
std::string Encoding(Layout layout) {
  if (layout == kRaw) return "aGVsbG8=\n";
  if (layout == kMail) return "Name: in.txt\r\n\r\naGVsbG8=\r\n";
  return ModelEncodedFile("in.txt", kInput);
}

// What `path` is on `disk`, as the cases write it: "= BYTES" for a regular
// file, "-> TEXT" for a link, "dir", "other" (a device, FIFO or socket) or
// "none".
std::string Describe(Disk& disk, const std::string& path) {
  FileInfo info;
  if (!disk.Stat(path.c_str(), false, &info)) return "none";
  if (info.type == FileInfo::kDirectory) return "dir";
  if (info.type == FileInfo::kOther) return "other";
  if (info.type == FileInfo::kSymlink) {
    std::string text;
    EXPECT_EQ(0, disk.ReadLink(path.c_str(), &text)) << path;
    return "-> " + text;
  }
  std::unique_ptr<File> f(disk.Open(path.c_str(), Disk::READ));
  if (!f) return "unreadable";
  std::string bytes;
  char chunk[4096];
  long got;
  while ((got = f->Read(chunk, sizeof chunk)) > 0) bytes.append(chunk, got);
  return "= " + bytes;
}

// Makes each entry of `tree` on `side`, in order: "DIR/" a directory,
// "NAME -> TEXT" a link, "NAME == FILE" a hard link to FILE, "NAME = BYTES"
// a file.
void Make(Side& side, const Lines& tree) {
  for (const std::string& entry : tree) {
    size_t arrow = entry.find(" -> ");
    size_t same = entry.find(" == ");
    size_t equals = entry.find(" = ");
    if (arrow != std::string::npos) {
      ASSERT_EQ(
          0, side.MakeSymlink(entry.substr(arrow + 4), entry.substr(0, arrow)))
          << entry;
    } else if (same != std::string::npos) {
      ASSERT_EQ(0, side.disk().Link(entry.substr(same + 4).c_str(),
                                    entry.substr(0, same).c_str()))
          << entry;
    } else if (equals != std::string::npos) {
      std::unique_ptr<File> f(
          side.disk().Open(entry.substr(0, equals).c_str(), Disk::WRITE));
      ASSERT_TRUE(f) << entry;
      std::string bytes = entry.substr(equals + 3);
      ASSERT_EQ(long(bytes.size()), f->Write(bytes.data(), bytes.size()));
      ASSERT_EQ(0, f->Close());
    } else {
      ASSERT_EQ(0, side.MakeDir(entry)) << entry;
    }
  }
}

// The temporaries left in `dir` on `side`.
Lines Temporaries(Side& side, const std::string& dir) {
  Lines t;
  for (const std::string& n : side.List(dir))
    if (n.compare(0, 8, ".tarvik-") == 0) t.push_back(dir + "/" + n);
  return t;
}

class NamedOutputTest : public ConversionTest {
 protected:
  // encode -o `output` of in.txt in `layout`, through `disk`.
  int EncodeTo(Disk& disk, const std::string& output, Layout layout = kClassic,
               const char* input = "in.txt") {
    ConvertOptions options;
    options.output = output;
    if (layout != kClassic) options.layout = ConvertOptions::kWrappedLines;
    if (layout == kMail) {
      options.crlf = true;
      options.header = &header_;
    }
    Completion done;
    return encode_command(input, &done, recording_, disk, options);
  }
  // The errno value of the last report.
  int LastError() const {
    return recording_.reports().empty() ? -1
                                        : recording_.reports().back().error;
  }

 private:
  NameHeader header_;
};

// One -o name among links: the tree before, the name, what follows.
struct LinkCase {
  const char* label;
  Lines tree;  // besides in.txt, holding kInput
  const char* output;
  int result;
  int error;  // the failure's errno value
  // What paths are after it; "= ENC" stands for the encoding.
  std::map<std::string, std::string> after;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.label; }

const LinkCase kLinkCases[] = {
    // Regression: the link was replaced by the encoding, its file kept.
    {"a link to a file elsewhere",
     {"elsewhere/", "elsewhere/f = old", "out -> elsewhere/f"},
     "out",
     0,
     0,
     {{"out", "-> elsewhere/f"}, {"elsewhere/f", "= ENC"}}},
    // Regression: the link was replaced by the encoding, its file kept.
    {"a relative link in another directory",
     {"sub/", "elsewhere/", "elsewhere/f = old", "sub/out -> ../elsewhere/f"},
     "sub/out",
     0,
     0,
     {{"sub/out", "-> ../elsewhere/f"}, {"elsewhere/f", "= ENC"}}},
    // Regression: the first link was replaced by the encoding.
    {"a chain of links",
     {"elsewhere/", "elsewhere/f = old", "elsewhere/second -> f",
      "out -> elsewhere/second"},
     "out",
     0,
     0,
     {{"out", "-> elsewhere/second"},
      {"elsewhere/second", "-> f"},
      {"elsewhere/f", "= ENC"}}},
    // Regression: the link was replaced, and its target never made.
    {"a dangling link",
     {"elsewhere/", "out -> elsewhere/new"},
     "out",
     0,
     0,
     {{"out", "-> elsewhere/new"}, {"elsewhere/new", "= ENC"}}},
    {"a dangling link into a directory that is not there",
     {"out -> nowhere/new"},
     "out",
     1,
     ENOENT,
     {{"out", "-> nowhere/new"}, {"nowhere", "none"}}},
    {"links in a loop",
     {"out -> back", "back -> out"},
     "out",
     1,
     ELOOP,
     {{"out", "-> back"}, {"back", "-> out"}}},
    {"a link to a directory",
     {"elsewhere/", "out -> elsewhere"},
     "out",
     1,
     EISDIR,
     {{"out", "-> elsewhere"}, {"elsewhere", "dir"}}},
    // The input is never written onto, however the user names it.
    {"the input itself", {}, "in.txt", 1, 0, {}},
    {"a link to the input",
     {"out -> in.txt"},
     "out",
     1,
     0,
     {{"out", "-> in.txt"}}},
    {"a chain of links to the input",
     {"sub/", "sub/first -> ../in.txt", "out -> sub/first"},
     "out",
     1,
     0,
     {{"out", "-> sub/first"}, {"sub/first", "-> ../in.txt"}}},
    {"a hard link to the input",
     {"out == in.txt"},
     "out",
     1,
     0,
     {{"out", "= hello"}}},
};

class NamedOutputLinkTest : public NamedOutputTest,
                            public ::testing::WithParamInterface<LinkCase> {};

// Each case on the real disk, then on a MemoryDisk, in every layout.
TEST_P(NamedOutputLinkTest, FollowsLinksAndRefusesOnlyTheInput) {
  const LinkCase& c = GetParam();
  for (bool memory : {false, true}) {
    for (Layout layout : {kClassic, kRaw, kMail}) {
      SCOPED_TRACE(
          std::string(memory ? "on a MemoryDisk" : "on the real disk") +
          ", layout " + std::to_string(layout));
      recording_.Clear();
      std::unique_ptr<Side> side;
      if (memory)
        side = std::make_unique<MemorySide>();
      else
        side = std::make_unique<RealSide>("layout" + std::to_string(layout));
      Lines tree = {"in.txt = hello"};
      tree.insert(tree.end(), c.tree.begin(), c.tree.end());
      Make(*side, tree);
      EXPECT_EQ(c.result, EncodeTo(side->disk(), c.output, layout));
      EXPECT_EQ(c.result ? (Lines{kBeep, kCantOpen}) : Lines{}, Messages());
      if (c.result) {
        EXPECT_EQ(c.error, LastError());
      }
      std::map<std::string, std::string> expected = c.after;
      expected["in.txt"] = "= hello";
      for (auto& e : expected)
        if (e.second == "= ENC") e.second = "= " + Encoding(layout);
      std::map<std::string, std::string> got;
      for (const auto& e : expected)
        got[e.first] = Describe(side->disk(), e.first);
      EXPECT_EQ(expected, got);
      for (const char* dir : {".", "elsewhere", "sub"})
        EXPECT_EQ(Lines{}, Temporaries(*side, dir)) << dir;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NamedOutputLinkTest,
                         ::testing::ValuesIn(kLinkCases));

// Regression: a device at the -o name (/dev/null, /dev/stdout through its
// link) was refused, "Couldn't open file for output.", and as root the
// link /dev/stdout was replaced by a regular file.
TEST_F(NamedOutputTest, DevicesAreWrittenAsTheyAre) {
  for (Layout layout : {kClassic, kRaw, kMail}) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    recording_.Clear();
    MemorySide side;
    MemoryDisk& memory = side.memory();
    Make(side, {"in.txt = hello", "dev/", "proc/"});
    ASSERT_EQ(0, memory.MakeDevice("dev/null"));
    ASSERT_EQ(0, memory.MakeDevice("dev/pts"));
    Make(side, {"proc/fd1 -> ../dev/pts", "dev/stdout -> ../proc/fd1"});

    EXPECT_EQ(0, EncodeTo(memory, "dev/null", layout));
    EXPECT_EQ(0, EncodeTo(memory, "dev/stdout", layout));
    EXPECT_EQ(Lines{}, Messages());
    std::string bytes;
    ASSERT_EQ(0, memory.ReadFile("dev/null", &bytes));
    EXPECT_EQ(Encoding(layout), bytes);
    ASSERT_EQ(0, memory.ReadFile("dev/pts", &bytes));
    EXPECT_EQ(Encoding(layout), bytes);
    // Each device as it was, its mode too, with no temporary beside it.
    EXPECT_EQ("other", Describe(memory, "dev/null"));
    EXPECT_EQ("-> ../proc/fd1", Describe(memory, "dev/stdout"));
    FileInfo info;
    ASSERT_TRUE(memory.Stat("dev/null", false, &info));
    EXPECT_EQ(0666u, info.mode);
    EXPECT_EQ((Lines{"null", "pts", "stdout"}), memory.List("dev"));
    EXPECT_EQ((Lines{"dev", "in.txt", "proc"}), memory.List("."));
  }
}

// A device that is the input is refused like any other input.
TEST_F(NamedOutputTest, ADeviceThatIsTheInputIsRefused) {
  MemorySide side;
  MemoryDisk& memory = side.memory();
  ASSERT_EQ(0, memory.MakeDevice("tty"));
  Make(side, {"console -> tty"});
  for (const char* output : {"tty", "console"}) {
    SCOPED_TRACE(output);
    recording_.Clear();
    EXPECT_EQ(1, EncodeTo(memory, output, kClassic, "tty"));
    EXPECT_EQ((Lines{kBeep, kCantOpen}), Messages());
    std::string bytes;
    ASSERT_EQ(0, memory.ReadFile("tty", &bytes));
    EXPECT_EQ("", bytes);
  }
}

// A FIFO that no one reads fails at once (ENXIO) instead of waiting for a
// reader, and stays as it was.
TEST_F(NamedOutputTest, AFifoWithoutAReaderFailsAtOnce) {
  for (bool memory : {false, true}) {
    SCOPED_TRACE(memory ? "on a MemoryDisk" : "on the real disk");
    recording_.Clear();
    std::unique_ptr<Side> side;
    if (memory) {
      auto m = std::make_unique<MemorySide>();
      ASSERT_EQ(0, m->memory().MakeFifo("pipe"));
      side = std::move(m);
    } else {
      side = std::make_unique<RealSide>("real");
      ASSERT_EQ(0, mkfifo("pipe", 0600));
    }
    Make(*side, {"in.txt = hello", "link -> pipe"});
    for (const char* output : {"pipe", "link"}) {
      recording_.Clear();
      EXPECT_EQ(1, EncodeTo(side->disk(), output));
      EXPECT_EQ((Lines{kBeep, kCantOpen}), Messages());
      EXPECT_EQ(ENXIO, LastError());
    }
    EXPECT_EQ("other", Describe(side->disk(), "pipe"));
    EXPECT_EQ("-> pipe", Describe(side->disk(), "link"));
    EXPECT_EQ((Lines{"in.txt", "link", "pipe"}), side->List("."));
  }
}

// The bytes a FIFO's reader has been given, read without waiting: the
// writer has closed its end.
std::string Drain(int fd) {
  std::string bytes;
  char chunk[4096];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, got);
  return bytes;
}

// Regression: a FIFO with a reader at the -o name was refused.
TEST_F(NamedOutputTest, AFifoWithAReaderIsWrittenAsItIs) {
  ::WriteFile("in.txt", kInput);
  ASSERT_EQ(0, mkfifo("pipe", 0600));
  ASSERT_EQ(0, symlink("pipe", "link"));
  for (const char* output : {"pipe", "link"}) {
    SCOPED_TRACE(output);
    // The reader opens first, without waiting for a writer; the encoding
    // fits in the pipe, so the writer never waits either.
    int reader = open("pipe", O_RDONLY | O_NONBLOCK);
    ASSERT_LE(0, reader);
    EXPECT_EQ(0, EncodeTo(disk(), output));
    EXPECT_EQ(Lines{}, Messages());
    EXPECT_EQ(Encoding(kClassic), Drain(reader));
    close(reader);
  }
  EXPECT_EQ((Lines{"in.txt", "link", "pipe"}), ::ListDir());
  struct stat st;
  ASSERT_EQ(0, lstat("pipe", &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A write that fails on a file written in place is reported, and the file
// stays what it was.
TEST_F(NamedOutputTest, AFailedWriteInPlaceIsReported) {
  ::WriteFile("in.txt", kInput);
  ASSERT_EQ(0, mkfifo("pipe", 0600));
  int reader = open("pipe", O_RDONLY | O_NONBLOCK);
  ASSERT_LE(0, reader);
  FaultyDisk faulty;
  faulty.write_budget = 10;
  EXPECT_EQ(1, EncodeTo(faulty, "pipe"));
  EXPECT_EQ((Lines{kBeep, kWriteFailed}), Messages());
  EXPECT_EQ(ENOSPC, LastError());
  Drain(reader);
  close(reader);
  EXPECT_EQ((Lines{"in.txt", "pipe"}), ::ListDir());
  EXPECT_EQ(0, faulty.open_files());
}

}  // namespace
