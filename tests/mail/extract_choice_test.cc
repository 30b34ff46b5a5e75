// What extract tells of each part, which parts its choice takes, and where
// their bytes go: the listing's fields, --part, --type and --name, a
// forwarded message written whole, the message's own text, and a sink in
// place of files.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "mail/extract.h"
#include "mail/part_selection.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/sample_mail.h"
#include "tests/support/temp_dir.h"
#include "tests/support/written_files.h"

namespace {

// A forwarded message between a text and an inline picture, in CR LF.
const char kInner[] =
    "From: b@example.org\r\n"
    "Subject: Plans / 2027\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"inner\"\r\n"
    "\r\n"
    "--inner\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "inner text\r\n"
    "--inner\r\n"
    "Content-Type: application/pdf; name=\"plan.pdf\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "JVBERi0=\r\n"
    "--inner--\r\n";
// The parts are 1, the text; 2, the forwarded message, with its own parts 2.1 and 2.2; and 3, the
// picture. The message and the picture have no file name of their own, which makes extract find
// one. Many tests below count on these places and names.
const std::string kForward = std::string(
                                 "From: a@example.org\r\n"
                                 "Subject: fwd\r\n"
                                 "MIME-Version: 1.0\r\n"
                                 "Content-Type: multipart/mixed; "
                                 "boundary=\"outer\"\r\n"
                                 "\r\n"
                                 "--outer\r\n"
                                 "Content-Type: text/plain\r\n"
                                 "\r\n"
                                 "See below.\r\n"
                                 "--outer\r\n"
                                 "Content-Type: message/rfc822\r\n"
                                 "Content-Disposition: attachment\r\n"
                                 "\r\n") +
                             kInner +
                             "--outer\r\n"
                             "Content-Type: image/png\r\n"
                             "Content-ID: <logo@example.org>\r\n"
                             "Content-Disposition: inline\r\n"
                             "Content-Transfer-Encoding: base64\r\n"
                             "\r\n"
                             "iVBORw==\r\n"
                             "--outer--\r\n";
const std::string kPdf = "%PDF-";    // JVBERi0=
const std::string kPng = "\x89PNG";  // iVBORw==

// Collects the bytes given to it; refuses them after `limit` calls.
class RecordingSink : public PartSink {
 public:
  bool Take(const void* p, size_t n) override {
    // The count before this call is compared, so a limit of 0 refuses the first call and -1
    // refuses none. Just the one call that meets the limit is refused; a later one would be taken
    // again, and shows in `calls`.
    if (calls++ == limit) return false;
    bytes.append(static_cast<const char*>(p), n);
    return true;
  }
  std::string bytes;
  int calls = 0;
  int limit = -1;
};

// The reporter and the record of written files last for the whole test, and Extract clears
// neither. A test that extracts more than once sets written_ anew, and empties out/ itself where
// old files could mislead it.
class ExtractChoiceTest : public TempDirTest {
 protected:
  // Extracts `mail`, written as in.eml, into out/.
  int Extract(const std::string& mail, ExtractOptions options) {
    WriteFile("in.eml", mail);
    // With in.eml alone in the directory this is the first call. Later calls find out/ there, and
    // a second mkdir would fail.
    if (ListDir().size() == 1) {
      EXPECT_EQ(0, mkdir("out", 0700));
    }
    // The options come by value, so the caller's copy keeps its own dir; a sink is a pointer and
    // stays shared.
    options.dir = "out";
    return extract("in.eml", options, reporter_, written_, disk_);
  }

  PosixDisk disk_;
  RecordingReporter reporter_;
  WrittenFiles written_;
};

TEST(PartSelectionTest, TakesPlacesAsTheListingShowsThem) {
  struct Case {
    const char* list;
    bool ok;
  } cases[] = {
      {"2", true},     {"2.1", true},    {"2,3.1", true}, {"3:2.1", true},
      {"10.20", true}, {"", false},      {"x", false},    {"0", false},
      {"02", false},   {"1..2", false},  {"2.", false},   {"2,", false},
      {":2", false},   {"1.2:3", false}, {"3:", false},   {"-1", false},
  };
  for (const Case& c : cases) {
    // A new selection for each case: all() is true while nothing has been added, so it shows
    // whether a refused list left something behind. "2," starts with a good element and must still
    // add nothing.
    PartSelection s;
    EXPECT_EQ(c.ok, s.AddPlaces(c.list)) << c.list;
    // A list with a bad element adds none of it.
    EXPECT_EQ(!c.ok, s.all()) << c.list;
  }
}

TEST(PartSelectionTest, EachOptionMatchesOneOfItsValues) {
  PartSelection places;
  // Part 2 of whichever message, or part 4 of message 3.
  ASSERT_TRUE(places.AddPlaces("2,3:4"));
  PartSelection kinds;
  kinds.AddType("image/*");
  kinds.AddType("application/pdf");
  // A copy, so that the place added next does not narrow `kinds`, which the cases use for part 7.
  PartSelection both = kinds;
  ASSERT_TRUE(both.AddPlaces("2"));
  PartSelection names;
  names.AddName("*.PDF");
  struct Case {
    const PartSelection* s;
    int message;
    const char* place;
    const char* type;
    const char* name;
    bool chosen;
  } cases[] = {
      {&places, 1, "2", "text/plain", "", true},
      {&places, 5, "2.1.3", "text/plain", "", true},  // inside part 2
      {&places, 1, "20", "text/plain", "", false},    // not inside part 2
      {&places, 1, "1.2", "text/plain", "", false},
      {&places, 3, "4", "text/plain", "", true},
      {&places, 2, "4", "text/plain", "", false},  // part 4 of message 3 only
      {&kinds, 1, "7", "image/png", "", true},
      {&kinds, 1, "7", "application/pdf", "", true},
      {&kinds, 1, "7", "application/zip", "", false},
      {&both, 1, "2.1", "image/png", "", true},
      {&both, 1, "3", "image/png", "", false},  // every option must match
      {&both, 1, "2", "text/plain", "", false},
      {&names, 1, "1", "x/y", "report.pdf", true},  // case ignored
      {&names, 1, "1", "x/y", "report.pdf.exe", false},
      {&names, 1, "1", "x/y", "", false},  // a text body has no name
  };
  // Values of one option are alternatives, while different options must agree. For `both`, an
  // image at 2.1 passes on place and type, an image at 3 fails on the place, and a text at 2 fails
  // on the type.
  for (const Case& c : cases)
    EXPECT_EQ(c.chosen, c.s->Chooses(c.message, c.place, c.type, c.name))
        << c.message << ":" << c.place << " " << c.type << " " << c.name;
}

TEST_F(ExtractChoiceTest, ListsEveryFieldOfEachPart) {
  ExtractOptions options;
  options.list = true;
  // This is what gives the forwarded message a row of its own; its parts are listed below it.
  options.messages = true;
  ASSERT_EQ(0, Extract(kForward, options));
  using Row = std::tuple<std::string, std::string, std::string, long long,
                         std::string, std::string, std::string>;
  std::vector<Row> rows;
  for (const PartListing& p : written_.listings) {
    EXPECT_EQ(1, p.message);
    EXPECT_EQ("", p.file);
    rows.emplace_back(p.path, p.type, p.encoding, p.size, p.disposition,
                      p.content_id, p.name);
  }
  // The string's size leaves out the closing null that sizeof kInner would count.
  const long long inner_size = std::string(kInner).size();
  // Sizes are those of the decoded bytes: the 8 characters JVBERi0= make 5. The line break before
  // a boundary is not part of a text, so "See below." counts 10. The "/" of the Subject becomes
  // "_" in the name. The picture is part-2 because plan.pdf is counted before it, and neither the
  // texts nor the message are.
  EXPECT_EQ((std::vector<Row>{
                {"1", "text/plain", "7bit", 10, "", "", ""},
                {"2", "message/rfc822", "7bit", inner_size, "attachment", "",
                 "Plans _ 2027.eml"},
                {"2.1", "text/plain", "7bit", 10, "", "", ""},
                {"2.2", "application/pdf", "base64", 5, "", "", "plan.pdf"},
                {"3", "image/png", "base64", 4, "inline", "logo@example.org",
                 "part-2.png"},
            }),
            rows);
  // Extract made the directory, but a listing must put nothing into it.
  EXPECT_EQ((std::vector<std::string>{}), ListDir("out"));
}

TEST_F(ExtractChoiceTest, AForwardedMessageIsWrittenAsItStands) {
  ExtractOptions options;
  options.messages = true;
  ASSERT_EQ(0, Extract(kForward, options));
  // The order is that of the mail, with the message ahead of the file inside it.
  EXPECT_EQ((std::vector<std::string>{"out/Plans _ 2027.eml", "out/plan.pdf",
                                      "out/part-2.png"}),
            written_.paths);
  // The bytes must agree to the last: CR LF is kept, and so is the line break after the inner
  // closing boundary, though the outer boundary follows at once.
  EXPECT_EQ(kInner, ReadFile("out/Plans _ 2027.eml"));

  // In an mbox its "From " lines were quoted, and are no longer; without a
  // Subject or a name it is message-N.eml, N counting the forwarded
  // messages of the mail; the next message's own From line is not part of
  // it.
  const std::string inner =
      "From: c@example.org\n\n"
      "From the start\n"
      ">From the quote\n";
  // One ">" is taken off a quoted line and no more, so ">>From the quote" has to come out as
  // ">From the quote".
  const std::string mbox =
      "From a@example.org Tue Dec 22 08:00:00 2026\n" + kMixedHead +
      "--b\nContent-Type: message/rfc822\n\n"
      "From: c@example.org\n\n"
      ">From the start\n"
      ">>From the quote\n"
      "--b--\n"
      "From a@example.org Tue Dec 22 08:00:01 2026\n" +
      kMixedHead +
      "--b\nContent-Type: message/rfc822\n\nFrom: d@example.org\n\nlast\n";
  // Without this the paths of the first extraction would stand before the new ones. The old files
  // stay in out/, so the checks below look at paths and contents and not at the directory.
  written_ = WrittenFiles();
  ASSERT_EQ(0, Extract(mbox, options));
  EXPECT_EQ(
      (std::vector<std::string>{"out/message-1.eml", "out/message-2.eml"}),
      written_.paths);
  EXPECT_EQ(inner, ReadFile("out/message-1.eml"));
  // The number runs on through the mbox: this is the first forwarded message of its own mail, but
  // the second of the file. Its boundary is never closed, so the end of the file ends it, and its
  // last line break is kept.
  EXPECT_EQ("From: d@example.org\n\nlast\n", ReadFile("out/message-2.eml"));
}

// Regression: a forwarded message whose multipart took the outer boundary
// (as mailers with counted boundaries do) was cut to its header.
TEST_F(ExtractChoiceTest, AForwardedMessageEndsAfterItsOwnParts) {
  // The boundary X is also that of the mail built in the loop, so a line "--X" alone does not tell
  // which of the two multiparts it divides.
  const std::string same =
      "From: b@example.org\nMIME-Version: 1.0\n"
      "Content-Type: multipart/mixed; boundary=X\n\n"
      "--X\nContent-Type: text/plain\n\ninside\n"
      "--X\nContent-Type: application/pdf; name=a.pdf\n"
      "Content-Transfer-Encoding: base64\n\nJVBERi0=\n"
      "--X--\n";
  // Its last part is a forwarded message of its own, whose boundary is
  // the outer one too.
  const std::string nested =
      "From: c@example.org\nMIME-Version: 1.0\n"
      "Content-Type: multipart/mixed; boundary=X\n\n"
      "--X\nContent-Type: message/rfc822\n\n" +
      same + "--X--\n";
  const struct {
    const char* what;
    std::string inner;
  } cases[] = {{"the outer boundary", same}, {"nested", nested}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases write the same names, so a file left from the first could pass for one that the
    // second failed to write. The directory itself stays, as Extract expects.
    for (const std::string& f : ListDir("out")) unlink(("out/" + f).c_str());
    written_ = WrittenFiles();
    // The part after.txt follows the closing line of the inner message. It must be taken for a
    // part of this mail and not for more of the message.
    const std::string mail =
        "From: a@example.org\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=X\n\n"
        "--X\nContent-Type: message/rfc822\n"
        "Content-Disposition: attachment; filename=fwd\n\n" +
        c.inner +
        "--X\nContent-Type: text/plain; name=after.txt\n\nafter\n--X--\n";
    ExtractOptions options;
    options.messages = true;
    ASSERT_EQ(0, Extract(mail, options));
    // Its own name, as a message's file.
    EXPECT_EQ(c.inner, ReadFile("out/fwd.eml"));
    EXPECT_EQ(kPdf, ReadFile("out/a.pdf"));
    EXPECT_EQ("after", ReadFile("out/after.txt"));
  }
}

TEST_F(ExtractChoiceTest, TheMessagesOwnTextIsWrittenWhenAsked) {
  const std::string mail =
      kMixedHead +
      "--b\nContent-Type: multipart/alternative; boundary=a\n\n"
      "--a\nContent-Type: text/plain; charset=utf-8\n"
      "Content-Transfer-Encoding: quoted-printable\n\ncaf=C3=A9 =\nau lait\n"
      "--a\nContent-Type: text/html\n\n<p>cafe</p>\n"
      "--a--\n"
      "--b\nContent-Type: application/pdf\nContent-Transfer-Encoding: base64\n"
      "\nJVBERi0=\n--b--\n";
  ExtractOptions options;
  // The texts now become files and take numbers too, which makes the PDF part-3. Both forms of the
  // alternative are written, not just one.
  options.text = true;
  ASSERT_EQ(0, Extract(mail, options));
  EXPECT_EQ((std::vector<std::string>{"out/part-1.txt", "out/part-2.html",
                                      "out/part-3.pdf"}),
            written_.paths);
  // The quoted-printable =C3=A9 is the two bytes of "é", and the "=" at the end of the line joins
  // it to the next, leaving the space before it.
  EXPECT_EQ("café au lait", ReadFile("out/part-1.txt"));
  EXPECT_EQ("<p>cafe</p>", ReadFile("out/part-2.html"));
  EXPECT_EQ(kPdf, ReadFile("out/part-3.pdf"));
}

TEST_F(ExtractChoiceTest, TheChoiceTakesPartsWithTheNamesTheyAlwaysGet) {
  struct Case {
    std::vector<std::string> places, types, names;
    bool messages;
    std::vector<std::string> written;
  } cases[] = {
      // A nameless part keeps the number that a full extraction gives it.
      {{"3"}, {}, {}, false, {"out/part-2.png"}},
      {{"2"}, {}, {}, false, {"out/plan.pdf"}},
      {{"2"}, {}, {}, true, {"out/Plans _ 2027.eml", "out/plan.pdf"}},
      {{"2.2,3"}, {}, {}, false, {"out/plan.pdf", "out/part-2.png"}},
      {{"1:3"}, {}, {}, false, {"out/part-2.png"}},
      {{"2:3"}, {}, {}, false, {}},
      {{}, {"IMAGE/*"}, {}, false, {"out/part-2.png"}},
      {{}, {"message/*"}, {}, true, {"out/Plans _ 2027.eml"}},
      {{}, {}, {"*.PDF"}, false, {"out/plan.pdf"}},
      {{"2", "3"}, {"image/*"}, {}, false, {"out/part-2.png"}},
      {{}, {"text/*"}, {}, false, {}},  // the text is no file without --text
  };
  // Each row runs twice, once writing and once listing, and both must come to the same files. An
  // empty choice is no failure: 2:3 asks for a message that the mail does not have, and extract
  // still returns 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.places) +
                 testing::PrintToString(c.types) +
                 testing::PrintToString(c.names));
    for (const std::string& f : ListDir("out")) unlink(("out/" + f).c_str());
    written_ = WrittenFiles();
    ExtractOptions options;
    options.messages = c.messages;
    for (const std::string& p : c.places)
      ASSERT_TRUE(options.choose.AddPlaces(p));
    for (const std::string& t : c.types) options.choose.AddType(t);
    for (const std::string& n : c.names) options.choose.AddName(n);
    EXPECT_EQ(0, Extract(kForward, options));
    EXPECT_EQ(c.written, written_.paths);
    // The directory is counted as well, which would show a file that was written but not told of.
    EXPECT_EQ(c.written.size(), ListDir("out").size());
    // The listing takes the same parts.
    for (const std::string& f : ListDir("out")) unlink(("out/" + f).c_str());
    // The options and their choice stay as they were; just the record and the files are cleared
    // before the listing.
    written_ = WrittenFiles();
    options.list = true;
    EXPECT_EQ(0, Extract(kForward, options));
    std::vector<std::string> listed;
    for (const std::string& name : written_.listed)
      if (!name.empty()) listed.push_back("out/" + name);
    EXPECT_EQ(c.written, listed);
  }
}

TEST_F(ExtractChoiceTest, ASinkTakesTheChosenBytesAndNoFileIsWritten) {
  RecordingSink sink;
  ExtractOptions options;
  options.sink = &sink;
  // A choice, even one that takes any type, lets more than one attachment go to the sink, joined
  // in the order of the mail. The texts and the forwarded message are not among them, as neither
  // was asked for by its option.
  options.choose.AddType("*");
  ASSERT_EQ(0, Extract(kForward, options));
  EXPECT_EQ(kPdf + kPng, sink.bytes);
  EXPECT_EQ((std::vector<std::string>{}), ListDir("out"));
  ASSERT_EQ(2u, written_.wrote.size());
  EXPECT_EQ("plan.pdf", written_.wrote[0].name);
  // The name is still told, but there is no file to give.
  EXPECT_EQ("", written_.wrote[0].file);
  EXPECT_EQ(4, written_.wrote[1].size);
  EXPECT_EQ((std::vector<std::string>{}), reporter_.Lines());

  // Without a choice, the one attachment a mail holds.
  RecordingSink one;
  // New options drop the choice as well as the pointer to the first sink.
  options = ExtractOptions();
  options.sink = &one;
  ASSERT_EQ(
      0, Extract(MailOf({Attachment("application/pdf", "a.pdf", "JVBERi0=")}),
                 options));
  EXPECT_EQ(kPdf, one.bytes);
}

TEST_F(ExtractChoiceTest, ASinkWithoutAChoiceNeedsOneAttachment) {
  struct Case {
    std::string mail;
    std::string report;
  } cases[] = {
      {kForward,
       "failure in.eml|The mail holds 2 attachments; standard output takes "
       "one: choose it with --part, --type or --name."},
      {MailOf({}), "failure in.eml|The mail holds no attachment."},
  };
  for (const Case& c : cases) {
    // The reporter is shared by the cases, so the first report would otherwise stand before the
    // second.
    reporter_.Clear();
    RecordingSink sink;
    ExtractOptions options;
    options.sink = &sink;
    // The two attachments are plan.pdf and the picture, inline though it is. The forwarded message
    // does not count here, since options.messages is off.
    EXPECT_EQ(kExtractNotOneFile, Extract(c.mail, options));
    EXPECT_EQ((std::vector<std::string>{c.report}), reporter_.Lines());
    EXPECT_EQ("", sink.bytes);
    // The attachments must be counted before anything is given; an empty string alone would not
    // show a call that passed no bytes.
    EXPECT_EQ(0, sink.calls);
  }
}

TEST_F(ExtractChoiceTest, ASinkThatRefusesEndsTheExtraction) {
  RecordingSink sink;
  // The very first call is refused. The picture would still follow the PDF, and this sink would
  // take it, so going on would show as a second call.
  sink.limit = 0;
  ExtractOptions options;
  options.sink = &sink;
  options.choose.AddType("*");
  EXPECT_EQ(1, Extract(kForward, options));
  EXPECT_EQ(1, sink.calls);  // nothing more is given after the refusal
  EXPECT_EQ((std::vector<std::string>{}), reporter_.Lines());  // the sink told
  // A part that the sink refused is not told as written.
  EXPECT_TRUE(written_.wrote.empty());
}

}  // namespace
