// convert: opening the input and the output, the scratch file's life, and
// what happens when the file system fails.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/base64_model.h"
#include "tests/support/conversion_test.h"

#ifdef _WIN32
// Windows' mkdir takes no mode.
static int mkdir(const char* path, int /*mode*/) { return ::mkdir(path); }
#endif

namespace {

using Lines = std::vector<std::string>;

// An encoded file of one section without a name, carrying "payload bytes".
const char kUnnamed[] =
    "Content-transfer-encoding: base64\r\n\r\ncGF5bG9hZCBieXRlcw==\r\n";
// The same bytes in a section named out.bin.
const char kNamed[] =
    "Content-Type: application/octet-stream; name=out.bin\r\n"
    "Content-transfer-encoding: base64\r\n\r\ncGF5bG9hZCBieXRlcw==\r\n";

class ConvertTest : public ConversionTest {};

TEST_F(ConvertTest, InputThatCannotBeOpened) {
  ASSERT_EQ(0, mkdir("adir", 0755));
  for (const char* path : {"nosuch.txt", "adir", ""}) {
    for (Direction what : {DECODE, ENCODE}) {
      recording_.Clear();
      std::string dest = "kept.b64";
      EXPECT_EQ(1, convert(what, path, &dest, recording_, disk()));
      EXPECT_EQ((Lines{kBeep, NotFound(path)}), Messages());
      EXPECT_EQ("kept.b64", dest);
    }
  }
  EXPECT_EQ((std::vector<std::string>{"adir"}), ListDir());
  EXPECT_EQ(0, OpenFiles());
}

TEST_F(ConvertTest, EncodeOutputThatCannotBeOpened) {
  WriteFile("in.txt", "data");
  WriteFile(kScratch, "old");
  ASSERT_EQ(0, mkdir("in.b64", 0755));
  EXPECT_EQ(1, Encode("in.txt", "in.b64"));
  EXPECT_EQ((Lines{kBeep, kCantOpen}), Messages());
  EXPECT_EQ(0, OpenFiles());
  EXPECT_EQ("old", ReadFile(kScratch));
}

TEST_F(ConvertTest, EncodeOverwritesAndLeavesEverythingElse) {
  WriteFile("in.txt", "abc");
  WriteFile("in.b64", std::string(500, 'z'));
  WriteFile(kScratch, "old");
  ASSERT_EQ(0, Encode("in.txt", "in.b64"));
  EXPECT_EQ(
      "Content-Type: text/plain; charset=US-ASCII; name=in.txt\r\n"
      "Content-transfer-encoding: base64\r\n\r\nYWJj\r\n",
      ReadFile("in.b64"));
  EXPECT_EQ("abc", ReadFile("in.txt"));
  EXPECT_EQ("old", ReadFile(kScratch));
}

// Progress counts the input's bytes as they are read, of its size.
TEST_F(ConvertTest, ProgressCountsTheInputsBytes) {
  const long long kSize = 3 * 64 * 1024 + 5;  // three blocks and a bit
  WriteFile("in.bin", std::string(kSize, 'q'));
  ASSERT_EQ(0, Encode("in.bin", "in.b64"));
  using Steps = std::vector<std::pair<long long, long long>>;
  EXPECT_EQ(
      (Steps{{65536, kSize}, {131072, kSize}, {196608, kSize}, {kSize, kSize}}),
      recording_.progress());
  long long encoded = static_cast<long long>(ReadFile("in.b64").size());
  recording_.Clear();
  ASSERT_EQ(0, Decode("in.b64"));
  ASSERT_FALSE(recording_.progress().empty());
  EXPECT_EQ(std::make_pair(encoded, encoded), recording_.progress().back());
}

#ifndef _WIN32  // symbolic links take a privilege on Windows
TEST_F(ConvertTest, EncodingAFileOntoItselfIsRefused) {
  const std::string original = "Content-Type: x\r\n\r\nQUJD\r\n";
  WriteFile("X.b64", original);
  ASSERT_EQ(0, symlink("X.b64", "L.b64"));
  // As typed, with a directory, and through a link: each is the output.
  for (const char* input : {"X.b64", "./X.b64", "L.b64"}) {
    recording_.Clear();
    EXPECT_EQ(1, Encode(input, "X.b64")) << input;
    EXPECT_EQ((Lines{kBeep, kCantOpen}), Messages());
    EXPECT_EQ(original, ReadFile("X.b64"));
  }
  std::string abs = dir_ + "/X.b64";
  EXPECT_EQ(1, Encode(abs, "X.b64"));
  EXPECT_EQ(original, ReadFile("X.b64"));
}
#endif

// Regression: an empty input was announced as "Decoded file is empty.txt.".
TEST_F(ConvertTest, DecodingAnEmptyFileFindsNoData) {
  WriteFile("empty.txt", "");
  std::string out;
  ASSERT_EQ(1, Decode("empty.txt", &out));
  EXPECT_EQ((Lines{"empty.txt"}), ListDir());
  EXPECT_EQ((Lines{kBeep, kNoData}), Messages());
}

// Regression: the empty file's encoding decoded to nothing, announced as
// decoded.
TEST_F(ConvertTest, AnEmptyFileComesBack) {
  WriteFile("empty.dat", "");
  ASSERT_EQ(0, Encode("empty.dat", "empty.b64"));
  ASSERT_EQ(0, unlink("empty.dat"));
  std::string out;
  ASSERT_EQ(0, Decode("empty.b64", &out));
  EXPECT_EQ("empty.dat", out);
  EXPECT_EQ((Lines{"empty.b64", "empty.dat"}), ListDir());
  EXPECT_EQ("", ReadFile("empty.dat"));
  EXPECT_TRUE(Messages().empty());
}

// A text beside its encoding is never replaced: when the scratch name is
// taken, the bytes stay under the temporary's own name, which the message
// gives.
TEST_F(ConvertTest, TextIsKeptAndTheMessageSaysWhereTheBytesAre) {
  const char kLetter[] = "Hello Bob,\r\n\r\nQUJD\r\n";
  WriteFile("letter.txt", kLetter);
  WriteFile(kScratch, "another run's");
  ASSERT_EQ(1, Decode("letter.txt"));
  EXPECT_EQ(kLetter, ReadFile("letter.txt"));
  EXPECT_EQ("another run's", ReadFile(kScratch));
  ASSERT_EQ(2u, Messages().size());
  const std::string prefix = "failure Error|The decoded content is in ";
  const std::string last = Messages()[1];
  ASSERT_EQ(prefix, last.substr(0, prefix.size()));
  std::string where =
      last.substr(prefix.size(), last.size() - prefix.size() - 1);
  EXPECT_NE(kScratch, where);
  EXPECT_EQ("ABC", ReadFile(where));
}

TEST_F(ConvertTest, ScratchFileLeftFromBeforeIsNeverTouched) {
  // Regression: a pass that met no data removed it, although it could be
  // the bytes that another run, failing, had just kept there.
  WriteFile("text.txt", "just some words\r\n\r\nno data here\r\n");
  WriteFile(kScratch, "stale");
  ASSERT_EQ(1, Decode("text.txt"));
  EXPECT_EQ((Lines{kScratch, "text.txt"}), ListDir());
  EXPECT_EQ("stale", ReadFile(kScratch));
  EXPECT_EQ("just some words\r\n\r\nno data here\r\n", ReadFile("text.txt"));

  // It never replaces the input, and decoding in place leaves it alone.
  WriteFile("named.txt", kNamed);
  WriteFile(kScratch, "stale");
  ASSERT_EQ(0, Decode("named.txt"));
  EXPECT_EQ(kNamed, ReadFile("named.txt"));
  EXPECT_EQ("stale", ReadFile(kScratch));
  WriteFile("in.txt", kUnnamed);
  ASSERT_EQ(0, Decode("in.txt"));
  EXPECT_EQ("payload bytes", ReadFile("in.txt"));
  EXPECT_EQ("stale", ReadFile(kScratch));
}

TEST_F(ConvertTest, UnnamedSectionReplacesItsInput) {
  // Typed as a bare name, with a directory, absolute, in another directory.
  ASSERT_EQ(0, mkdir("sub", 0755));
  for (const std::string& path :
       Lines{"d.txt", "./d.txt", dir_ + "/d.txt", "sub/d.txt"}) {
    WriteFile(path, kUnnamed);
    std::string out;
    ASSERT_EQ(0, Decode(path, &out)) << path;
    EXPECT_EQ(path, out);
    EXPECT_EQ("payload bytes", ReadFile(path)) << path;
    EXPECT_FALSE(Exists(kScratch));
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ConvertTest, NamedOutputThatIsTheInputGoesThroughTheScratchFile) {
  const std::string self =
      "Content-Type: text/plain; name=self.txt\r\n"
      "Content-transfer-encoding: base64\r\n\r\ncGF5bG9hZCBieXRlcw==\r\n";
  for (const std::string& path : Lines{"./self.txt", dir_ + "/self.txt"}) {
    WriteFile("self.txt", self);
    ASSERT_EQ(0, Decode(path)) << path;
    EXPECT_EQ("payload bytes", ReadFile(path)) << path;
    EXPECT_FALSE(Exists(kScratch));
    unlink(path.c_str());
  }
  EXPECT_TRUE(Messages().empty());
}

#ifndef _WIN32  // links, hard and symbolic
TEST_F(ConvertTest, NamedOutputThatIsALinkToTheInputGetsTheBytes) {
  // The header names a second name of the input: the bytes go under that
  // name, and the input keeps its text under its own.
  const std::string text =
      "Content-Type: text/plain; "
      "name=other.txt\r\n\r\ncGF5bG9hZCBieXRlcw==\r\n";
  for (bool hard : {true, false}) {
    recording_.Clear();
    WriteFile("in.txt", text);
    unlink("other.txt");
    ASSERT_EQ(
        0, hard ? link("in.txt", "other.txt") : symlink("in.txt", "other.txt"));
    std::string out;
    ASSERT_EQ(0, Decode("in.txt", &out)) << hard;
    EXPECT_EQ("other.txt", out);
    EXPECT_EQ("payload bytes", ReadFile("other.txt")) << hard;
    EXPECT_EQ(text, ReadFile("in.txt")) << hard;
    EXPECT_EQ((Lines{"in.txt", "other.txt"}), ListDir());
    EXPECT_TRUE(Messages().empty());
  }
  // A link given as the input, whose target the header names: the target.
  WriteFile("target.txt",
            "Content-Type: text/plain; name=target.txt\r\n\r\nQUJD\r\n");
  ASSERT_EQ(0, symlink("target.txt", "lnk"));
  ASSERT_EQ(0, Decode("lnk"));
  EXPECT_EQ("ABC", ReadFile("target.txt"));
  EXPECT_EQ("ABC", ReadFile("lnk"));
}
#endif

#ifndef _WIN32  // symbolic links
TEST_F(ConvertTest, ScratchFileIsNeverWrittenThroughALink) {
  // A link of the scratch file's name, left to lead elsewhere.
  ASSERT_EQ(0, mkdir("elsewhere", 0755));
  WriteFile("elsewhere/f", "precious");
  ASSERT_EQ(0, symlink("elsewhere/f", kScratch));
  WriteFile("in.txt", kUnnamed);
  ASSERT_EQ(0, Decode("in.txt"));
  EXPECT_EQ("precious", ReadFile("elsewhere/f"));
  EXPECT_EQ("payload bytes", ReadFile("in.txt"));
  struct stat st;
  ASSERT_EQ(0, lstat("in.txt", &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  ASSERT_EQ(0, lstat(kScratch, &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ((Lines{kScratch, "elsewhere", "in.txt"}), ListDir());
}
#endif

#ifndef _WIN32  // Windows has no FIFOs
TEST_F(ConvertTest, OutputNamedLikeAPipeIsNotWaitedFor) {
  ASSERT_EQ(0, mkfifo("out.bin", 0600));
  WriteFile("in.txt", kNamed);
  EXPECT_EQ(1, Decode("in.txt"));
  EXPECT_EQ((Lines{kCantOpen}), Messages());
}
#endif

TEST_F(ConvertTest, InputNamedLikeTheScratchFileIsDecodedInPlace) {
  // The bytes gather in a temporary of the call's own, so the input may
  // have any name.
  WriteFile(kScratch, kUnnamed);
  EXPECT_EQ(0, Decode(kScratch));
  EXPECT_EQ("payload bytes", ReadFile(kScratch));
  EXPECT_EQ((Lines{kScratch}), ListDir());

  WriteFile(kScratch, "words only\r\n");
  EXPECT_EQ(1, Decode(kScratch));
  EXPECT_EQ("words only\r\n", ReadFile(kScratch));
  EXPECT_EQ((Lines{kBeep, kNoData}), Messages());
}

TEST_F(ConvertTest, FullDiskIsReportedAndLeavesTheOldFile) {
  const struct {
    const char* what;
    int direction;
    const char* output;
  } cases[] = {
      {"encoding", 1, "in.b64"},
      {"decoding into a named file", 0, "out.bin"},
  };
  for (const auto& c : cases) {
    for (long budget : {0L, 10L}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(budget));
      recording_.Clear();
      WriteFile("in.txt", kNamed);
      WriteFile(c.output, "the old one");
      FaultyDisk faulty;
      faulty.write_budget = budget;
      UseDisk(&faulty);
      int result = c.direction ? Encode("in.txt", "in.b64") : Decode("in.txt");
      UseDisk(nullptr);
      EXPECT_EQ(1, result);
      EXPECT_EQ((Lines{kBeep, kWriteFailed}), Messages());
      EXPECT_EQ(kNamed, ReadFile("in.txt"));
      EXPECT_EQ("the old one", ReadFile(c.output));
      Lines expected{c.output, "in.txt"};
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(expected, ListDir());
      unlink(c.output);
    }
  }
}

TEST_F(ConvertTest, FullDiskWhileDecodingInPlace) {
  FaultyDisk faulty;
  faulty.write_budget = 5;
  UseDisk(&faulty);
  WriteFile("in.txt", kUnnamed);
  EXPECT_EQ(1, Decode("in.txt"));
  UseDisk(nullptr);
  EXPECT_EQ((Lines{kBeep, kWriteFailed}), Messages());
  EXPECT_EQ(kUnnamed, ReadFile("in.txt"));
}

TEST_F(ConvertTest, FailedCloseIsReported) {
  FaultyDisk faulty;
  faulty.fail_close = true;
  UseDisk(&faulty);
  WriteFile("in.txt", kUnnamed);
  EXPECT_EQ(1, Decode("in.txt"));
  EXPECT_EQ((Lines{kBeep, kWriteFailed}), Messages());
  EXPECT_EQ(kUnnamed, ReadFile("in.txt"));
  recording_.Clear();
  EXPECT_EQ(1, Encode("in.txt", "in.b64"));
  EXPECT_EQ((Lines{kBeep, kWriteFailed}), Messages());
  UseDisk(nullptr);
}

TEST_F(ConvertTest, FailedReplacementKeepsBothFiles) {
  FaultyDisk faulty;
  faulty.fail_rename = true;
  UseDisk(&faulty);
  WriteFile("in.txt", kUnnamed);
  EXPECT_EQ(1, Decode("in.txt"));
  EXPECT_EQ((Lines{kBeep, kReplaceFailed}), Messages());
  EXPECT_EQ(kUnnamed, ReadFile("in.txt"));
  EXPECT_EQ("payload bytes", ReadFile(kScratch));
  UseDisk(nullptr);
}

TEST_F(ConvertTest, ReadErrorEndsTheConversion) {
  // A long input, so that the error comes in its middle.
  std::string body;
  for (int i = 0; i < 2000; ++i) body += std::string(60, 'A') + "\r\n";
  const std::string input = "Content-transfer-encoding: base64\r\n\r\n" + body;
  FaultyDisk faulty;
  faulty.bad_read_suffix = "in.txt";
  faulty.read_budget = 50000;
  UseDisk(&faulty);
  for (int what : {0, 1}) {
    recording_.Clear();
    WriteFile("in.txt", input);
    int result = what ? Encode("in.txt", "in.b64") : Decode("in.txt");
    EXPECT_EQ(1, result) << what;
    EXPECT_EQ((Lines{kBeep, kReadFailed}), Messages());
    EXPECT_EQ(input, ReadFile("in.txt"));
  }
  UseDisk(nullptr);
}

}  // namespace

namespace {

// A conversion that its reporter stops (Progress answering false) ends with
// kConversionStopped, reports nothing, and leaves the input, every file of
// an output's name and the scratch name as they were, without temporaries;
// only a section completed before the stop has its file.
TEST_F(ConvertTest, AStoppedConversionLeavesEverythingAsItWas) {
  const std::string big(300 * 1024, 'b');  // several blocks of input
  struct Case {
    const char* name;
    Direction direction;
    std::string input;  // in.txt
    long stop_at;       // the Progress call that answers false
    std::vector<std::pair<std::string, std::string>> after;  // besides in.txt
  } cases[] = {
      {"encode", ENCODE, big, 2, {{"in.b64", "old"}}},
      {"encode at once", ENCODE, big, 1, {{"in.b64", "old"}}},
      {"decode in place",
       DECODE,
       "Content-transfer-encoding: base64\r\n\r\n" + ModelBody(big),
       2,
       {}},
      {"decode named",
       DECODE,
       ModelEncodedFile("out.bin", big),
       3,
       {{"out.bin", "old"}}},
      {"a section before",
       DECODE,
       ModelEncodedFile("a.bin", "first") + ModelEncodedFile("out.bin", big),
       2,
       {{"a.bin", "first"}, {"out.bin", "old"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& f : ListDir()) ASSERT_EQ(0, unlink(f.c_str()));
    WriteFile("in.txt", c.input);
    WriteFile("in.b64", "old");
    WriteFile("out.bin", "old");
    recording_.Clear();
    recording_.StopAt(c.stop_at);
    std::string dest = "in.b64";
    EXPECT_EQ(kConversionStopped,
              convert(c.direction, "in.txt", &dest, recording_, disk()));
    EXPECT_EQ(c.stop_at, static_cast<long>(recording_.progress().size()));
    EXPECT_EQ(Lines{}, Messages());
    EXPECT_EQ(c.input, ReadFile("in.txt"));
    std::vector<std::string> files = {"in.b64", "in.txt", "out.bin"};
    for (const auto& f : c.after) {
      if (std::find(files.begin(), files.end(), f.first) == files.end())
        files.push_back(f.first);
      EXPECT_EQ(f.second, ReadFile(f.first)) << f.first;
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, ListDir());  // no temporary, no scratch file
    EXPECT_EQ(0, OpenFiles());
  }
}

}  // namespace
