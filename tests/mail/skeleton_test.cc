// The skeleton of a mail: GMime finds in it the parts that it finds in the
// mail, with the same headers and the same bodies once the offsets are taken
// back; and it is short where the mail's bodies are Base64.
#include "mail/skeleton.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/base64_model.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/mime_parts.h"
#include "tests/support/temp_dir.h"

namespace {

// `bytes` in Base64 lines of `width` symbols ended by `eol`.
std::string Lines(const std::string& bytes, size_t width, const char* eol) {
  std::string symbols = ModelBase64(bytes), out;
  for (size_t i = 0; i < symbols.size(); i += width)
    out += symbols.substr(i, width) + eol;
  return out;
}

std::string Bytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s[i] = static_cast<char>(seed >> 16);
  }
  return s;
}

std::string Attachment(const std::string& body, const char* eol,
                       const char* name = "a.bin") {
  std::string e = eol;
  return "Content-Type: application/octet-stream" + e +
         "Content-Transfer-Encoding: base64" + e +
         "Content-Disposition: attachment; filename=\"" + name + "\"" + e + e +
         body;
}

std::string Mixed(const std::vector<std::string>& parts, const char* eol,
                  bool closed = true) {
  std::string e = eol;
  std::string m = "From: a@example.org" + e + "Subject: files" + e +
                  "MIME-Version: 1.0" + e +
                  "Content-Type: multipart/mixed; boundary=\"BB\"" + e + e +
                  "Preamble." + e;
  for (const std::string& p : parts) m += "--BB" + e + p + e;
  if (closed) m += "--BB--" + e;
  return m;
}

struct Case {
  const char* what;
  std::string mail;
  bool mbox;
  bool shorter;  // lines are left out
};

std::vector<Case> Cases() {
  const std::string b = Bytes(5000, 1);
  const std::string big = Bytes(700000, 2);  // more than a block
  std::string text = "Content-Type: text/plain\r\n\r\nHello\r\nWorld\r\n";
  std::string fwd =
      "Content-Type: message/rfc822\r\n\r\n" +
      Mixed({Attachment(Lines(b, 76, "\r\n"), "\r\n", "inner.bin")}, "\r\n");
  std::string with_blanks = Lines(b.substr(0, 570), 76, "\r\n") + "\r\n" +
                            Lines(b.substr(570), 76, "\r\n");
  std::string uneven;
  for (size_t i = 0, w = 4; i < b.size(); i += w * 3 / 4, w = w % 64 + 4)
    uneven += ModelBase64(b.substr(i, w * 3 / 4)) + "\n";
  std::string mbox;
  for (int i = 0; i < 3; ++i)
    mbox += "From a@example.org Mon Jan  1 00:00:00 2024\n" +
            Mixed({Attachment(Lines(Bytes(900 + i, 3 + i), 76, "\n"), "\n")},
                  "\n") +
            "\n";
  return {
      {"CR LF lines", Mixed({text, Attachment(Lines(b, 76, "\r\n"), "\r\n")},
                            "\r\n"),
       false, true},
      {"LF lines", Mixed({Attachment(Lines(b, 76, "\n"), "\n")}, "\n"), false,
       true},
      {"lines of many lengths, padding inside",
       Mixed({Attachment(uneven, "\n")}, "\n"), false, true},
      {"blank lines inside the body",
       Mixed({Attachment(with_blanks, "\r\n")}, "\r\n"), false, true},
      {"across blocks, lines of 64 and 72",
       Mixed({Attachment(Lines(big, 64, "\r\n"), "\r\n", "x.bin"),
              Attachment(Lines(big, 72, "\n"), "\r\n", "y.bin")},
             "\r\n"),
       false, true},
      {"a forwarded message", Mixed({text, fwd}, "\r\n"), false, true},
      {"an mbox", mbox, true, true},
      {"cut inside the body",
       Mixed({Attachment(Lines(b, 76, "\r\n").substr(0, 3001), "\r\n")},
             "\r\n", false),
       false, true},
      {"Base64 lines among the headers",
       "MIME-Version: 1.0\r\nQUJD\r\nQUJDRA==\r\nREVG\r\n"
       "Content-Type: text/plain\r\n\r\nQUJD\r\nREVG\r\nR0hJ\r\n",
       false, true},
      {"words of letters after a blank line",
       Mixed({text, "Content-Type: text/plain\r\n\r\nOne\r\nTwo\r\nThree\r\n"
                    "Four\r\nfive words here\r\n"},
             "\r\n"),
       false, true},
      // A run begins only right after the blank line.
      {"a first line longer than a run's",
       Mixed({Attachment(ModelBase64(b) + "\r\n" + Lines(b, 76, "\r\n"),
                         "\r\n")},
             "\r\n"),
       false, false},
      {"a line longer than a block",
       Mixed({Attachment(Lines(big, 76, "\r\n"), "\r\n"),
              Attachment(ModelBase64(big) + "\r\n" + Lines(b, 76, "\r\n"),
                         "\r\n", "one-line.bin")},
             "\r\n"),
       false, true},
      {"no Base64 at all", Mixed({text, text}, "\r\n"), false, false},
      {"a bare body without an end", "\r\nQUJD\r\nREVG\r\nR0hJ", false, false},
  };
}

class SkeletonTest : public TempDirTest {
 protected:
  // The file "mail", read through the disk as extract reads it.
  std::unique_ptr<File> Mail() {
    return std::unique_ptr<File>(disk_.Open("mail", Disk::READ));
  }
  PosixDisk disk_;
};

TEST_F(SkeletonTest, TheParserFindsTheSamePartsAndBodies) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    WriteFile("mail", c.mail);
    Skeleton skeleton;
    ASSERT_TRUE(skeleton.Build(*Mail(), c.mail.size() + 1));
    EXPECT_EQ(c.shorter, skeleton.text().size() < c.mail.size())
        << skeleton.text().size() << " of " << c.mail.size();
    std::vector<ParsedPart> want = parse_parts(c.mail, c.mbox, nullptr);
    std::vector<ParsedPart> got = parse_parts(c.mail, c.mbox, &skeleton);
    EXPECT_FALSE(want.empty());
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i)
      EXPECT_EQ(want[i], got[i]) << describe(want[i]) << "\n"
                                 << describe(got[i]);
  }
}

TEST_F(SkeletonTest, KeepsEachRunsFirstAndLastLine) {
  std::string mail = "Subject: x\n\nQUJD\nREVG\nR0hJ\nSktM\n--end\n";
  WriteFile("mail", mail);
  Skeleton skeleton;
  ASSERT_TRUE(skeleton.Build(*Mail(), 1000));
  EXPECT_EQ("Subject: x\n\nQUJD\nSktM\n--end\n", skeleton.text());
  // "QUJD\n" ends at 17 in both; "SktM" starts at 17 in the skeleton and at
  // 27 in the mail.
  EXPECT_EQ(17, skeleton.ToMail(17));
  EXPECT_EQ(28, skeleton.ToMail(18));
  EXPECT_EQ(0, skeleton.ToMail(0));
  EXPECT_EQ(-1, skeleton.ToMail(-1));
}

TEST_F(SkeletonTest, DeclinesASkeletonLongerThanItsCap) {
  WriteFile("mail", "Subject: x\n\nsome text of words\n");
  Skeleton skeleton;
  EXPECT_FALSE(skeleton.Build(*Mail(), 10));
  EXPECT_TRUE(skeleton.Build(*Mail(), 100));
  // A mail that cannot be read.
  FaultyDisk faulty;
  faulty.bad_read_suffix = "mail";
  faulty.read_budget = 0;
  std::unique_ptr<File> unreadable(faulty.Open("mail", Disk::READ));
  ASSERT_TRUE(unreadable);
  EXPECT_FALSE(skeleton.Build(*unreadable, 100));
}

}  // namespace
