// The names of extracted files: made safe, given when missing, numbered
// when taken.
#include <string>

#include <gtest/gtest.h>

#include "mail/names.h"

namespace {

TEST(SafeName, OnlyALastElementWithoutControlsOrALeadingDot) {
  const struct {
    std::string raw;  // a string, so that it can hold a NUL
    const char* safe;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"my file_v2.final.zip", "my file_v2.final.zip"},
      {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
      {"../../etc/passwd", "passwd"},
      {"C:\\Users\\x\\report.pdf", "report.pdf"},
      {"dir/", ""},
      {".", ""},
      {"..", ""},
      {"", ""},
      {".bashrc", "_bashrc"},
      {"a\tb\nc\x7f.txt", "abc.txt"},
      {"  padded name.txt  ", "padded name.txt"},
      {"   ", ""},
      // Before, each of these kept its control: a NUL, C1's CSI (a
      // terminal's escape) and NEL, and the C1 controls next to a "/".
      {std::string("evil.exe\0.txt", 13), "evil.exe.txt"},
      {"a\xc2\x9b"
       "31mb\xc2\x85.txt",
       "a31mb.txt"},
      {"dir\xc2\x80/\xc2\x9f"
       "c\xc2\xa0.txt",
       "c\xc2\xa0.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.safe, safe_name(c.raw)) << c.raw;
}

// Regression: bytes that are no UTF-8 went into the name as they were.
TEST(SafeName, ValidUtf8EachBadSequenceOneReplacementCharacter) {
  const std::string kBad = "\xef\xbf\xbd";  // U+FFFD
  const struct {
    const char* raw;
    std::string safe;
  } cases[] = {
      {"a\xff\xfe"
       "b.txt",
       "a" + kBad + kBad + "b.txt"},
      {"\xe6\x97.txt", kBad + ".txt"},           // a character cut short
      {"\xe6\x97\xa5.txt", "\xe6\x97\xa5.txt"},  // the whole of it
      {"a\xc0\xaf"
       "b",
       "a" + kBad + kBad + "b"},                          // an overlong "/"
      {"\xed\xa0\x80.txt", kBad + kBad + kBad + ".txt"},  // a surrogate
      {"\xf4\x90\x80\x80", kBad + kBad + kBad + kBad},    // above U+10FFFF
      {"\xf0\x9f\x98\x80.png", "\xf0\x9f\x98\x80.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.safe, safe_name(c.raw)) << c.raw;
}

TEST(SafeName, CutAt255BytesOnACharacterKeepingTheExtension) {
  std::string long_name;
  for (int i = 0; i < 200; ++i) long_name += "\xc3\xa9";  // 400 bytes
  std::string safe = safe_name(long_name + ".pdf");
  EXPECT_LE(safe.size(), kMaxNameBytes);
  EXPECT_EQ(".pdf", safe.substr(safe.size() - 4));
  EXPECT_EQ(0u, (safe.size() - 4) % 2);  // whole characters only
}

TEST(FallbackName, PartNumberAndTheTypesExtension) {
  EXPECT_EQ("part-1.png", fallback_name(1, "image/png"));
  EXPECT_EQ("part-3.pdf", fallback_name(3, "APPLICATION/PDF"));
  EXPECT_EQ("part-2.bin", fallback_name(2, "application/x-unknown"));
}

TEST(NumberedName, BeforeTheExtension) {
  EXPECT_EQ("report (1).pdf", numbered_name("report.pdf", 1));
  EXPECT_EQ("archive.tar (2).gz", numbered_name("archive.tar.gz", 2));
  EXPECT_EQ("README (1)", numbered_name("README", 1));
  std::string n = numbered_name(std::string(300, 'x') + ".bin", 12);
  EXPECT_LE(n.size(), kMaxNameBytes);
  EXPECT_EQ(" (12).bin", n.substr(n.size() - 9));
}

}  // namespace
