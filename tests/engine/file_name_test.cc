// The classic cut of a name to 8 characters and of an extension to 4: bytes
// counted, a UTF-8 character never split.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/file_name.h"

namespace {

// Whether `s` is well-formed UTF-8 in its lengths (overlong forms and
// surrogates do not arise from cutting a name, so they are not checked).
bool WholeSequences(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    size_t n = c < 0x80             ? 1
               : (c & 0xE0) == 0xC0 ? 2
               : (c & 0xF0) == 0xE0 ? 3
               : (c & 0xF8) == 0xF0 ? 4
                                    : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

TEST(CutName, CountsBytesAndCutsBeforeACharacterThatWouldNotFit) {
  struct {
    const char* name;
    size_t bytes;
    const char* cut;
  } cases[] = {
      {"verylongname", 8, "verylong"},
      {"letter", 8, "letter"},
      {"exactly8", 8, "exactly8"},
      {"", 8, ""},
      {".text", 4, ".tex"},
      // Regression: "aéééé" was cut inside its last "é", to "aééé\xC3".
      {"a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 8, "a\xC3\xA9\xC3\xA9\xC3\xA9"},
      // Regression: the extension ".éé" became ".é\xC3".
      {".\xC3\xA9\xC3\xA9", 4, ".\xC3\xA9"},
      // "résumé" fills the 8 bytes exactly.
      {"r\xC3\xA9sum\xC3\xA9_final", 8, "r\xC3\xA9sum\xC3\xA9"},
      {"abcdef\xE2\x82\xAC", 8, "abcdef"},    // "€", 3 bytes
      {"abcde\xF0\x9F\x98\x80", 8, "abcde"},  // an emoji, 4 bytes
      {"abcd\xF0\x9F\x98\x80x", 8, "abcd\xF0\x9F\x98\x80"},
      // Bytes that are no UTF-8 (Latin-1 "é") are cut by their count alone.
      {"caf\xE9-au-lait", 8, "caf\xE9-au-"},
      {"abcdefg\xE9xyz", 8, "abcdefg\xE9"},
      {"abcdefg\xC3x", 8, "abcdefg\xC3"},
      {"abcdefgh\xA9", 8, "abcdefgh"},
      {"abcd\x80\x80\x80\x80\x80", 8, "abcd\x80\x80\x80\x80"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.cut, cut_name(c.name, c.bytes)) << c.name << " " << c.bytes;
}

// Every cut of a UTF-8 name is a start of it, as long as it can be, in
// whole characters.
TEST(CutName, AnyCutOfUtf8IsUtf8) {
  for (const std::string name :
       {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z\xC3\xA9",
        "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "\xE6\x97\xA5\xE6\x9C\xAC"}) {
    ASSERT_TRUE(WholeSequences(name));
    for (size_t bytes = 0; bytes <= name.size() + 1; ++bytes) {
      std::string cut = cut_name(name, bytes);
      EXPECT_EQ(0u, name.compare(0, cut.size(), cut)) << bytes;
      EXPECT_TRUE(WholeSequences(cut)) << name << " " << bytes;
      EXPECT_LE(cut.size(), bytes);
      // Only the one character that would not fit is left out.
      EXPECT_GT(cut.size() + 4, std::min(bytes, name.size())) << bytes;
    }
  }
}

// The header names the file by the same cuts.
TEST(HeaderName, KeepsUtf8Whole) {
  struct {
    const char* path;
    const char* name;
  } cases[] = {
      // Regression: the header said "name=aééé\xC3.txt".
      {"docs/a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.txt",
       "a\xC3\xA9\xC3\xA9\xC3\xA9.txt"},
      {"notes.\xC3\xA9\xC3\xA9", "notes.\xC3\xA9"},
      {"C:\\Donn\xC3\xA9"
       "es\\\xC3\x9C"
       "bersicht.pdf",
       "\xC3\x9C"
       "bersic.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.name, header_name(c.path)) << c.path;
}

}  // namespace
