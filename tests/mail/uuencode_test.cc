// Uuencoded data in extract: a damaged block gives what could be decoded
// and a warning naming its file, while the forms that real encoders and
// mailers leave (trailing blanks eaten, "`" for zero, CR LF, characters
// after the data) decode silently.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mail/extract.h"
#include "mail/uuencode.h"
#include "tests/support/memory_disk.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/written_files.h"

namespace {

using namespace std::string_literals;

// The two lines of kBytes, as an encoder that writes zero as "`" gives
// them, and as one that writes it as a space after a mailer has eaten the
// trailing blanks.
const std::string kBytes =
    "Tarvik reads uuencoded blocks\0\0\0 from mail!\0\0tail\0"s;
const std::string kLine1 =
    "M5&%R=FEK(')E861S('5U96YC;V1E9\"!B;&]C:W,````@9G)O;2!M86EL(0``";
const std::string kLine2 = "%=&%I;```";
const std::string kLine1Blanks =
    "M5&%R=FEK(')E861S('5U96YC;V1E9\"!B;&]C:W,    @9G)O;2!M86EL(0";
const std::string kLine2Blanks = "%=&%I;";

const std::string kDamaged =
    "warning in.eml|a.bin may be damaged: its uuencoded data are damaged.";

// The mail whose one attachment, a.bin, is the uuencoded `body`.
std::string Message(const std::string& body) {
  return "From: a@example.org\nMIME-Version: 1.0\n"
         "Content-Type: multipart/mixed; boundary=b\n\n"
         "--b\nContent-Type: application/octet-stream\n"
         "Content-Disposition: attachment; filename=a.bin\n"
         "Content-Transfer-Encoding: x-uuencode\n\n" +
         body + "--b--\n";
}

// Regression: a cut line, a wrong length character and foreign characters
// gave a short or altered file without a warning.
TEST(UuencodedExtractTest, DamageIsReportedAndLenientFormsAreNot) {
  const struct {
    const char* what;
    std::string body;
    std::string bytes;  // a.bin
    std::vector<std::string> reports;
  } cases[] = {
      {"whole, \"`\" for zero",
       "begin 644 a.bin\n" + kLine1 + "\n" + kLine2 + "\n`\nend\n",
       kBytes,
       {}},
      {"CR LF, a check character and blanks after the data",
       "begin 644 a.bin\r\n" + kLine1 + "X\r\n" + kLine2 +
           "   \r\n`\r\nend\r\n",
       kBytes,
       {}},
      {"zero written as a space, the trailing blanks eaten",
       "begin 644 a.bin\n" + kLine1Blanks + "\n" + kLine2Blanks + "\n\nend\n",
       kBytes,
       {}},
      {"no end",
       "begin 644 a.bin\n" + kLine1 + "\n" + kLine2 + "\n`\n",
       kBytes,
       {"warning in.eml|a.bin may be short: its uuencoded data end early."}},
      // What the line lost is taken as zero, so that the bytes after it
      // stay in their places.
      {"a cut line",
       "begin 644 a.bin\n" + kLine1.substr(0, 41) + "\n" + kLine2 +
           "\n`\nend\n",
       kBytes.substr(0, 30) + std::string(15, '\0') + kBytes.substr(45),
       {kDamaged}},
      {"a length character that promises more than its line holds",
       "begin 644 a.bin\n" + kLine1 + "\n(" + kLine2.substr(1) + "\n`\nend\n",
       kBytes + std::string(3, '\0'),
       {kDamaged}},
      {"a length character that promises less than its line holds",
       "begin 644 a.bin\nJ" + kLine1.substr(1) + "\n" + kLine2 + "\n`\nend\n",
       kBytes.substr(0, 42) + kBytes.substr(45),
       {kDamaged}},
      // "R" turned to "r": that character counts as zero.
      {"a character outside \" \" to \"`\"",
       "begin 644 a.bin\nM5&%r" + kLine1.substr(5) + "\n" + kLine2 +
           "\n`\nend\n",
       "Ta@" + kBytes.substr(3),
       {kDamaged}},
      {"a line of no data in the block",
       "begin 644 a.bin\n" + kLine1 + "\nthis line is no data\n" + kLine2 +
           "\n`\nend\n",
       kBytes,
       {kDamaged}},
      {"damaged, and no end",
       "begin 644 a.bin\nM5&%r" + kLine1.substr(5) + "\n" + kLine2 + "\n`\n",
       "Ta@" + kBytes.substr(3),
       {"warning in.eml|a.bin may be short: its uuencoded data are damaged "
        "and end early."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDisk disk;
    ASSERT_EQ(0, disk.WriteFile("in.eml", Message(c.body)));
    RecordingReporter reporter;
    WrittenFiles written;
    ExtractOptions options;
    EXPECT_EQ(0, extract("in.eml", options, reporter, written, disk));
    EXPECT_EQ(c.reports, reporter.Lines());
    EXPECT_EQ(std::vector<std::string>{"a.bin"}, written.paths);
    std::string bytes;
    ASSERT_EQ(0, disk.ReadFile("a.bin", &bytes));
    EXPECT_EQ(c.bytes, bytes);
  }
}

TEST(UudecodeLineTest, TellsWholeShortAndDamagedLinesApart) {
  const struct {
    std::string line;
    UuLine how;
    std::string bytes;
  } cases[] = {
      {"", UuLine::kWhole, ""},  // a " " line whose blank was eaten
      {"\r\n", UuLine::kWhole, ""},
      {"`\n", UuLine::kWhole, ""},
      {" \r\n", UuLine::kWhole, ""},
      {kLine2 + "\r\n", UuLine::kWhole, "tail\0"s},
      {kLine2 + "X\n", UuLine::kWhole, "tail\0"s},  // a check character
      {kLine2 + "` `  ``\n", UuLine::kWhole, "tail\0"s},
      {kLine2Blanks + "\n", UuLine::kShort, "tail\0"s},
      {"%=&%", UuLine::kShort, "ta@\0\0"s},
      {kLine2 + "ABCD", UuLine::kDamaged, "tail\0"s},
      // "I" turned to "i": that character counts as zero.
      {"%=&%i;```", UuLine::kDamaged, "ta@l\0"s},
      {"%=&%I;``\t", UuLine::kDamaged, "tail\0"s},
      {"this is no data", UuLine::kDamaged, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string bytes = "before";
    EXPECT_EQ(c.how, uudecode_line(c.line, &bytes));
    EXPECT_EQ("before" + c.bytes, bytes);
  }
}

TEST(UuBlockTest, AShortLineIsDamageWhereZeroIsNeverASpace) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    bool damaged;
  } cases[] = {
      {"whole lines", {kLine1, kLine2, "`"}, false},
      {"short, zero neither \"`\" nor a space", {kLine2Blanks, ""}, false},
      {"short, zero a space", {kLine1Blanks, kLine2Blanks, ""}, false},
      {"short, zero both \"`\" and a space", {kLine1Blanks, kLine2}, false},
      // What shows that zero is "`" may come after the short line.
      {"short, zero \"`\"", {kLine1.substr(0, 41), kLine2}, true},
      {"a damaged line", {kLine1Blanks, "this is no data"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UuBlock block;
    std::string bytes;
    for (const std::string& line : c.lines) block.Decode(line, &bytes);
    EXPECT_EQ(c.damaged, block.damaged());
  }
}

}  // namespace
