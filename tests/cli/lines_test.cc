// The names in tarvik-cli's lines: their control characters and the bytes
// that are no UTF-8 as escapes, and the progress line cut around them.
#include <string>

#include <gtest/gtest.h>

#include "cli/progress_line.h"
#include "engine/control_chars.h"

namespace {

TEST(EscapeControlChars, OnlyWhatWouldReachTheTerminalRaw) {
  const struct {
    std::string name, shown;
  } cases[] = {
      // Plain names and UTF-8 stay exactly as they are, backslashes too.
      {"report.pdf", "report.pdf"},
      {"", ""},
      {"a b?*'\"\\x1B.txt", "a b?*'\"\\x1B.txt"},
      {"\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80",
       "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"},
      {"\xc2\xa0\xef\xbf\xbd\xf4\x8f\xbf\xbf",  // U+00A0, U+FFFD, U+10FFFF
       "\xc2\xa0\xef\xbf\xbd\xf4\x8f\xbf\xbf"},
      // C0 and DEL.
      {"a\x1b[2Jb", "a\\x1B[2Jb"},
      {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x01\x1f\x7f", "\\x01\\x1F\\x7F"},
      // C1, U+0080..U+009F: each of its two bytes.
      {"a\xc2\x80 \xc2\x85 \xc2\x9bz", "a\\xC2\\x80 \\xC2\\x85 \\xC2\\x9Bz"},
      // Bytes that are no UTF-8: stray, overlong, surrogate, past U+10FFFF,
      // cut short (by the end, or by ASCII, which stays).
      {"\xff\xfe\x80", "\\xFF\\xFE\\x80"},
      {"\xc0\xaf\xe0\x80\xaf", "\\xC0\\xAF\\xE0\\x80\\xAF"},
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"a\xe6\x97", "a\\xE6\\x97"},
      {"\xe6\x97z\xc3", "\\xE6\\x97z\\xC3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.shown, escape_control_chars(c.name)) << c.shown;
}

TEST(EscapeControlChars, EveryByteAloneStaysOnlyWhenPrintableAscii) {
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    std::string shown = escape_control_chars(one);
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(one, shown) << b;
    } else {
      ASSERT_EQ('\\', shown[0]) << b;
      for (char c : shown) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << b;
    }
  }
}

TEST(ProgressLine, NeverCutsInsideAnEscape) {
  // Before, control characters were "?" and the cut could not meet one.
  const struct {
    const char* file;
    int columns;
    const char* line;
  } cases[] = {
      {"\x1bxy", 80, "tarvik-cli: \\x1Bxy: 1.0 MB, 1.0 MB/s"},
      // The name's start cut inside "\x1B" moves past the escape...
      {"/path/to/\x1bxyzwvut", 42, "tarvik-cli: ...xyzwvut: 1.0 MB, 1.0 MB/s"},
      {"/path/to/\x1bxyzwvut", 44, "tarvik-cli: ...xyzwvut: 1.0 MB, 1.0 MB/s"},
      {"/path/to/\x1bxyzwvut", 45,
       "tarvik-cli: ...\\x1Bxyzwvut: 1.0 MB, 1.0 MB/s"},
      // ...and the line's end cut inside it goes back before it.
      {"ab\x1b", 16, "tarvik-cli: ab"},
      {"ab\x1b", 18, "tarvik-cli: ab"},
      {"ab\x1b", 19, "tarvik-cli: ab\\x1B"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.line, ProgressLine(c.file, 1000000, -1, 1, c.columns))
        << c.line << " " << c.columns;
}

}  // namespace
