// The commands' work shared by the window and tarvik-cli: the encoded file's
// name, the completion messages; and the decoder's two classic small steps,
// cvt_ascii and fputch, with the alphabet's classes underneath them.
#include <string>
#include <vector>

#include "engine/alphabet.h"
#include "engine/symbols.h"
#include "tests/support/base64_model.h"
#include "tests/support/conversion_test.h"

namespace {

using Lines = std::vector<std::string>;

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
      // Regression: "a" and four "\xC3\xA9" gave a name cut inside the
      // fourth, which is no UTF-8.
      {"a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.txt", "a\xC3\xA9\xC3\xA9\xC3\xA9.b64"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.dest, encoded_name(c.typed)) << c.typed;
}

// The raw and mail encodings keep the whole last element of the path.
TEST(EncodedPath, RawAndMailNamesAreWhole) {
  struct MailLike : EncodingHeader {
    const char* Extension() const override { return ".eml"; }
    std::string Text(const std::string&, const unsigned char*,
                     size_t) const override {
      return "";
    }
  } mail;
  struct {
    const char* typed;
    const char* name;  // --name
    const char* dir;   // -C
    bool with_header;
    const char* path;
  } cases[] = {
      {"docs/report 2023.pdf", "", "", false, "report 2023.pdf.b64"},
      {"docs/report 2023.pdf", "", "out", true, "out/report 2023.pdf.eml"},
      {"/tmp/archive.tar.gz", "", "", true, "archive.tar.gz.eml"},
      {"/dev/stdin", "stdin", "", false, "stdin.b64"},
      {"x", "sub/given.txt", "", true, "given.txt.eml"},
      {"C:\\DOCS\\REPORT.TXT", "", "", false, "C:\\DOCS\\REPORT.TXT.b64"},
      {"dir/", "", "", false, "dir.b64"},
      {"..", "", "", true, "file.eml"},
      {"/", "", "", false, "file.b64"},
  };
  for (const auto& c : cases) {
    ConvertOptions options;
    options.layout = ConvertOptions::kWrappedLines;
    options.name = c.name;
    options.dir = c.dir;
    options.header = c.with_header ? &mail : nullptr;
    EXPECT_EQ(c.path, encoded_path(c.typed, options)) << c.typed;
  }
}

class CommandTest : public ConversionTest {};

TEST_F(CommandTest, EncodeThenDecodeComplete) {
  WriteFile("C:\\DOCS\\REPORT.TXT", "report");
  Completion done;
  ASSERT_EQ(0,
            encode_command("C:\\DOCS\\REPORT.TXT", &done, recording_, disk()));
  EXPECT_EQ("Encoded file is REPORT.b64.", done.text);
  EXPECT_STREQ("Encode complete.", done.caption);
  EXPECT_EQ(ModelEncodedFile("REPORT.TXT", "report"), ReadFile("REPORT.b64"));

  ASSERT_EQ(0, unlink("C:\\DOCS\\REPORT.TXT"));
  ASSERT_EQ(0, decode_command("REPORT.b64", &done, recording_, disk()));
  EXPECT_EQ("Decoded file is REPORT.TXT.", done.text);
  EXPECT_STREQ("Decode complete.", done.caption);
  EXPECT_EQ("report", ReadFile("REPORT.TXT"));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(CommandTest, FailureCompletesNothing) {
  Completion done{"untouched", nullptr};
  EXPECT_EQ(1, encode_command("", &done, recording_, disk()));
  EXPECT_EQ(1, decode_command("", &done, recording_, disk()));
  EXPECT_EQ("untouched", done.text);
  EXPECT_EQ((Lines{kBeep, NotFound(""), kBeep, NotFound("")}), Messages());
}

TEST_F(CommandTest, DecodedNameOfAnyLength) {
  // A path longer than 79 characters, decoded in place, is named whole.
  std::string path = dir_ + "/" + std::string(120, 'p');
  WriteFile(path, "QUJD\r\n");
  Completion done;
  ASSERT_EQ(0, decode_command(path.c_str(), &done, recording_, disk()));
  EXPECT_EQ("Decoded file is " + path + ".", done.text);
  EXPECT_EQ("ABC", ReadFile(path));
}

TEST(ClassicSteps, CvtAsciiGivesEverySymbolsValue) {
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    int expected = c == '=' ? -2 : ModelSymbolValue(c);
    EXPECT_EQ(expected, cvt_ascii(static_cast<unsigned char>(b)))
        << "byte " << b;
  }
}

TEST(Alphabet, EveryByteInItsClass) {
  for (int b = 0; b < 256; ++b) {
    unsigned char c = static_cast<unsigned char>(b);
    int model = ModelSymbolValue(static_cast<char>(b));
    EXPECT_EQ(c == '=' ? kPadValue : model < 0 ? kNoValue : model,
              symbol_value(c))
        << "byte " << b;
    EXPECT_EQ(model >= 0, is_base64_symbol(c)) << "byte " << b;
    EXPECT_EQ(model >= 0 || c == '=', is_base64_data(c)) << "byte " << b;
    // A group is whole only when each of its four bytes is a symbol.
    const unsigned char group[4] = {'Q', 'U', c, 'D'};
    EXPECT_EQ(model < 0, (kGroups.Group(group) & kNotWholeGroup) != 0)
        << "byte " << b;
  }
}

TEST_F(CommandTest, FputchWritesEveryByteAsItIs) {
  SystemDisk posix;
  StreamTable streams(&posix);
  Stream* out = streams.Open("bytes.bin", "wb");
  ASSERT_NE(nullptr, out);
  std::string all;
  for (int b = 0; b < 256; ++b) {
    fputch(static_cast<char>(b), out);
    all += static_cast<char>(b);
  }
  ASSERT_EQ(0, streams.CloseAll());
  EXPECT_EQ(all, ReadFile("bytes.bin"));
}

}  // namespace
