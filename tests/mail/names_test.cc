// The names of extracted files: made safe, given when missing, numbered
// when taken.
#include <string>

#include <gtest/gtest.h>

#include "mail/names.h"

namespace {

TEST(SafeName, OnlyALastElementWithoutControlsOrALeadingDot) {
  const struct {
    const char* raw;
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
