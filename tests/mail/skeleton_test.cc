// The skeleton of a mail: GMime finds in it the parts that it finds in the
// mail, with the same headers and the same bodies once the offsets are taken
// back; it leaves out the lines of bodies; it cuts what no real mail holds,
// saying where, and mends what the parser would lose.
#include "mail/skeleton.h"

#include <cerrno>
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
  // The whole input is encoded before it is cut into lines, so "=" can stand only at the very end.
  // A width of 76 holds 57 bytes a line. Each line gets `eol`, a short last one too, and empty
  // input gives no line at all.
  std::string symbols = ModelBase64(bytes), out;
  for (size_t i = 0; i < symbols.size(); i += width)
    out += symbols.substr(i, width) + eol;
  return out;
}

// The same `seed` gives the same bytes on each run, so a failing case can be repeated. The
// unsigned arithmetic wraps by definition, and the byte is taken from bit 16 up because the low
// bits of such a generator repeat after a few steps.
std::string Bytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s[i] = static_cast<char>(seed >> 16);
  }
  return s;
}

// `eol` ends the header lines only. The body goes in as given, so a case can put a body of LF
// lines under a header of CR LF lines.
std::string Attachment(const std::string& body, const char* eol,
                       const char* name = "a.bin") {
  std::string e = eol;
  return "Content-Type: application/octet-stream" + e +
         "Content-Transfer-Encoding: base64" + e +
         "Content-Disposition: attachment; filename=\"" + name + "\"" + e + e +
         body;
}

// The `e` after each part belongs to the boundary line that follows, as MIME has it, so a body
// that ends its own last line leaves an empty line before the boundary. With `closed` false the
// mail stops after the last part. The boundary is the same "BB" at each call, so a message nested
// by a second call shares it with the outer one.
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

// One mail and how to read it: `mbox` goes both to Build and to the parser that checks the result,
// so that the two take "From " lines alike.
struct Case {
  const char* what;
  std::string mail;
  bool mbox;
  bool shorter;  // lines are left out
};

// These are mails in which nothing should be cut or mended, so the parser must find the same in
// the skeleton as in the mail. A mail that needs a cut or a mend belongs in the tests further
// down, because the test that runs these asks for a faithful skeleton.
std::vector<Case> Cases() {
  const std::string b = Bytes(5000, 1);
  const std::string big = Bytes(700000, 2);  // more than a block
  std::string text = "Content-Type: text/plain\r\n\r\nHello\r\nWorld\r\n";
  std::string fwd =
      "Content-Type: message/rfc822\r\n\r\n" +
      Mixed({Attachment(Lines(b, 76, "\r\n"), "\r\n", "inner.bin")}, "\r\n");
  // 570 bytes are ten full lines of 57, with no padding, so the blank line falls between two whole
  // lines and the Base64 simply goes on after it.
  std::string with_blanks = Lines(b.substr(0, 570), 76, "\r\n") + "\r\n" +
                            Lines(b.substr(570), 76, "\r\n");
  std::string uneven;
  // `i` moves on by the line just written before `w` changes. The widths run 4, 8 and so on to 64,
  // then start at 4 again, which is 3 to 48 bytes a line. Swapping the two steps would skip or
  // repeat bytes.
  for (size_t i = 0, w = 4; i < b.size(); i += w * 3 / 4, w = w % 64 + 4)
    uneven += ModelBase64(b.substr(i, w * 3 / 4)) + "\n";
  // Bodies of 900, 901 and 902 bytes end in no "=", in two and in one, so each kind of padding
  // comes before the end of a message. The empty line added after each message separates it from
  // the next "From " line.
  std::string mbox;
  for (int i = 0; i < 3; ++i)
    mbox += "From a@example.org Mon Jan  1 00:00:00 2024\n" +
            Mixed({Attachment(Lines(Bytes(900 + i, 3 + i), 76, "\n"), "\n")},
                  "\n") +
            "\n";
  // In the case that is cut inside the body, 3001 bytes are 38 lines of 78, CR LF counted, and 37
  // symbols of the next. The body thus stops within a line and within a group of four symbols.
  return {
      {"CR LF lines",
       Mixed({text, Attachment(Lines(b, 76, "\r\n"), "\r\n")}, "\r\n"), false,
       true},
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
       Mixed({Attachment(Lines(b, 76, "\r\n").substr(0, 3001), "\r\n")}, "\r\n",
             false),
       false, true},
      {"Base64 lines among the headers",
       "MIME-Version: 1.0\r\nQUJD\r\nQUJDRA==\r\nREVG\r\n"
       "Content-Type: text/plain\r\n\r\nQUJD\r\nREVG\r\nR0hJ\r\n",
       false, true},
      {"words of letters after a blank line",
       Mixed({text,
              "Content-Type: text/plain\r\n\r\nOne\r\nTwo\r\nThree\r\n"
              "Four\r\nfive words here\r\n"},
             "\r\n"),
       false, true},
      // A run begins only right after the blank line.
      {"a first line longer than a run's",
       Mixed(
           {Attachment(ModelBase64(b) + "\r\n" + Lines(b, 76, "\r\n"), "\r\n")},
           "\r\n"),
       false, true},
      {"a line longer than a block",
       Mixed({Attachment(Lines(big, 76, "\r\n"), "\r\n"),
              Attachment(ModelBase64(big) + "\r\n" + Lines(b, 76, "\r\n"),
                         "\r\n", "one-line.bin")},
             "\r\n"),
       false, true},
      {"no Base64 at all", Mixed({text, text}, "\r\n"), false, true},
      {"a bare body without an end", "\r\nQUJD\r\nREVG\r\nR0hJ", false, true},
      {"a text of many lines, a signature and a quoted From",
       Mixed({"Content-Type: text/plain\n\nDear Bob:\nsee below.\n\n"
              "From the start\n>From me\n-- \nAlice\nmore: words\n",
              Attachment(Lines(b, 76, "\n"), "\n")},
             "\n"),
       false, true},
      {"an mbox whose bodies hold From lines",
       "From a@example.org Mon Jan  1 00:00:00 2024\nSubject: one\n\n"
       "line one\nline two\n>From quoted\nline three\n\n"
       "From b@example.org Mon Jan  1 00:00:00 2024\n" +
           Mixed({Attachment(Lines(b, 76, "\n"), "\n")}, "\n"),
       true, true},
      {"a digest of messages without a type",
       "MIME-Version: 1.0\nContent-Type: multipart/digest; boundary=d\n\n"
       "--d\n\nSubject: inner\nContent-Type: multipart/mixed; boundary=BB\n"
       "\n--BB\n" +
           Attachment(Lines(b, 76, "\n"), "\n") + "--BB--\n--d--\n",
       false, true},
      {"header lines that are no fields, and folds",
       Mixed({"Content-Type: text/plain\ngarbage line\n\tfolded\n"
              "Content-Disposition: attachment;\n filename=x.txt\n\n"
              "one\ntwo\nthree\n"},
             "\n"),
       false, true},
      {"an empty last line before the boundary, CR LF",
       Mixed({"Content-Type: text/plain\r\n\r\none\r\ntwo\r\n\r\n"}, "\r\n"),
       false, true},
      // What the fuzzer found, each once given other bounds by the parser.
      {"an mbox message that ends in blank lines before a From line",
       "From a\n\nQUJD\nREVG\nR0hJ\n\n\n\n\n\n\n\n\nFrom b\n\nx\n", true, true},
      {"a line of dashes inside a part's header",
       Mixed({"Content-Type: text/plain\n-----BEGIN PGP MESSAGE-----\n"
              "Content-Disposition: attachment; filename=x.txt\n\n"
              "QUJD\nREVG\nR0hJ\n"},
             "\n"),
       false, true},
      {"a forwarded message whose type has blanks",
       Mixed({"Content-Type: message   /rfc822\n\nSubject: inner\n"
              "QUJD\nREVG\n\nR0hJ\nSktM\nTU5P\n"},
             "\n"),
       false, true},
      {"a closing line of a type that is no multipart",
       "Content-Type: multipirt/mixed; boundary=b\n--b--\nMIME=\nSubject: x\n"
       "\nQUJD\nREVG\nR0hJ\n",
       false, true},
      {"bodies of one and two lines",
       Mixed({"Content-Type: text/plain\n\nx\n",
              "Content-Type: text/plain\n\nab\ncd\n", "\n"},
             "\n"),
       false, true},
  };
}

class SkeletonTest : public TempDirTest {
 protected:
  // The file "mail", read through the disk as extract reads it.
  std::unique_ptr<File> Mail() {
    // Each call opens the file anew, so WriteFile must come first. In `Build(*Mail(), ...)` the
    // file lives until the end of that statement; what the tests ask of the skeleton afterwards
    // needs no open file.
    return std::unique_ptr<File>(disk_.Open("mail", Disk::READ));
  }
  PosixDisk disk_;
};

// The mail is parsed twice, once as it is and once through its skeleton, with the offsets of the
// second turned back into offsets of the mail. Equal lists mean that the left out lines changed
// neither a header nor the bounds of a body.
TEST_F(SkeletonTest, TheParserFindsTheSamePartsAndBodies) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    WriteFile("mail", c.mail);
    Skeleton skeleton;
    // A cap one above the mail's own size keeps length from being a reason to decline.
    ASSERT_TRUE(skeleton.Build(*Mail(), c.mbox, c.mail.size() + 1));
    EXPECT_TRUE(skeleton.faithful());
    EXPECT_EQ(c.shorter, skeleton.text().size() < c.mail.size())
        << skeleton.text().size() << " of " << c.mail.size();
    std::vector<ParsedPart> want = parse_parts(c.mail, c.mbox, nullptr);
    std::vector<ParsedPart> got = parse_parts(c.mail, c.mbox, &skeleton);
    // Without this, two empty lists would pass as equal.
    EXPECT_FALSE(want.empty());
    // The loop below indexes `got` by the size of `want`, so a difference in size has to end the
    // test here.
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i)
      EXPECT_EQ(want[i], got[i]) << describe(want[i]) << "\n"
                                 << describe(got[i]);
  }
}

// The header and its blank line take 12 bytes. Of the four body lines the first three, 15 bytes
// with their line ends, are left out, while the last one and the line of dashes stay.
TEST_F(SkeletonTest, KeepsOfABodyItsLastLine) {
  std::string mail = "Subject: x\n\nQUJD\nREVG\nR0hJ\nSktM\n--end\n";
  WriteFile("mail", mail);
  Skeleton skeleton;
  ASSERT_TRUE(skeleton.Build(*Mail(), false, 1 << 30));
  EXPECT_EQ("Subject: x\n\nSktM\n--end\n", skeleton.text());
  EXPECT_TRUE(skeleton.faithful());
  // The body starts at 12 in both; "SktM" starts at 12 in the skeleton and
  // at 27 in the mail.
  EXPECT_EQ(12, skeleton.ToMail(12));
  // Past the body's start the 15 missing bytes are added: 13 becomes 28 and 16, the end of "SktM",
  // becomes 31. Offset 12 itself stays 12, since it must mean the start of the whole body and not
  // that of its last line.
  EXPECT_EQ(28, skeleton.ToMail(13));
  EXPECT_EQ(31, skeleton.ToMail(16));
  EXPECT_EQ(0, skeleton.ToMail(0));
  // A negative offset, which GMime gives when it knows none, must not be shifted into a position
  // that looks real.
  EXPECT_EQ(-1, skeleton.ToMail(-1));
  // A last line of one byte keeps the line before it.
  WriteFile("mail", "Subject: x\n\nQUJD\nREVG\nR0hJ\nS\n--end\n");
  // The same object is built a second time, and its text must hold nothing of the first mail.
  ASSERT_TRUE(skeleton.Build(*Mail(), false, 1 << 30));
  EXPECT_EQ("Subject: x\n\nR0hJ\nS\n--end\n", skeleton.text());
}

TEST_F(SkeletonTest, AFaithfulSkeletonLongerThanItsCapIsDeclined) {
  std::string text;
  // Lines that look like header fields are kept in the skeleton even in a body. That is what takes
  // this one past 1000 bytes; the mail has 2902 in all.
  for (int i = 0; i < 200; ++i)
    text += "Note: line " + std::to_string(i) + "\n";
  WriteFile("mail", "Subject: x\n\n" + text);
  Skeleton skeleton;
  EXPECT_FALSE(skeleton.Build(*Mail(), false, 1000));
  // Build returns false both for a failed read and for a skeleton over its cap. Only the read
  // status tells them apart, so a caller has to look at it before falling back on the mail itself.
  EXPECT_TRUE(skeleton.read_status().ok());
  EXPECT_TRUE(skeleton.Build(*Mail(), false, 100000));
  // Once something is cut the skeleton is kept, whatever its length: the
  // mail itself would cost the parser more.
  std::string fields;
  // Twice the permitted fields force a cut, and the text after them takes the skeleton over the
  // cap of 7500.
  for (int i = 0; i < 2 * Skeleton::kMaxFields; ++i) fields += "X-A: b\n";
  WriteFile("mail", fields + "\n" + text);
  EXPECT_TRUE(skeleton.Build(*Mail(), false, 7500));
  EXPECT_GT(skeleton.text().size(), 7500u);
  EXPECT_FALSE(skeleton.cuts().empty());
}

TEST_F(SkeletonTest, AMailThatCannotBeReadHasNoSkeleton) {
  WriteFile("mail", "Subject: x\n\nsome text of words\n");
  FaultyDisk faulty;
  faulty.bad_read_suffix = "mail";
  // With no reads allowed the open still succeeds and the first read fails, so the error has to
  // come out of Build.
  faulty.read_budget = 0;
  std::unique_ptr<File> unreadable(faulty.Open("mail", Disk::READ));
  ASSERT_TRUE(unreadable);
  Skeleton skeleton;
  EXPECT_FALSE(skeleton.Build(*unreadable, false, 1 << 30));
  EXPECT_EQ(EIO, skeleton.read_status().os_error());
}

// What no real mail holds is cut, each in the place where it begins, and
// the parts around it are still found with their bodies.
TEST_F(SkeletonTest, CutsWhatNoMailHoldsAndSaysWhere) {
  // This last part is in order. Finding it whole shows that the cut before it ended in the right
  // place.
  const std::string after =
      "--b\nContent-Disposition: attachment; filename=after.bin\n\nQUJD\n"
      "--b--\n";
  // `part_header` must end in a line end, because the "\n" added after it is the blank line that
  // closes the header. Each mail made here has two parts, the odd one and the one from `after`.
  auto mail = [&](const std::string& part_header) {
    return "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"
           "--b\n" +
           part_header + "\nQUJD\n" + after;
  };
  std::string parts =
      "MIME-Version: 1.0\nContent-Type: multipart/mixed; "
      "boundary=b\n\n";
  // 500 parts over the limit, each with an empty header. The parser should still find exactly
  // kMaxParts of them, and the surplus counts as one cut.
  for (int i = 0; i < Skeleton::kMaxParts + 500; ++i) parts += "--b\n\nx\n";
  parts += "--b--\n";
  std::string params = "Content-Type: application/x-y";
  // All the parameters stand in one field, each of them short.
  for (int i = 0; i < 3 * Skeleton::kMaxParams; ++i)
    params += "; p" + std::to_string(i) + "=v";
  const struct {
    const char* what;
    std::string mail;
    Skeleton::Cut::Kind kind;
    size_t parts;  // that the parser finds in the skeleton
  } cases[] = {
      // Regression: each of these took hundreds of MiB, or time that grew
      // with the square of the parameters.
      {"a folded field of 2 MB",
       mail("Subject: x\n" + std::string(100000, ' ') + "\n" +
            [] {
              std::string f;
              // The blank at the start of each line makes it a continuation, so all of them belong
              // to the one Subject field.
              for (int i = 0; i < 100000; ++i) f += " folded words\n";
              return f;
            }()),
       Skeleton::Cut::kHeader, 2},
      {"fields beyond a header's count", mail([] {
         std::string f;
         for (int i = 0; i < 3 * Skeleton::kMaxFields; ++i) f += "X-A: b\n";
         return f;
       }()),
       Skeleton::Cut::kHeader, 2},
      {"a name of 1 MB",
       mail("Content-Type: text/plain; name=\"" + std::string(1 << 20, 'n') +
            "\"\n"),
       Skeleton::Cut::kHeader, 2},
      {"parameters beyond a field's count", mail(params + "\n"),
       Skeleton::Cut::kHeader, 2},
      {"parts beyond a message's count", parts, Skeleton::Cut::kParts,
       static_cast<size_t>(Skeleton::kMaxParts)},
      {"the end inside a part's header",
       "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"
       "--b\n\nQUJD\n--b\nContent-Type: application/pdf\nContent-Transfer-Enc",
       Skeleton::Cut::kEndInHeader, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("mail", c.mail);
    Skeleton skeleton;
    ASSERT_TRUE(skeleton.Build(*Mail(), false, 1 << 30));
    // However far a mail goes over a limit, it is reported once. The next line reads the first
    // cut, so an empty list must stop the test.
    ASSERT_EQ(1u, skeleton.cuts().size());
    EXPECT_EQ(c.kind, skeleton.cuts()[0].kind);
    EXPECT_FALSE(skeleton.faithful());
    // The size is bounded by the limit on headers with some room to spare, not by the mail, which
    // in some cases is over 1 MB.
    EXPECT_LT(skeleton.text().size(),
              Skeleton::kMaxMessageHeaderBytes + 100000);
    std::vector<ParsedPart> got = parse_parts(c.mail, false, &skeleton);
    ASSERT_EQ(c.parts, got.size());
    // Only the mails made by the lambda have two parts, with after.bin as the second.
    if (c.parts == 2) {
      // The part after the cut keeps its header and its body.
      EXPECT_NE(std::string::npos, got[1].headers.find("after.bin"));
      // The offsets are used on the mail, not on the skeleton. If the bytes that were cut were
      // counted wrongly, this would read some other text.
      EXPECT_EQ("QUJD", c.mail.substr(got[1].start, got[1].end - got[1].start));
    }
  }
}

// What the parser would lose is mended: it finds in the skeleton what a
// careful reader finds in the mail.
TEST_F(SkeletonTest, MendsWhatTheParserWouldLose) {
  const std::string longb(8192, 'x');
  const struct {
    const char* what;
    std::string mail;
    // This is compared with the headers as mended: "text/plain; name=t.txt" stands nowhere in its
    // mail, which has only "text".
    const char* header;  // that the one part found has
  } cases[] = {
      // Regression: the mail was taken for a body without a header.
      {"blank lines before the header",
       std::string(255, ' ') +
           "\n \t\nMIME-Version: 1.0\n"
           "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
           "Content-Type: text/plain; name=file.txt\n\nhello\n--b--\n",
       "file.txt"},
      // Regression: the part lost its type and its name.
      {"a type without a subtype",
       "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
       "Content-type: text; name=t.txt\n\nnamed\n--b--\n",
       "text/plain; name=t.txt"},
      // Regression: the parser lost every part of a boundary this long.
      {"a boundary of 8,192 characters",
       "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"" + longb +
           "\"\n\n--" + longb +
           "\nContent-Disposition: attachment; filename=a.bin\n\nQUJD\n--" +
           longb + "--\n",
       "a.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("mail", c.mail);
    Skeleton skeleton;
    ASSERT_TRUE(skeleton.Build(*Mail(), false, 1 << 30));
    // Mending alone makes a skeleton unfaithful, but it is no cut: nothing was lost that would
    // have to be reported.
    EXPECT_FALSE(skeleton.faithful());
    EXPECT_TRUE(skeleton.cuts().empty());
    std::vector<ParsedPart> got = parse_parts(c.mail, false, &skeleton);
    ASSERT_EQ(1u, got.size());
    EXPECT_NE(std::string::npos, got[0].headers.find(c.header))
        << got[0].headers;
    // The headers come from the mended text, but the body still has to be found in the mail as it
    // was written, so its offsets must allow for bytes that the mending added or took away.
    const std::string body =
        c.mail.substr(got[0].start, got[0].end - got[0].start);
    // The three cases have different bodies, and one check serves them all. Each body ends before
    // the line end that belongs to the boundary.
    EXPECT_TRUE(body == "hello" || body == "named" || body == "QUJD") << body;
  }
}

}  // namespace
