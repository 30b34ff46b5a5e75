// The encoder: the encoded file's bytes on disk, the name in its header (its
// control characters replaced), and the body against a plain reference
// encoding.
#include <string>
#include <vector>

#include "engine/control_chars.h"
#include "engine/file_name.h"
#include "tests/support/base64_model.h"
#include "tests/support/conversion_test.h"

namespace {

// The header text on either side of the file name. Every line ends in CR LF, and the last four
// characters close the header and leave the blank line before the body, so an encoded empty file
// is exactly these two pieces with the name between them.
const char kHeaderStart[] = "Content-Type: text/plain; charset=US-ASCII; name=";
const char kHeaderRest[] = "\r\nContent-transfer-encoding: base64\r\n\r\n";

std::string Header(const std::string& name) {
  return kHeaderStart + name + kHeaderRest;
}

class EncoderTest : public ConversionTest {};

TEST_F(EncoderTest, WorkedExamplesOnDisk) {
  struct {
    std::string input;
    std::string path;
    std::string expected;
  } cases[] = {
      {"abc", "C:\\DATA\\ABC.TXT", Header("ABC.TXT") + "YWJj\r\n"},
      {"a", "A.TXT", Header("A.TXT") + "YQ==\r\n"},
      {"ab", "AB.TXT", Header("AB.TXT") + "YWI=\r\n"},
      {"", "EMPTY.DAT", Header("EMPTY.DAT")},
  };
  for (const auto& c : cases) {
    // A backslash is an ordinary file name character on a POSIX system, while the expected header
    // shows the name cut at it.
    WriteFile(c.path, c.input);
    ASSERT_EQ(0, Encode(c.path, "out.b64")) << c.path;
    std::string got = ReadFile("out.b64");
    EXPECT_EQ(c.expected, got) << c.path;
  }
  // These two check the expected text itself. The header is 49 + 39 = 88 characters around the
  // name, so ABC.TXT gives 88 + 7 + 6 body bytes = 101, and EMPTY.DAT gives 88 + 9 = 97.
  EXPECT_EQ(101u, (Header("ABC.TXT") + "YWJj\r\n").size());
  EXPECT_EQ(97u, Header("EMPTY.DAT").size());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(EncoderTest, BodyIsBase64CutEverySixtySymbols) {
  std::string bytes;
  // The cast keeps the low eight bits, so i = 8 gives 1208 ^ 1 = 1209, stored as 0xB9. The shifted
  // term keeps the pattern from repeating after 256 bytes, so a misplaced block shows.
  for (int i = 0; i < 400; ++i)
    bytes += static_cast<char>((i * 151) ^ (i >> 3));
  // Lengths around the group and line boundaries, and bytes that a text
  // stream would treat specially.
  const size_t lengths[] = {0,  1,  2,  3,  4,  43,  44,
                            45, 46, 89, 90, 91, 135, 400};
  // A full line holds 45 bytes as 60 symbols. 135 bytes fill three lines exactly, and 400 make
  // eight full lines and one of 56 symbols.
  for (size_t n : lengths) {
    std::string in = bytes.substr(0, n);
    WriteFile("F.BIN", in);
    ASSERT_EQ(0, Encode("F.BIN", "F.b64"));
    EXPECT_EQ(Header("F.BIN") + ModelBody(in), ReadFile("F.b64")) << n;
  }
  // The length is given because the literal holds a NUL, which would otherwise end the string
  // after three bytes.
  std::string special("\x1A\r\n\0\xFF\x1A\xFF", 7);
  WriteFile("S", special);
  ASSERT_EQ(0, Encode("S", "S.b64"));
  EXPECT_EQ(Header("S") + ModelBody(special), ReadFile("S.b64"));
}

// 43 bytes are 14 whole groups and one byte over: 15 groups, 60 symbols, two of them padding,
// still on one line. 46 bytes leave one byte for a second line of four symbols.
TEST_F(EncoderTest, PaddingStandsAtTheEndOfTheLastLine) {
  struct {
    size_t length;
    size_t lines;
    size_t last_line;  // symbols in the last line, padding included
    size_t padding;
  } cases[] = {{43, 1, 60, 2}, {44, 1, 60, 1}, {45, 1, 60, 0}, {46, 2, 4, 2}};
  for (const auto& c : cases) {
    WriteFile("F", std::string(c.length, 'x'));
    ASSERT_EQ(0, Encode("F", "F.b64"));
    std::string body = ReadFile("F.b64").substr(Header("F").size());
    std::vector<std::string> lines;
    // Only text closed by CR LF counts as a line. An unfinished tail is not collected, but the
    // size check below still notices it.
    for (size_t at = 0, end; (end = body.find("\r\n", at)) != std::string::npos;
         at = end + 2)
      lines.push_back(body.substr(at, end - at));
    // This has to stop the test on a mismatch, since lines.back() needs at least one line.
    ASSERT_EQ(c.lines, lines.size()) << c.length;
    EXPECT_EQ(body.size(), (c.lines - 1) * 62 + c.last_line + 2) << c.length;
    const std::string& last = lines.back();
    EXPECT_EQ(c.last_line, last.size()) << c.length;
    // With two padding signs in 60 symbols the last other symbol is at index 57, and 60 - 57 - 1 =
    // 2.
    EXPECT_EQ(c.padding, last.size() - last.find_last_not_of('=') - 1)
        << c.length;
  }
}

// The name starts after the last slash, backslash or colon, and leading spaces go. The last dot
// divides it: up to eight characters are kept before it and three after. Archive.tar.gz therefore
// keeps "Archive." and ".gz", which gives two dots in a row.
TEST(HeaderName, NameAndExtensionAreCut) {
  struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\MAIL\\REPORT.DOC", "REPORT.DOC"},
      {"notes.text", "notes.tex"},
      {"C:\\DATA\\LONGFILENAME.TXT", "LONGFILE.TXT"},
      {"C:\\DATA\\README", "README"},
      {"D:/SRC/MAIN.C", "MAIN.C"},
      {"D:\\SRC\\MAIN.C", "MAIN.C"},
      {"LONGFILENAME.TEXT", "LONGFILE.TEX"},
      {"   lead.txt", "lead.txt"},
      {"/home/u/Archive.tar.gz", "Archive..gz"},
      {"dir/", ""},
      {"dir/..", ""},
      {".", ""},
      {"x:", ""},
      {"1:name", "name"},
      {"a.b.c", "a.b.c"},
      {"noext", "noext"},
      // Regression: a line end in the name made the header four lines.
      {"a\nb.txt", "a_b.txt"},
      {"tab\there.\r", "tab_here._"},
      {"del\x7f.txt", "del_.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.name, header_name(c.path)) << c.path;
  // However long the path: tarvik-cli takes any that the system does.
  std::string deep = "  " + std::string(300, 'd') + "/abcdefghij.txt";
  EXPECT_EQ("abcdefgh.txt", header_name(deep.c_str()));
}

TEST(ControlChars, BelowSpaceAndDeleteAreReplaced) {
  std::string all, expected;
  for (int b = 0; b < 256; ++b) {
    all += static_cast<char>(b);
    // The condition covers both comparisons. Bytes from 0x80 up must pass unchanged, which catches
    // a comparison made on a signed char, where they are negative.
    expected += b < 0x20 || b == 0x7F ? '?' : static_cast<char>(b);
  }
  EXPECT_EQ(expected, replace_control_chars(all, '?'));
}

TEST_F(EncoderTest, HeaderCarriesTheTypedCase) {
  WriteFile("MixedCase.Txt", "z");
  ASSERT_EQ(0, Encode("MixedCase.Txt", "o.b64"));
  // Finding the header at position 0 means the file begins with it. The ninth letter of the stem
  // is cut, but the case of the rest stays.
  EXPECT_EQ(0u, ReadFile("o.b64").find(Header("MixedCas.Txt")));
}

// The stem "two\nlines" has nine characters, so the cut leaves "two\nline" and the line end
// becomes an underscore. That underscore is also where decoding ends the output name.
TEST_F(EncoderTest, NameWithALineEndKeepsTheHeaderAndComesBack) {
  const std::string name = "two\nlines.txt";
  WriteFile(name, "the bytes");
  ASSERT_EQ(0, Encode(name, "two.b64"));
  EXPECT_EQ(ModelEncodedFile("two_line.txt", "the bytes"), ReadFile("two.b64"));
  ASSERT_EQ(0, unlink(name.c_str()));
  std::string out;
  ASSERT_EQ(0, Decode("two.b64", &out));
  EXPECT_EQ("two", out);  // the name ends at its first punctuation
  EXPECT_EQ("the bytes", ReadFile("two"));
}

}  // namespace
