// What the Encode and Decode commands do with a typed path: the encoded
// file's name, the completion messages, and closing every stream.
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace {

using Lines = std::vector<std::string>;

// Checks what a typed path leads to: the name of the encoded file, the messages shown, and the
// state of files and streams afterwards. The first test calls encoded_name alone. The others run
// EncodeFile or DecodeFile on the window and compare the recorded messages as a list, so an extra
// or misplaced message fails too.
TEST(EncodedName, BaseNameOfTheLastElement) {
  struct {
    const char* typed;
    const char* dest;
  } cases[] = {
      {"C:\\DOCS\\REPORT.TXT", "REPORT.b64"},
      {"letter", "letter.b64"},
      {"a:notes.doc", "notes.b64"},
      {"verylongname.txt", "verylong.b64"},
      {"C:\\DOCS\\", ".b64"},
      {"/home/user/docs/", ".b64"},
      {"dir/.", ".b64"},
      {"..", ".b64"},
      {"  spaced.txt", "spaced.b64"},
      {"/tmp/archive.tar.gz", "archive..b64"},
      {"MiXeD.Case", "MiXeD.b64"},
      {"1:x.y", "1:x.b64"},  // a drive is a letter and a colon
      {".profile", ".b64"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.dest, encoded_name(c.typed)) << c.typed;
}

class CommandsTest : public ConversionTest {};

TEST_F(CommandsTest, EncodeThenDecodeAnnounceTheirFiles) {
  // On a POSIX disk backslashes are ordinary characters, so this whole string names one file in
  // the current directory.
  WriteFile("C:\\DOCS\\REPORT.TXT", "report");
  ASSERT_EQ(0, window_.EncodeFile("C:\\DOCS\\REPORT.TXT"));
  EXPECT_EQ((Lines{"box 0 Encode complete.|Encoded file is REPORT.b64."}), Messages());
  EXPECT_EQ(0u, window_.Streams().open_count());

  // Drops the encoding's message, so that the next comparison sees the decoding's alone.
  recording_.Clear();
  ASSERT_EQ(0, unlink("C:\\DOCS\\REPORT.TXT"));
  ASSERT_EQ(0, window_.DecodeFile("REPORT.b64"));
  EXPECT_EQ((Lines{"box 0 Decode complete.|Decoded file is REPORT.TXT."}), Messages());
  EXPECT_EQ("report", ReadFile("REPORT.TXT"));
}

TEST_F(CommandsTest, EmptyFieldGivesOneFileNotFound) {
  for (bool encode : {true, false}) {
    recording_.Clear();
    EXPECT_EQ(1, encode ? window_.EncodeFile("") : window_.DecodeFile(""));
    EXPECT_EQ((Lines{"beep 16", "box 16 |File not found."}), Messages());
  }
}

TEST_F(CommandsTest, FailureClosesEveryStreamAndAnnouncesNothing) {
  // The pass ends with an error while its output is open.
  WriteFile("two.txt",
            "Content-Type: text/plain; name=a.bin\r\n\r\nQUJD\r\n"
            "!\r\nQUJD\r\n");
  ASSERT_EQ(1, window_.DecodeFile("two.txt"));
  // The error box stands alone: no "Decode complete." follows a pass that failed.
  EXPECT_EQ((Lines{"box 16 Error|Couldn't open file for output."}), Messages());
  EXPECT_EQ(0u, window_.Streams().open_count());
}

TEST_F(CommandsTest, UnnamedSectionAnnouncesTheInputPath) {
  // The name fills the path up to 79 characters: a directory of 20 gets 58 letters after the
  // slash. One longer than 78 would wrap the unsigned subtraction, and the string's constructor
  // would throw.
  std::string path = std::string(79 - dir_.size() - 1, 'p');
  path = dir_ + "/" + path;
  ASSERT_EQ(79u, path.size());
  WriteFile(path, "QUJD\r\n");
  ASSERT_EQ(0, window_.DecodeFile(path.c_str()));
  EXPECT_EQ((Lines{"box 0 Decode complete.|Decoded file is " + path + "."}),
            Messages());
  // The output has the input's own path, so the decoded bytes have replaced the symbols.
  EXPECT_EQ("ABC", ReadFile(path));
}

}  // namespace
