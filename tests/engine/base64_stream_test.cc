// Base64Stream, the decoder of MIME parts' Base64 of any layout, against the
// model: every line length and line end, pieces of every size, blanks,
// damage and an early end.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base64_stream.h"
#include "tests/support/base64_model.h"

namespace {

// What one decoding gave: the bytes of all Decode calls and of Finish in order, and whole() as
// read after Finish.
struct Result {
  std::string bytes;
  bool whole;
};

// Decodes `text` handed over in pieces of `piece` bytes.
Result DecodeInPieces(const std::string& text, size_t piece) {
  Base64Stream b;
  Result r;
  // Sized for a full piece, so the shorter last one fits too; each call may overwrite it because
  // its bytes are appended first.
  std::vector<unsigned char> out(Base64Stream::MaxOutput(piece));
  for (size_t at = 0; at < text.size(); at += piece) {
    size_t n = std::min(piece, text.size() - at);
    size_t got = b.Decode(reinterpret_cast<const unsigned char*>(text.data()) + at,
                          n, out.data());
    r.bytes.append(reinterpret_cast<char*>(out.data()), got);
  }
  unsigned char last[2];
  r.bytes.append(reinterpret_cast<char*>(last), b.Finish(last));
  r.whole = b.whole();
  return r;
}

// The last line may be shorter but still gets its `eol`; no symbols give no line at all. `width`
// must not be 0, or the loop would never advance.
std::string Lines(const std::string& symbols, size_t width, const std::string& eol) {
  std::string s;
  for (size_t at = 0; at < symbols.size(); at += width)
    s += symbols.substr(at, width) + eol;
  return s;
}

TEST(Base64Stream, EveryLayoutDecodesAsTheModel) {
  std::mt19937 rng(7);
  // 45 bytes make exactly 60 symbols without padding, while 44 end in one "=" and 46 in two.
  for (size_t size : {0, 1, 2, 3, 44, 45, 46, 1000, 70000}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    const std::string symbols = ModelBase64(bytes);
    // 57 is no multiple of 4, so groups run across line ends.
    for (size_t width : {4, 57, 60, 64, 76, 100, 1000}) {
      for (const std::string eol : {"\n", "\r\n", " \r\n"}) {
        const std::string text = Lines(symbols, width, eol);
        for (size_t piece : {1, 7, 61, 4096, 65536}) {
          Result r = DecodeInPieces(text, piece);
          ASSERT_EQ(bytes, r.bytes) << size << " " << width << " " << piece;
          EXPECT_TRUE(r.whole);
        }
      }
    }
  }
}

TEST(Base64Stream, DamageAndEarlyEndsAreNoted) {
  const struct {
    const char* what;
    std::string text;
    std::string bytes;
    // False for "QUJDRE": "RE" holds 12 bits, which give "D" and leave four over. Padding between
    // groups keeps it true.
    bool whole;
  } cases[] = {
      {"a stray byte is passed over", "QU*JD\r\n", "ABC", false},
      {"a line cut short", "QUJDRE\r\n", "ABCD", false},
      {"one symbol alone", "QUJDR\r\n", "ABC", false},
      {"padding ends a group", "QQ==QUI=\r\n", "AAB", true},
      {"joined encodings", "QQ==\r\nQUJD\r\n", "AABC", true},
      {"blanks and tabs between symbols", " Q U\tJD \n", "ABC", true},
  };
  for (const auto& c : cases) {
    // Pieces of 3 split the groups of four between calls: "QU*", "JD\r", "\n".
    Result r = DecodeInPieces(c.text, 3);
    EXPECT_EQ(c.bytes, r.bytes) << c.what;
    EXPECT_EQ(c.whole, r.whole) << c.what;
  }
}

}  // namespace
