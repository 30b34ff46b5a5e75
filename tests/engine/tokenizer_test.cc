// The header-line tokenizer: acquire_token over whole lines (the worked
// examples and the edge cases, each line scanned with an LF and with its NUL
// directly, placed against an unreadable page so that no read may pass the
// NUL), compare_token, IsPunct over every byte, and fixname.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tokenizer.h"
#include "tests/support/guarded_bytes.h"

namespace {

// A NUL-terminated copy of `bytes` whose NUL is the last readable byte.
class GuardedLine : public GuardedBytes {
 public:
  // The NUL is added as a one-character string because appending the literal "\0" would add
  // nothing. NULs inside `bytes` are kept, which the last Fixname case needs.
  explicit GuardedLine(const std::string& bytes)
      : GuardedBytes(bytes + std::string(1, '\0')) {}
  // Gives a writable pointer although the method is const, since fixname changes the bytes in
  // place.
  char* get() const { return chars(); }
};

// The cast makes 0x80 to 0xFF negative whether or not plain char is signed, so 0xE9 (-23) is a
// stop character just as LF and NUL are, while 0x7F (127) is not.
bool IsStop(char c) { return static_cast<signed char>(c) < 0x20; }

// One acquire_token call and the record it should leave.
struct Step {
  // NONE asks for the next word of whatever kind; another kind passes over the words that differ,
  // as a second NAME request in kEx1 passes over US-ASCII to reach name.
  TOKENTYPE request;
  // Differs from the request when that was NONE, or when the scan met a stop character before
  // finding the kind asked for.
  TOKENTYPE kind;
  const char* word;
  int length;
  // Counted from the start of the line, not from the previous word. With kind NONE it is the
  // offset of the stop character: 56 at the end of kEx1, but 25 where a tab follows "text/plain;".
  int index;
};

// The steps share one record, so their order matters: each call goes on from where the one before
// it stopped.
struct ScanCase {
  std::string line;  // without its LF
  std::vector<Step> steps;
};

// A request that no word answers: the scan is expected to run to the end of the line, as it does
// for BLANKS and PUNCT.
const TOKENTYPE kOutOfRange = static_cast<TOKENTYPE>(7);

class TokenizerTest : public ::testing::Test {
 protected:
  // Scans `c.line` once ending with an LF and once ending with its NUL,
  // checking every result and what must hold of any result.
  void Run(const ScanCase& c) {
    // The same steps serve both endings, because LF and NUL are both stop characters and sit at
    // the same offset, just after the text of the case.
    for (const char* end : {"\n", ""}) {
      const std::string line = c.line + end;
      SCOPED_TRACE(::testing::Message()
                   << "line \"" << line << "\"" << (*end ? "" : " (no LF)"));
      GuardedLine guarded(line);
      char* p = guarded.get();
      // The type NONE makes the first call begin at the start of the line. A step that ends in
      // NONE has the same effect on the next one, so kEx1 can yield text/plain at 14 a second
      // time.
      TOKEN token{nullptr, 0, 0, NONE};
      int step = 0;
      for (const Step& s : c.steps) {
        SCOPED_TRACE(::testing::Message() << "request " << ++step);
        acquire_token(p, s.request, &token);
        EXPECT_EQ(s.kind, token.type);
        EXPECT_EQ(s.length, token.length);
        EXPECT_EQ(s.index, token.index);
        // These checks are fatal because the string built below reads `length` bytes at `text`,
        // which a wrong record could put outside the line. A failure leaves Run only, and the
        // caller's loop goes on to its next case.
        ASSERT_EQ(p + token.index, token.text);
        ASSERT_GE(token.index, 0);
        ASSERT_GE(token.length, 0);
        // The size leaves out the closing NUL, so an empty result may sit on that NUL but no word
        // may include it.
        ASSERT_LE(token.index + token.length, static_cast<int>(line.size()));
        EXPECT_EQ(s.word, std::string(token.text, token.length));
        if (token.type == NONE) {
          EXPECT_TRUE(IsStop(*token.text)) << "text is not at a stop character";
        }
      }
      // Scanning must not write separators or NULs into the line. Reading up to the first NUL
      // compares the whole line, as no case has a NUL inside it.
      EXPECT_EQ(line, std::string(p)) << "the line was changed";
    }
  }
};

const char kEx1[] = "Content-Type: text/plain; charset=US-ASCII; name=foo.txt";
// 38 characters long, hence the index 38 wherever a scan of it runs out.
const char kPlain[] = "Content-Type: text/plain; name=foo.txt";
// 78 characters: with its LF, the longest line the decoder hands over.
const char kLong[] =
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAA";

// The expected kinds follow a pattern. The first word is a TAG, even an empty one. After that "="
// leads to CONTENT and ";" to NAME, while other punctuation gives CONTENT after a NAME and NAME
// after a TAG or CONTENT. So in "Subject: Re: hello, world" the same colon makes Re a NAME and
// hello a CONTENT.
TEST_F(TokenizerTest, WorkedExamples) {
  const ScanCase cases[] = {
      {kEx1,
       {{NONE, TAG, "Content-Type", 12, 0},
        {NONE, NAME, "text/plain", 10, 14},
        {NONE, NAME, "charset", 7, 26},
        {NONE, CONTENT, "US-ASCII", 8, 34},
        {NONE, NAME, "name", 4, 44},
        {NONE, CONTENT, "foo.txt", 7, 49},
        {NONE, NONE, "", 0, 56}}},
      {kEx1,
       {{TAG, TAG, "Content-Type", 12, 0},
        {NAME, NAME, "text/plain", 10, 14},
        {NAME, NAME, "charset", 7, 26},
        {NAME, NAME, "name", 4, 44},
        {CONTENT, CONTENT, "foo.txt", 7, 49},
        {NAME, NONE, "", 0, 56},
        {NAME, NAME, "text/plain", 10, 14}}},
      {"Content-transfer-encoding: base64",
       {{TAG, TAG, "Content-transfer-encoding", 25, 0},
        {NAME, NAME, "base64", 6, 27},
        {NAME, NONE, "", 0, 33}}},
      {"Content-Type: application/octet-stream; name=\"x.zip\"",
       {{TAG, TAG, "Content-Type", 12, 0},
        {NAME, NAME, "application/octet-stream", 24, 14},
        {NAME, NAME, "name", 4, 40},
        {CONTENT, CONTENT, "x.zip", 5, 46},
        {NAME, NONE, "", 0, 52}}},
      {"   Content-Type: text/plain; name=a.b",
       {{NONE, TAG, "Content-Type", 12, 3},
        {NONE, NAME, "text/plain", 10, 17},
        {NONE, NAME, "name", 4, 29},
        {NONE, CONTENT, "a.b", 3, 34},
        {NONE, NONE, "", 0, 37}}},
      {"",
       {{TAG, TAG, "", 0, 0}, {NAME, NONE, "", 0, 0}, {TAG, TAG, "", 0, 0}}},
      {"   ", {{TAG, TAG, "", 0, 3}, {NAME, NONE, "", 0, 3}}},
      {"Content-Type: text/plain ; name=foo",
       {{NONE, TAG, "Content-Type", 12, 0},
        {NONE, NAME, "text/plain", 10, 14},
        {NONE, NAME, "name", 4, 27},
        {NONE, CONTENT, "foo", 3, 32},
        {NONE, NONE, "", 0, 35}}},
      {"Content-Type: text/plain; name = foo.txt",
       {{NONE, TAG, "Content-Type", 12, 0},
        {NONE, NAME, "text/plain", 10, 14},
        {NONE, NAME, "name", 4, 26},
        {NONE, CONTENT, "foo.txt", 7, 33},
        {NONE, NONE, "", 0, 40}}},
      {"Content-Type: application/x-zip; name=\"my_file.dat\"",
       {{NONE, TAG, "Content-Type", 12, 0},
        {NONE, NAME, "application/x-zip", 17, 14},
        {NONE, NAME, "name", 4, 33},
        {NONE, CONTENT, "my", 2, 39},
        {NONE, NAME, "file.dat", 8, 42},
        {NONE, NONE, "", 0, 51}}},
      {"Content-Type: text/plain; name=a b.txt",
       {{NONE, TAG, "Content-Type", 12, 0},
        {NONE, NAME, "text/plain", 10, 14},
        {NONE, NAME, "name", 4, 26},
        {NONE, CONTENT, "a", 1, 31},
        {NONE, NAME, "b.txt", 5, 33},
        {NONE, NONE, "", 0, 38}}},
      {"Subject: Re: hello, world",
       {{NONE, TAG, "Subject", 7, 0},
        {NONE, NAME, "Re", 2, 9},
        {NONE, CONTENT, "hello", 5, 13},
        {NONE, NAME, "world", 5, 20},
        {NONE, NONE, "", 0, 25}}},
      {"a=b=c",
       {{NONE, TAG, "a", 1, 0},
        {NONE, CONTENT, "b", 1, 2},
        {NONE, CONTENT, "c", 1, 4},
        {NONE, NONE, "", 0, 5}}},
      {"MIME-Version: 1.0",
       {{NONE, TAG, "MIME-Version", 12, 0},
        {NONE, NAME, "1.0", 3, 14},
        {NONE, NONE, "", 0, 17}}},
      {":x;y",
       {{NONE, TAG, "", 0, 0},
        {NONE, NAME, "x", 1, 1},
        {NONE, NAME, "y", 1, 3},
        {NONE, NONE, "", 0, 4}}},
      {"\tname=\"foo.txt\"", {{NONE, TAG, "", 0, 0}, {NONE, NONE, "", 0, 0}}},
      {"Content-Type: text/plain; name=caf\xE9.txt",
       {{NONE, TAG, "Content-Type", 12, 0},
        {NONE, NAME, "text/plain", 10, 14},
        {NONE, NAME, "name", 4, 26},
        {NONE, CONTENT, "caf", 3, 31},
        {NONE, NONE, "", 0, 34}}},
  };
  for (const ScanCase& c : cases) Run(c);
}

// Blanks divide the punctuation between two words into runs, and the last run decides by its first
// character: "a=;b" has the single run "=;" and gives CONTENT, whereas "a= ;b" ends with the run
// ";" and gives NAME.
TEST_F(TokenizerTest, EdgeCases) {
  const ScanCase cases[] = {
      // A TAG once the first word is passed runs to the end; then the line
      // starts over.
      {kPlain,
       {{TAG, TAG, "Content-Type", 12, 0},
        {TAG, NONE, "", 0, 38},
        {TAG, TAG, "Content-Type", 12, 0}}},
      {kPlain,
       {{CONTENT, CONTENT, "foo.txt", 7, 31},
        {CONTENT, NONE, "", 0, 38},
        {NONE, TAG, "Content-Type", 12, 0}}},
      {kPlain,
       {{BLANKS, NONE, "", 0, 38},
        {PUNCT, NONE, "", 0, 38},
        {kOutOfRange, NONE, "", 0, 38},
        {TAG, TAG, "Content-Type", 12, 0},
        {BLANKS, NONE, "", 0, 38},
        {NAME, NAME, "text/plain", 10, 14},
        {PUNCT, NONE, "", 0, 38}}},
      {"a=b", {{NAME, NONE, "", 0, 3}}},
      {"Content-Type: text/plain; name=\"",
       {{TAG, TAG, "Content-Type", 12, 0},
        {NAME, NAME, "text/plain", 10, 14},
        {NAME, NAME, "name", 4, 26},
        {CONTENT, NONE, "", 0, 32}}},
      // Stop characters inside a word, after a separator, at the start.
      {"Content\t-Type: x",
       {{NONE, TAG, "Content", 7, 0}, {NONE, NONE, "", 0, 7}}},
      {"Content-Type: text/plain;\tname=foo",
       {{NONE, TAG, "Content-Type", 12, 0},
        {NONE, NAME, "text/plain", 10, 14},
        {NONE, NONE, "", 0, 25}}},
      {"Content-Type: base64\r",
       {{TAG, TAG, "Content-Type", 12, 0},
        {NAME, NAME, "base64", 6, 14},
        {NAME, NONE, "", 0, 20}}},
      {"ab\x80"
       "cd",
       {{NONE, TAG, "ab", 2, 0}, {NONE, NONE, "", 0, 2}}},
      {"\xFF"
       "ab",
       {{NONE, TAG, "", 0, 0}, {NONE, NONE, "", 0, 0}}},
      {"x=\x01y", {{NONE, TAG, "x", 1, 0}, {NONE, NONE, "", 0, 2}}},
      {"a b\x7F"
       "c",
       {{NONE, TAG, "a", 1, 0},
        {NONE, NAME, "b", 1, 2},
        {NONE, CONTENT, "c", 1, 4},
        {NONE, NONE, "", 0, 5}}},
      {"  :x",
       {{TAG, TAG, "", 0, 2}, {NAME, NAME, "x", 1, 3}, {NAME, NONE, "", 0, 4}}},
      // The kind after a word, and the first character of a run deciding.
      {"a b,c",
       {{NONE, TAG, "a", 1, 0},
        {NONE, NAME, "b", 1, 2},
        {NONE, CONTENT, "c", 1, 4}}},
      {"a b;c",
       {{NONE, TAG, "a", 1, 0},
        {NONE, NAME, "b", 1, 2},
        {NONE, NAME, "c", 1, 4}}},
      {"a:=b", {{NONE, TAG, "a", 1, 0}, {NONE, NAME, "b", 1, 3}}},
      {"a=;b", {{NONE, TAG, "a", 1, 0}, {NONE, CONTENT, "b", 1, 3}}},
      {"a; =b", {{NONE, TAG, "a", 1, 0}, {NONE, CONTENT, "b", 1, 4}}},
      {"a= ;b", {{NONE, TAG, "a", 1, 0}, {NONE, NAME, "b", 1, 4}}},
      {kLong, {{NONE, TAG, kLong, 78, 0}, {NONE, NONE, "", 0, 78}}},
  };
  for (const ScanCase& c : cases) Run(c);
}

TEST_F(TokenizerTest, NoneInTheRecordRestartsWhateverIndexAndLengthHold) {
  char line[] = "Content-Type: text/plain; name=foo.txt\n";
  // Going on from index 9 plus length 20 would start at 29, beyond text/plain at 14. The null text
  // would also crash a call that read through it before setting it.
  TOKEN token{nullptr, 9, 20, NONE};
  acquire_token(line, NAME, &token);
  EXPECT_EQ(NAME, token.type);
  EXPECT_EQ(line + 14, token.text);
  EXPECT_EQ(10, token.length);
  EXPECT_EQ(14, token.index);
}

// A word matches when the text begins with it, so "n" matches "name" but "namex" does not, and an
// empty word matches nothing, not even an empty text. Only ASCII letters fold: pairs such as "@"
// and "`", or 0xC9 and 0xE9, differ by the same 0x20 as "A" and "a" but must stay distinct.
TEST_F(TokenizerTest, CompareToken) {
  const struct {
    // May go on after the word, as in "name=foo.txt" with length 4, to show that the length ends
    // the comparison and not a NUL.
    const char* word_line;  // the word is its first `length` characters
    int length;
    const char* text;
    int expected;
  } cases[] = {
      {"content-type", 12, "Content-Type", 1},
      {"CONTENT-TYPE", 12, "Content-Type", 1},
      {"nAmE", 4, "NaMe", 1},
      {"BASE64", 6, "base64", 1},
      {"name=foo.txt", 4, "name", 1},
      {"Content: xyz", 7, "Content-Type", 1},
      {"n", 1, "name", 1},
      {"Content-Types", 13, "Content-Type", 0},
      {"namex", 5, "name", 0},
      {"name", 4, "nome", 0},
      {"\n", 0, "Content-Type", 0},
      {"\n", 0, "", 0},
      {"\xE9", 1, "\xE9", 1},
      {"\xE9", 1, "\xC9", 0},
      {"@", 1, "`", 0},
      {"[", 1, "{", 0},
      {"^", 1, "~", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "word \"" << c.word_line << "\" (" << c.length << ") vs \""
                 << c.text << "\"");
    // Both sides are guarded, so a comparison that ran on past the end of the shorter one would
    // fault: "Content-Types" has 13 characters against a text of 12.
    GuardedLine word(c.word_line);
    GuardedLine text(c.text);
    // Braces refuse to narrow an int that is not a constant, hence the cast.
    TOKEN token{word.get(), static_cast<int16_t>(c.length), 0, NAME};
    EXPECT_EQ(c.expected, compare_token(&token, text.get()));
  }
}

TEST_F(TokenizerTest, IsPunctOverEveryByte) {
  // An int counter is needed, since an 8-bit one could never reach 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    // "-", "." and "/" belong to words, which keeps US-ASCII, foo.txt and text/plain whole, while
    // "_" splits my_file.dat in two.
    const bool word = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
                      (b >= 'a' && b <= 'z') || b == '-' || b == '.' ||
                      b == '/';
    // The result must be exactly 0 or 1. NUL counts as punctuation too, so a loop that looks for
    // punctuation has to test for the end of the string separately.
    EXPECT_EQ(word ? 0 : 1, IsPunct(static_cast<char>(b))) << "byte " << b;
  }
}

TEST_F(TokenizerTest, Fixname) {
  // Every punctuation character up to the name's NUL becomes a NUL; bytes
  // after that NUL are left alone.
  const struct {
    std::string name;
    // Built with an explicit length where it holds NULs, as a plain literal would be cut at the
    // first one. Read as a C string, the changed my_file.dat is just "my", and a name that opens
    // with a quote is empty.
    std::string expected;
  } cases[] = {
      {"foo.txt", "foo.txt"},
      {"docs/report.txt", "docs/report.txt"},
      {"x.zip\"", std::string("x.zip\0", 6)},
      {"my_file.dat", std::string("my\0file.dat", 11)},
      {"a b.txt", std::string("a\0b.txt", 7)},
      {"\"x.zip\"", std::string("\0x.zip\0", 7)},
      {"C:\\TEMP\\F.TXT", std::string("C\0\0TEMP\0F.TXT", 13)},
      {"caf\xE9.txt", std::string("caf\0.txt", 8)},
      {"a;b;c", std::string("a\0b\0c", 5)},
      {"", ""},
      {std::string("ab\0;c", 5), std::string("ab\0;c", 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "name \"" << c.name.c_str() << "\"");
    GuardedLine name(c.name);
    fixname(name.get());
    // Compares the full original size, so bytes behind the new NULs are checked as well.
    EXPECT_EQ(c.expected, std::string(name.get(), c.name.size()));
    EXPECT_EQ('\0', name.get()[c.name.size()]);
  }
}

}  // namespace
