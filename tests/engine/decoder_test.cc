// The section decoder, the decoding direction of convert: how header lines
// name a section's output, how data lines are read and decoded, how a pass
// ends, which reports come in which order, and which files are left.
#include <unistd.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/base64_model.h"
#include "tests/support/conversion_test.h"

namespace {

using Reports = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

// A string of its own because a hex escape takes in every hex digit that follows it in the same
// literal: with "dvcmxk" written straight behind it, the d would become part of the escape.
// Joining happens after the escapes are read, so it keeps this one byte.
const char kCtrlZ[] = "\x1a";

// Each line followed by `eol`.
std::string Text(const std::vector<std::string>& lines,
                 const std::string& eol = "\r\n") {
  // The last line gets its line end too, and an empty string in the list gives a blank line. An
  // input whose last line has no line end can't come from here, so those cases append their raw
  // text to Header() instead.
  std::string s;
  for (const std::string& l : lines) s += l + eol;
  return s;
}

// Ends with the blank line that closes the header, so whatever is appended next is the first data
// line. The name goes in exactly as given, without quoting, which lets a case pass quotes, a tab,
// a directory or nothing at all as the value.
std::string Header(const std::string& name) {
  return "Content-Type: application/octet-stream; name=" + name +
         "\r\nContent-transfer-encoding: base64\r\n\r\n";
}

// A section named `name` whose data are `lines`, each ended by CR LF.
std::string Named(const std::string& name,
                  const std::vector<std::string>& lines) {
  // The lines may hold more than data: "" puts in an empty line that ends the section, and
  // "--XYZ--" a boundary.
  return Header(name) + Text(lines);
}

// The symbols of `bytes` without padding.
std::string ToBase64(const std::string& bytes) {
  std::string s = ModelBase64(bytes);
  // With no '=' in it, find() gives npos and substr() keeps the whole string, so input of a
  // multiple of 3 bytes needs no special case. "ABCD" encodes as "QUJDRA==" and comes back as
  // "QUJDRA", whose last 4 bits belong to no byte.
  return s.substr(0, s.find('='));
}

// `n` bytes that include CR, LF, Ctrl-Z and bytes above 0x7F.
std::string Bytes(size_t n) {
  std::string b;
  // Each byte depends on its index alone, so Bytes(59) is the start of Bytes(60); Symbols() relies
  // on this. As 73 is odd, 256 bytes in a row hold every value once. Ctrl-Z comes at index 109, CR
  // at 200 and LF at 221, so a case that needs all three takes at least 222 bytes.
  for (size_t i = 0; i < n; ++i) b += static_cast<char>((i * 73 + 5) & 0xff);
  return b;
}

// The first `n` symbols of the encoding of Bytes(...), which carry
// Bytes(n * 6 / 8).
std::string Symbols(size_t n) {
  // Rounds up to whole groups of 4 symbols, so there are enough symbols to cut and the cut alone
  // decides where they end. For n = 79 that is 82 / 4 * 3 = 60 bytes, or 80 symbols, of which 79
  // stay: 474 bits, which are 59 bytes and 2 bits left over.
  return ToBase64(Bytes((n + 3) / 4 * 3)).substr(0, n);
}

// Adds nothing to ConversionTest; it gives the plain tests here their suite name and the two
// parameterized fixtures a common base.
class DecoderTest : public ConversionTest {};

// One decoding of one input file. `files` are the files other than the input
// that the directory holds afterwards; `input_after` is the input's content
// afterwards (none: unchanged).
struct DecodeCase {
  // CaseName makes it part of the test's name, so it must be unique within its suite and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* label;
  std::string input;
  // Leaves out the input itself, which the test adds under `name`. A scratch file that should
  // remain has to be listed here.
  Files files;
  // Compared as a whole and in order, so an extra beep or a missing one fails the case. Messages
  // don't imply failure: kEndOfFile and kEndOfSection both occur with result 0.
  Reports messages;
  int result;
  // The output name handed back by Decode. With several sections it is the first one's, such as
  // ONE.TXT in TwoFiles; for a section that takes the input's place it is the input's own name.
  const char* file_out;  // nullptr: not looked at
  // Set where the decoded bytes replace the input. This field and the next have defaults, so a
  // case that needs neither ends at file_out.
  std::optional<std::string> input_after = std::nullopt;
  // Part of what a case tests and not just a label: decoding compares names in headers with it,
  // and an empty name value falls back to it.
  std::string name = "IN.TXT";
};

// GoogleTest finds this by argument-dependent lookup and prints the label; without it a failure
// would dump the raw bytes of the struct.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.label; }

class DecoderCaseTest : public DecoderTest,
                        public ::testing::WithParamInterface<DecodeCase> {};

// Each case on the real disk, then on a MemoryDisk: the rules of decoding
// hold on any file system.
TEST_P(DecoderCaseTest, FilesMessagesResult) {
  const DecodeCase& c = GetParam();
  // The real disk has to come first, since nothing in the loop switches back from the MemoryDisk.
  for (bool memory : {false, true}) {
    SCOPED_TRACE(memory ? "on a MemoryDisk" : "on the real disk");
    if (memory) UseMemoryDisk();
    // The recorder outlives a round, so without this the messages of the first round would be
    // counted again in the second.
    recording_.Clear();
    // Written in each round, because the first may have replaced the input by its decoded bytes
    // and the second works on another disk.
    WriteFile(c.name, c.input);
    std::string out;
    // EXPECT and not ASSERT: after a wrong result the messages and the files are still compared,
    // and they usually tell more.
    EXPECT_EQ(c.result, Decode(c.name, &out));
    EXPECT_EQ(c.messages, Messages());
    if (c.file_out) {
      EXPECT_EQ(c.file_out, out);
    }
    Files expected = c.files;
    // The input must be there after every case, either with its old content or with the bytes that
    // took its place.
    expected[c.name] = c.input_after ? *c.input_after : c.input;
    Files got;
    // Compares the whole directory, names and contents, so a leftover temporary or scratch file
    // fails a case just as a missing output does.
    for (const std::string& n : ListDir()) got[n] = ReadFile(n);
    EXPECT_EQ(expected, got);
  }
}

// Given to the suites below as the name generator; without it GoogleTest would number the cases.
std::string CaseName(const ::testing::TestParamInfo<DecodeCase>& info) {
  return info.param.label;
}

// The encoding of kLetters: 26 bytes are 8 groups of 3 and 2 bytes more, hence 36 symbols of which
// the last is a single '='.
const char kAlphabetB64[] = "YWJjZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXo=";
const char kLetters[] = "abcdefghijklmnopqrstuvwxyz";

// A mail whose only Base64 part is its last. The preamble and the 7bit text part come first and
// must leave no file and no message. `name` goes in raw, so the caller can pass it with quotes.
std::string Mail(const std::string& name) {
  return Text({"From: someone",
               "Subject: the report",
               "MIME-Version: 1.0",
               "Content-Type: multipart/mixed; boundary=XYZ",
               "",
               "This is a multi-part message in MIME format.",
               "",
               "--XYZ",
               "Content-Type: text/plain; charset=us-ascii",
               "Content-Transfer-Encoding: 7bit",
               "",
               "Here is the report, as promised.",
               "",
               "--XYZ",
               "Content-Type: application/octet-stream; name=" + name,
               "Content-Transfer-Encoding: base64",
               "",
               kAlphabetB64,
               "",
               "--XYZ--"});
}

// Its 20 symbols carry exactly 15 bytes, so no '=' ends the data. What follows decides: after an
// empty line a new section starts, but a header line coming right behind is still read as data.
const std::vector<std::string> kOne = {
    "Content-Type: text/plain; charset=US-ASCII; name=ONE.TXT",
    "Content-transfer-encoding: base64", "", "Zmlyc3QgZmlsZSBkYXRh"};
// Joined to kOne without an empty line, its first line is decoded up to the '-': "Cont" gives 0A
// 89 ED and "ent" gives 7A 7B with 2 bits over. These are the five extra bytes in
// TwoFilesWithoutEmptyLineBetween. TWO.TXT is lost with that line, and the case ends with
// kCantOpen.
const std::vector<std::string> kTwo = {
    "Content-Type: text/plain; charset=US-ASCII; name=TWO.TXT",
    "Content-transfer-encoding: base64", "", "c2Vjb25kISE="};

// `a` is taken by value and extended, so shared lists such as kOne stay as they are and calls can
// be nested.
std::vector<std::string> Join(std::vector<std::string> a,
                              const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Whole files as they occur in practice. In SectionWithoutName the list of files is empty because
// the payload takes the place of DATA.TXT itself. SectionNotBase64 shows the opposite: the
// declared encoding is refused, the input stays and no output name is checked.
INSTANTIATE_TEST_SUITE_P(
    DecoderExamples, DecoderCaseTest,
    ::testing::Values(
        DecodeCase{"EncoderOutput",
                   Text({"Content-Type: text/plain; charset=US-ASCII; "
                         "name=HELLO.TXT",
                         "Content-transfer-encoding: base64", "",
                         "SGVsbG8sIFdvcmxkIQ=="}),
                   {{"HELLO.TXT", "Hello, World!"}},
                   {},
                   0,
                   "HELLO.TXT",
                   std::nullopt,
                   "HELLO.B64"},
        DecodeCase{"MailWithAttachment",
                   Mail("report.txt"),
                   {{"report.txt", kLetters}},
                   {},
                   0,
                   "report.txt",
                   std::nullopt,
                   "MAIL.TXT"},
        DecodeCase{"MailWithQuotedName",
                   Mail("\"report.txt\""),
                   {{"report.txt", kLetters}},
                   {},
                   0,
                   "report.txt",
                   std::nullopt,
                   "MAIL.TXT"},
        DecodeCase{"TwoFiles",
                   Text(Join(Join(kOne, {""}), kTwo)),
                   {{"ONE.TXT", "first file data"}, {"TWO.TXT", "second!!"}},
                   {},
                   0,
                   "ONE.TXT",
                   std::nullopt,
                   "BOTH.B64"},
        DecodeCase{"TwoFilesWithoutEmptyLineBetween",
                   Text(Join(kOne, kTwo)),
                   {{"ONE.TXT", "first file data\n\x89\xedz{"}},
                   {kCantOpen},
                   1,
                   "ONE.TXT",
                   std::nullopt,
                   "BOTH.B64"},
        DecodeCase{"SectionWithoutName",
                   Text({"Content-transfer-encoding: base64", "",
                         "cGF5bG9hZCBieXRlcw=="}),
                   {},
                   {},
                   0,
                   "DATA.TXT",
                   "payload bytes",
                   "DATA.TXT"},
        DecodeCase{"SectionNotBase64",
                   Text({"Content-Type: text/plain",
                         "Content-Transfer-Encoding: quoted-printable", "",
                         "Thanks", "--XYZ--"}),
                   {},
                   {kBeep, kNotBase64, kNoName},
                   1,
                   nullptr,
                   std::nullopt,
                   "NOTE.TXT"}),
    CaseName);

// The common result of inputs that differ only in line ends, in stray CRs or in how the section
// ends, which shows that those differences don't reach the output.
const Files kHello = {{"OUT.BIN", "Hello, World!"}};

// How lines are read. A CR is dropped wherever it stands, even in a name, and Ctrl-Z ends the
// input at any place. The message depends on the bits left over: "SGVsbG8s" is 48 bits, exactly
// "Hello,", and ends silently, while "SGVsbG8sIF" is 60 bits, 7 bytes and 4 bits, and reports
// kEndOfFile. The same leftover before an empty line gives a beep and kEndOfSection instead.
// Neither changes the result from 0.
INSTANTIATE_TEST_SUITE_P(
    DecoderReading, DecoderCaseTest,
    ::testing::Values(
        DecodeCase{"CrLf",
                   Named("OUT.BIN", {"SGVsbG8s", "IFdvcmxkIQ=="}),
                   kHello,
                   {},
                   0,
                   "OUT.BIN"},
        DecodeCase{"LfOnly",
                   Text({"Content-Type: application/octet-stream; name=OUT.BIN",
                         "Content-transfer-encoding: base64", "", "SGVsbG8s",
                         "IFdvcmxkIQ=="},
                        "\n"),
                   kHello,
                   {},
                   0,
                   "OUT.BIN"},
        DecodeCase{"MixedLineEnds",
                   "Content-Type: application/octet-stream; name=OUT.BIN\n"
                   "Content-transfer-encoding: base64\r\n\n"
                   "SGVsbG8s\r\r\nIFdvcmxkIQ==\n",
                   kHello,
                   {},
                   0,
                   "OUT.BIN"},
        DecodeCase{"CrInsideLinesDropped",
                   "Content-Type: application/octet-stream; name=OUT\r.BIN\r\n"
                   "Content-transfer-encoding: base64\r\n\r\n"
                   "SGVs\rbG8s\r\nIFdvcmxk\rIQ==\r\n",
                   kHello,
                   {},
                   0,
                   "OUT.BIN"},
        DecodeCase{"CtrlZAtLineStartEndsInput",
                   Named("OUT.BIN", {"SGVsbG8s", kCtrlZ + std::string("SUZk")}),
                   {{"OUT.BIN", "Hello,"}},
                   {},
                   0,
                   "OUT.BIN"},
        DecodeCase{"CtrlZInsideLineEndsInputWithBitsPending",
                   Header("OUT.BIN") + "SGVsbG8sIF" + kCtrlZ + "dvcmxk\r\n",
                   {{"OUT.BIN", "Hello, "}},
                   {kEndOfFile},
                   0,
                   "OUT.BIN"},
        DecodeCase{"LastLineWithoutLineEnd",
                   Header("OUT.BIN") + "SGVsbG8sIFdvcmxkIQ==",
                   kHello,
                   {},
                   0,
                   "OUT.BIN"},
        DecodeCase{"LastDataLineWithoutLineEndDecodedOnce",
                   Header("OUT.BIN") + "QUJD\r\nREVG",
                   {{"OUT.BIN", "ABCDEF"}},
                   {},
                   0,
                   "OUT.BIN"},
        DecodeCase{"LastLineWithoutLineEndBitsPending",
                   Header("OUT.BIN") + "QUJDRA",
                   {{"OUT.BIN", "ABCD"}},
                   {kEndOfFile},
                   0,
                   "OUT.BIN"},
        DecodeCase{"BareLastLineWithoutLineEndInPlace",
                   "QUJD",
                   {},
                   {},
                   0,
                   "IN.TXT",
                   "ABC"},
        DecodeCase{"Line79SymbolsAtEndOfInput",
                   Named("OUT.BIN", {Symbols(79)}),
                   {{"OUT.BIN", Bytes(59)}},
                   {kEndOfFile},
                   0,
                   "OUT.BIN"},
        DecodeCase{"Line79SymbolsBeforeEmptyLine",
                   Named("OUT.BIN", {Symbols(79), ""}),
                   {{"OUT.BIN", Bytes(59)}},
                   {kBeep, kEndOfSection},
                   0,
                   "OUT.BIN"},
        // Regression: announced as "Decoded file is IN.TXT." (result 0).
        DecodeCase{"EmptyInput", "", {}, {kBeep, kNoData}, 1, "IN.TXT"}),
    CaseName);

// What stops the data. An '=' ends the pass and drops the rest of its line, so a data line after
// it starts a pass without a name and gives kCantOpen. With bits pending, a next line that is
// empty or starts with a blank, '*' or a high byte gives a beep and kEndOfSection, but a boundary
// gives nothing. A bad character inside a line ends the pass silently. A blank in the first data
// line turns that line into a header, so "QUJD REVG" is skipped and only "R0hJ" is decoded.
INSTANTIATE_TEST_SUITE_P(
    DecoderSectionEnds, DecoderCaseTest,
    ::testing::Values(DecodeCase{"OneEqualsEndsPassRestIgnored",
                                 Named("OUT.BIN", {"SGVsbG8=IFdvcmxk"}),
                                 {{"OUT.BIN", "Hello"}},
                                 {},
                                 0,
                                 "OUT.BIN"},
                      DecodeCase{"TwoEqualsEndPassNextLineStartsNewPass",
                                 Named("OUT.BIN", {"SGVsbA==IFdv", "QUJD"}),
                                 {{"OUT.BIN", "Hell"}},
                                 {kCantOpen},
                                 1,
                                 "OUT.BIN"},
                      DecodeCase{"BitsPendingBeforeEmptyLine",
                                 Named("OUT.BIN", {"SGVsbG8sIFdvcmxkIQ", ""}),
                                 kHello,
                                 {kBeep, kEndOfSection},
                                 0,
                                 "OUT.BIN"},
                      DecodeCase{"BitsPendingAtEndOfInput",
                                 Named("OUT.BIN", {"SGVsbG8sIFdvcmxkIQ"}),
                                 kHello,
                                 {kEndOfFile},
                                 0,
                                 "OUT.BIN"},
                      DecodeCase{
                          "BitsPendingBeforeBoundary",
                          Named("OUT.BIN", {"SGVsbG8sIFdvcmxkIQ", "--XYZ--"}),
                          kHello,
                          {},
                          0,
                          "OUT.BIN"},
                      DecodeCase{"BoundaryAfterData",
                                 Named("OUT.BIN", {"QUJD", "--XYZ", "--XYZ--"}),
                                 {{"OUT.BIN", "ABC"}},
                                 {},
                                 0,
                                 "OUT.BIN"},
                      DecodeCase{"LineStartingWithBlankEndsSection",
                                 Named("OUT.BIN", {"QUJDRA", " REVG"}),
                                 {{"OUT.BIN", "ABCD"}},
                                 {kBeep, kEndOfSection},
                                 0,
                                 "OUT.BIN"},
                      DecodeCase{"LineStartingWithAsteriskEndsSection",
                                 Named("OUT.BIN", {"QUJDRA", "*REVG"}),
                                 {{"OUT.BIN", "ABCD"}},
                                 {kBeep, kEndOfSection},
                                 0,
                                 "OUT.BIN"},
                      DecodeCase{"LineStartingWithPlusContinues",
                                 Named("OUT.BIN", {"QUJD", "+/+/"}),
                                 {{"OUT.BIN", "ABC\xfb\xff\xbf"}},
                                 {},
                                 0,
                                 "OUT.BIN"},
                      DecodeCase{"HighByteAtLineStartEndsSection",
                                 Named("OUT.BIN", {"QUJDRA", "\xc3REVG"}),
                                 {{"OUT.BIN", "ABCD"}},
                                 {kBeep, kEndOfSection},
                                 0,
                                 "OUT.BIN"},
                      DecodeCase{"HighByteInsideLineEndsPassSilently",
                                 Named("OUT.BIN", {"QUJD", "RA\xc3REVG"}),
                                 {{"OUT.BIN", "ABCD"}},
                                 {},
                                 0,
                                 "OUT.BIN"},
                      DecodeCase{"BlankInFirstDataLineMakesItHeader",
                                 Named("OUT.BIN", {"QUJD REVG", "R0hJ"}),
                                 {{"OUT.BIN", "GHI"}},
                                 {},
                                 0,
                                 "OUT.BIN"},
                      DecodeCase{"BlankInLaterDataLineEndsPass",
                                 Named("OUT.BIN", {"QUJD", "REVG R0hJ"}),
                                 {{"OUT.BIN", "ABCDEF"}},
                                 {},
                                 0,
                                 "OUT.BIN"}),
    CaseName);

// The text before "; name=" is 49 + 40 = 89 characters long, so the name lies wholly beyond the
// first 79 characters of the line. It carries its own line end, as it is put in front of Text()
// and not into its list.
const std::string kLongHeader =
    "Content-Type: application/octet-stream; x-filler=" + std::string(40, 'x') +
    "; name=X.BIN\r\n";

INSTANTIATE_TEST_SUITE_P(
    DecoderNames, DecoderCaseTest,
    ::testing::Values(
        DecodeCase{"BlankEndsName",
                   Named("my file.zip", {"QUJD"}),
                   {{"my", "ABC"}},
                   {},
                   0,
                   "my"},
        DecodeCase{"UnderscoreEndsName",
                   Named("my_file.zip", {"QUJD"}),
                   {{"my", "ABC"}},
                   {},
                   0,
                   "my"},
        DecodeCase{"DirectoryDropped",
                   Named("docs/report.txt", {"QUJD"}),
                   {{"report.txt", "ABC"}},
                   {},
                   0,
                   "report.txt"},
        DecodeCase{"QuotesDropped",
                   Named("\"report.txt\"", {"QUJD"}),
                   {{"report.txt", "ABC"}},
                   {},
                   0,
                   "report.txt"},
        DecodeCase{"SemicolonAfterName",
                   Named("report.txt;", {"QUJD"}),
                   {{"report.txt", "ABC"}},
                   {},
                   0,
                   "report.txt"},
        DecodeCase{"TabBeforeName",
                   Named("\treport.txt", {"QUJD"}),
                   {{"report.txt", "ABC"}},
                   {},
                   0,
                   "report.txt"},
        DecodeCase{"EmptyValueCutsInputPath",
                   Named("", {"QUJD"}),
                   {{"my", "ABC"}},
                   {},
                   0,
                   "my",
                   std::nullopt,
                   "my_data.txt"},
        DecodeCase{"PunctuationOnlyValueCutsInputPath",
                   Named(" ;", {"QUJD"}),
                   {{"my", "ABC"}},
                   {},
                   0,
                   "my",
                   std::nullopt,
                   "my_data.txt"},
        DecodeCase{"EmptyValueKeepsPlainInputPath",
                   Named("", {"QUJD"}),
                   {},
                   {},
                   0,
                   "IN.TXT",
                   "ABC"},
        DecodeCase{"NameEqualToInputDecodesInPlace",
                   Named("IN.TXT", {"QUJD"}),
                   {},
                   {},
                   0,
                   "IN.TXT",
                   "ABC"},
        // Regression: a name equal to the input's but for case replaced the
        // input; on Linux it names another file.
        DecodeCase{"NameEqualToInputIgnoringCaseIsAnotherFile",
                   Named("in.txt", {"QUJD"}),
                   {{"in.txt", "ABC"}},
                   {},
                   0,
                   "in.txt"},
        DecodeCase{
            "NameOnContinuationLineNotSeen",
            Text({"Content-Type: application/octet-stream;", "\tname=X.BIN",
                  "Content-transfer-encoding: base64", "", "QUJD"}),
            {},
            {},
            0,
            "IN.TXT",
            "ABC"},
        DecodeCase{"NameBeyondFirst79CharactersNotSeen",
                   kLongHeader + Text({"", "QUJD"}),
                   {},
                   {},
                   0,
                   "IN.TXT",
                   "ABC"},
        DecodeCase{"FirstPassFirstNameWins",
                   Text({"Content-Type: application/octet-stream; name=A.BIN",
                         "Content-Type: application/octet-stream; name=B.BIN",
                         "", "QUJD"}),
                   {{"A.BIN", "ABC"}},
                   {},
                   0,
                   "A.BIN"},
        DecodeCase{"FirstPassNameEqualToInputPassedOver",
                   Text({"Content-Type: application/octet-stream; name=IN.TXT",
                         "Content-Type: application/octet-stream; name=B.BIN",
                         "", "QUJD"}),
                   {{"B.BIN", "ABC"}},
                   {},
                   0,
                   "B.BIN"},
        DecodeCase{
            "LaterPassLastNameWins",
            Named("ONE.TXT", {"Zmlyc3QgZmlsZSBkYXRh", ""}) +
                Text({"Content-Type: application/octet-stream; name=A.BIN",
                      "Content-Type: application/octet-stream; name=B.BIN", "",
                      "QUJD"}),
            {{"ONE.TXT", "first file data"}, {"B.BIN", "ABC"}},
            {},
            0,
            "ONE.TXT"}),
    CaseName);

// Holds no line end, as it is an element for the lists given to Text().
const std::string kCte = "Content-transfer-encoding: base64";

// A text part with another transfer encoding, then a named Base64 part
// without a transfer-encoding line of its own.
std::string AfterTextPart(const std::vector<std::string>& data) {
  // The 7bit line of the text part still counts for the named part, so its symbols are not decoded
  // and data.bin is not created. `data` decides the report: two data lines bring kNotBase64 and
  // kNoName, while one line followed by an empty line and a boundary brings kNoData.
  return Text(
      Join({"Content-Type: text/plain", "Content-Transfer-Encoding: 7bit", "",
            "Hello there, friend.", "--XYZ",
            "Content-Type: application/octet-stream; name=data.bin", ""},
           data));
}

// How sections share one input. Only one section can take the input's place. When a second one
// wants it too, the first one's bytes stay in the scratch file, the input keeps its text and the
// result is 1: kNoName if neither has a name, kMoreThanOne if both name the input. A second name
// that differs only in case is another file, so there both sections succeed. Bits left over are
// reported but don't prevent the replacement.
INSTANTIATE_TEST_SUITE_P(
    DecoderSections, DecoderCaseTest,
    ::testing::Values(
        DecodeCase{"BareLinesReplaceInput",
                   Text({"SGVsbG8s", "IFdvcmxkIQ=="}),
                   {},
                   {},
                   0,
                   "IN.TXT",
                   "Hello, World!"},
        DecodeCase{"BareLinesBitsPendingReplaceInput",
                   Text({"QUJDRA"}),
                   {},
                   {kEndOfFile},
                   0,
                   "IN.TXT",
                   "ABCD"},
        DecodeCase{"InPlaceThenEmptyLine",
                   Text({kCte, "", "QUJD", ""}),
                   {},
                   {},
                   0,
                   "IN.TXT",
                   "ABC"},
        DecodeCase{"InPlaceThenEmptyLineAndBoundary",
                   Text({kCte, "", "QUJD", "", "--XYZ--"}),
                   {},
                   {},
                   0,
                   "IN.TXT",
                   "ABC"},
        DecodeCase{"InPlaceThenBoundary",
                   Text({kCte, "", "QUJD", "--XYZ--", ""}),
                   {},
                   {},
                   0,
                   "IN.TXT",
                   "ABC"},
        DecodeCase{"NotBase64ThenBase64WithoutOwnEncoding",
                   AfterTextPart({"QUJD", "REVG"}),
                   {},
                   {kBeep, kNotBase64, kNoName},
                   1,
                   nullptr},
        DecodeCase{"NotBase64ThenOneLineSection",
                   AfterTextPart({"QUJD", "", "--XYZ--"}),
                   {},
                   {kBeep, kNoData},
                   1,
                   "data.bin"},
        DecodeCase{"UnnamedAfterNamed",
                   Named("ONE.TXT", {"Zmlyc3QgZmlsZSBkYXRh", "", "QUJD"}),
                   {{"ONE.TXT", "first file data"}},
                   {kCantOpen},
                   1,
                   "ONE.TXT"},
        DecodeCase{"UnnamedAfterScratch",
                   Text({"QUJD", "", "REVG"}),
                   {{kScratch, "ABC"}},
                   {kNoName},
                   1,
                   "IN.TXT"},
        DecodeCase{"TwoNamesEqualToInput",
                   Named("IN.TXT", {"QUJD", ""}) + Named("IN.TXT", {"REVG"}),
                   {{kScratch, "ABC"}},
                   {kMoreThanOne},
                   1,
                   "IN.TXT"},
        DecodeCase{"SecondNameEqualToInputIgnoringCase",
                   Named("IN.TXT", {"QUJD", ""}) + Named("in.txt", {"REVG"}),
                   {{"in.txt", "DEF"}},
                   {},
                   0,
                   "IN.TXT",
                   "ABC"}),
    CaseName);

// When the bytes of a section without a name take the input's place: only
// when every other line of the input is blank, a boundary, a header field
// (with its folded lines) or data that went into an output. Otherwise the
// input stays and the bytes are kept in the scratch file.
const std::vector<std::string> kSavedPart = {
    "Content-Type: application/octet-stream;", "\tx-unix-mode=0644",
    "Content-Disposition: attachment", kCte, ""};
// 47 + 150 = 197 characters, well over the 79 that are looked at together. Its later pieces are
// only dots and look like no header field, so they must count as part of the field that began
// before them.
const std::string kLongField =
    "Content-Type: application/octet-stream; x-note=" + std::string(150, '.');

// LetterWithSignature shows the danger: "Alice" is made of Base64 symbols and decodes to 02 58 9C
// with 6 bits over, so the letter itself has to stay. FieldThenDataThenIndentedWords depends on
// its lengths: 9 + 70 = 79 characters fill the first piece, so "QUJD" is read as a data line of
// its own. The string with the NUL is given its length, 4 + 1 + 8 = 13, or it would end at the
// NUL. An empty file is created only when a section has both a name and a base64 declaration.
INSTANTIATE_TEST_SUITE_P(
    DecoderInPlace, DecoderCaseTest,
    ::testing::Values(
        // The classic saved part: header lines, a blank, the data.
        DecodeCase{"DataTxtExample",
                   Text({kCte, "", "cGF5bG9hZCBieXRlcw=="}),
                   {},
                   {},
                   0,
                   "IN.TXT",
                   "payload bytes"},
        DecodeCase{"BareBase64", Text({"QUJD", "REVG"}), {}, {}, 0, "IN.TXT",
                   "ABCDEF"},
        DecodeCase{"SavedPartWithFoldsAndClosingBoundary",
                   Text(Join(kSavedPart, {"QUJD", "", "--XYZ--", ""})),
                   {},
                   {},
                   0,
                   "IN.TXT",
                   "ABC"},
        DecodeCase{"FieldReadInPiecesThenData",
                   Text({kLongField, kCte, "", "QUJD"}),
                   {},
                   {},
                   0,
                   "IN.TXT",
                   "ABC"},
        DecodeCase{"BoundaryBeforeAndAfter",
                   Text({"--XYZ", kCte, "", "QUJD", "--XYZ--"}),
                   {},
                   {},
                   0,
                   "IN.TXT",
                   "ABC"},
        // A section of its own name after the one without: its data are in
        // its file, so nothing is lost.
        DecodeCase{"NamedSectionAfterIt",
                   Text({"QUJD", ""}) + Named("TWO.TXT", {"REVG"}),
                   {{"TWO.TXT", "DEF"}},
                   {},
                   0,
                   "IN.TXT",
                   "ABC"},
        // Regression: the letter was replaced by 3 bytes of its signature.
        DecodeCase{"LetterWithSignature",
                   Text({"Dear Bob,", "", "Here is a line of text.", "", "-- ",
                         "Alice"}),
                   {{kScratch, "\x02X\x9c"}},
                   {kEndOfFile, kBeep, KeptIn(kScratch)},
                   1,
                   "IN.TXT"},
        // Regression: a mail of today whose image names no file was
        // replaced by the image.
        DecodeCase{"MailWithTextBody",
                   Text({"From: alice@example.org", "Subject: the picture",
                         "MIME-Version: 1.0",
                         "Content-Type: multipart/mixed; boundary=b", "",
                         "--b", "Content-Type: text/plain", "",
                         "Hello Bob, here is the picture.", "", "--b",
                         "Content-Type: image/png", kCte, "", "QUJD", "",
                         "--b--"}),
                   {{kScratch, "ABC"}},
                   {kBeep, KeptIn(kScratch)},
                   1,
                   "IN.TXT"},
        DecodeCase{"WordsAfterTheData",
                   Text({kCte, "", "QUJD", "", "Thanks!"}),
                   {{kScratch, "ABC"}},
                   {kBeep, KeptIn(kScratch)},
                   1,
                   "IN.TXT"},
        DecodeCase{"WordsRightAfterTheData",
                   Text({kCte, "", "QUJD", "Thanks, Bob"}),
                   {{kScratch, "ABCN\x16\xa7\x92"}},
                   {kBeep, KeptIn(kScratch)},
                   1,
                   "IN.TXT"},
        // A folded line needs a field before it; "-- " is no boundary.
        DecodeCase{"IndentedWordsFirst",
                   Text({"  indented words", kCte, "", "QUJD"}),
                   {{kScratch, "ABC"}},
                   {kBeep, KeptIn(kScratch)},
                   1,
                   "IN.TXT"},
        DecodeCase{"SignatureSeparator",
                   Text({kCte, "", "QUJD", "", "-- "}),
                   {{kScratch, "ABC"}},
                   {kBeep, KeptIn(kScratch)},
                   1,
                   "IN.TXT"},
        // Symbols that no output took, in a section of another encoding.
        DecodeCase{"SkippedDataLine",
                   Text({kCte, "", "QUJD", "",
                         "Content-Transfer-Encoding: 7bit", "", "Thanks", ""}),
                   {{kScratch, "ABC"}},
                   {kBeep, KeptIn(kScratch)},
                   1,
                   "IN.TXT"},
        DecodeCase{"WordsAfterANulInTheData",
                   Text({kCte, "", std::string("QUJD\0Dear Bob", 13)}),
                   {{kScratch, "ABC"}},
                   {kBeep, KeptIn(kScratch)},
                   1,
                   "IN.TXT"},
        DecodeCase{"WordsReadInPieces",
                   Text({kCte, "", "QUJD", "", std::string(100, '.')}),
                   {{kScratch, "ABC"}},
                   {kBeep, KeptIn(kScratch)},
                   1,
                   "IN.TXT"},
        // What a Ctrl-Z hides is never read, so it counts as text.
        DecodeCase{"TextAfterACtrlZ",
                   Text({kCte, "", "QUJD"}) + kCtrlZ + "Dear Bob,\r\n",
                   {{kScratch, "ABC"}},
                   {kBeep, KeptIn(kScratch)},
                   1,
                   "IN.TXT"},
        DecodeCase{"LineEndsAfterACtrlZ",
                   Text({kCte, "", "QUJD"}) + kCtrlZ + "\r\n" + kCtrlZ,
                   {},
                   {},
                   0,
                   "IN.TXT",
                   "ABC"},
        // Regression: data lines taken whole by the fast path left the
        // watch thinking a field went on, so a blank-first line after them
        // passed for its fold; with a CR inside one of them, it did not.
        DecodeCase{"FieldThenDataThenIndentedWords",
                   Text({"X-Field: " + std::string(70, 'q') + "QUJD", "REVG",
                         " indented words"}),
                   {{kScratch, "ABCDEF"}},
                   {kBeep, KeptIn(kScratch)},
                   1,
                   "IN.TXT"},
        // Nothing names a file and no data line stands.
        DecodeCase{"HeaderLinesOnly",
                   Text({"Subject: nothing", "From: someone", ""}),
                   {},
                   {kBeep, kNoData},
                   1,
                   nullptr},
        DecodeCase{"PlainText",
                   Text({"just some words", "", "and more words."}),
                   {},
                   {kBeep, kNoData},
                   1,
                   nullptr},
        // Regression: the encoding of an empty file gave no file at all.
        DecodeCase{"SectionWithoutDataGivesAnEmptyFile",
                   Header("EMPTY.TXT"),
                   {{"EMPTY.TXT", ""}},
                   {},
                   0,
                   "EMPTY.TXT"},
        DecodeCase{"EmptyLastPartOfAMail",
                   Text({"--b", "Content-Type: image/png; name=a.png", kCte,
                         "", "QUJD", "", "--b",
                         "Content-Type: text/plain; name=empty.txt", kCte, "",
                         "--b--"}),
                   {{"a.png", "ABC"}, {"empty.txt", ""}},
                   {},
                   0,
                   "a.png"},
        // Without a base64 declaration a name alone writes nothing.
        DecodeCase{"NamedSectionOfAnotherEncoding",
                   Text({"Content-Type: text/plain; name=note.txt",
                         "Content-Transfer-Encoding: 7bit", "",
                         "some words here"}),
                   {},
                   {kBeep, kNoData},
                   1,
                   nullptr}),
    CaseName);

// Data lines of the given lengths in symbols, carrying Bytes(total * 3 / 4).
struct LineCase {
  // Becomes the test's name, under the same rules as the label of DecodeCase.
  const char* label;
  // The sum must be a multiple of 4; the single lengths need not be, and a group may be split over
  // two lines.
  std::vector<size_t> lengths;
  // Raw text with its own line ends: "\r\n" alone is an empty line that ends the section.
  std::string after;  // lines after the data
};

// Makes a failure show the label and not the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

class DecoderLineTest : public DecoderTest,
                        public ::testing::WithParamInterface<LineCase> {};

TEST_P(DecoderLineTest, DecodesWhole) {
  const LineCase& c = GetParam();
  size_t total = 0;
  for (size_t n : c.lengths) total += n;
  // Other totals would leave bits pending, which brings a message that the test doesn't expect,
  // and the division below would round away part of the data.
  ASSERT_EQ(0u, total % 4);
  // For the lengths 79, 79 and 2 the total is 160 symbols, hence 120 bytes. Being a multiple of 3,
  // they encode without padding, so `symbols` is exactly `total` long and the slices below use it
  // up.
  const std::string bytes = Bytes(total / 4 * 3);
  const std::string symbols = ToBase64(bytes);
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t n : c.lengths) {
    // Cuts without regard to groups: a line of 79 ends after 19 groups and 3 symbols, so the
    // decoder has to carry the open bits over to the next line.
    lines.push_back(symbols.substr(at, n));
    at += n;
  }
  WriteFile("IN.TXT", Named("OUT.BIN", lines) + c.after);
  std::string out;
  EXPECT_EQ(0, Decode("IN.TXT", &out));
  EXPECT_EQ("OUT.BIN", out);
  // No message at all may appear; one about the end of a section would mean that a long line was
  // taken for the end of the data.
  EXPECT_EQ(Reports{}, Messages());
  EXPECT_EQ((std::vector<std::string>{"IN.TXT", "OUT.BIN"}), ListDir());
  // Comes after the directory check, so a section split into several outputs shows up there first
  // and wrong bytes show up here.
  EXPECT_EQ(bytes, ReadFile("OUT.BIN"));
}

// The lengths lie around 79 and its multiples 158 and 237, where a line read in pieces is most
// easily split wrongly: just below, exactly at and just above. Some cases add an empty line or a
// boundary, which must end the section without a report however the data line before it was read.
INSTANTIATE_TEST_SUITE_P(
    DecoderLengths, DecoderLineTest,
    ::testing::Values(LineCase{"L76", {76}, ""}, LineCase{"L78_2", {78, 2}, ""},
                      LineCase{"L80", {80}, ""}, LineCase{"L84", {84}, "\r\n"},
                      LineCase{"L120", {120}, ""},
                      LineCase{"L156", {156}, "\r\n--XYZ--\r\n"},
                      LineCase{"L157_3", {157, 3}, ""},
                      LineCase{"L79_1", {79, 1}, ""},
                      LineCase{"L79_5", {79, 5}, "\r\n"},
                      LineCase{"L79_79_2", {79, 79, 2}, ""},
                      LineCase{"L158_2", {158, 2}, "\r\n--XYZ--\r\n"},
                      LineCase{"L237_3", {237, 3}, ""}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
      return std::string(info.param.label);
    });

// A line that fills the 79 characters exactly can leave just its LF for the next read. Taken for
// an empty line, that LF would end the section with 2 bits pending and bring a report, as in
// Line79SymbolsBeforeEmptyLine.
TEST_F(DecoderTest, LineOf79SymbolsWithLfOnlyContinuesSection) {
  const std::string bytes = Bytes(63);
  const std::string s = ToBase64(bytes);
  // 63 bytes are 84 symbols, split as 79 and 5. There is no header, so the bytes take the input's
  // place and the input is what gets read back.
  WriteFile("IN.TXT", Text({s.substr(0, 79), s.substr(79)}, "\n"));
  EXPECT_EQ(0, Decode("IN.TXT"));
  EXPECT_EQ(Reports{}, Messages());
  EXPECT_EQ(std::vector<std::string>{"IN.TXT"}, ListDir());
  EXPECT_EQ(bytes, ReadFile("IN.TXT"));
}

TEST_F(DecoderTest, ExistingOutputIsEmptiedFirst) {
  // 32 bytes against the 3 that are decoded, so anything left of the old content would show behind
  // "ABC".
  WriteFile("OUT.BIN", "an older and much longer content");
  WriteFile("IN.TXT", Named("OUT.BIN", {"QUJD"}));
  EXPECT_EQ(0, Decode("IN.TXT"));
  EXPECT_EQ(Reports{}, Messages());
  EXPECT_EQ("ABC", ReadFile("OUT.BIN"));
}

const char kHelloText[] = "Hello, World!";

// The header's name and the given path are different strings for one file. A comparison of the
// text alone would treat IN.TXT as a separate output and could empty the input while it is being
// read.
TEST_F(DecoderTest, InputUnderAnotherSpellingIsReplacedThroughScratch) {
  const std::string text = Named("IN.TXT", {"SGVsbG8sIFdvcmxkIQ=="});
  for (const std::string& spelling :
       {std::string("./IN.TXT"), dir_ + "/IN.TXT"}) {
    SCOPED_TRACE(spelling);
    recording_.Clear();
    // Needed in each round, as the round before replaced the file by its decoded bytes.
    WriteFile("IN.TXT", text);
    std::string out;
    EXPECT_EQ(0, Decode(spelling, &out));
    // The name comes back as the header spells it and not as the path was given.
    EXPECT_EQ("IN.TXT", out);
    EXPECT_EQ(Reports{}, Messages());
    // Shows that neither a scratch file nor a temporary stays behind once the input has been
    // replaced.
    EXPECT_EQ(std::vector<std::string>{"IN.TXT"}, ListDir());
    EXPECT_EQ(kHelloText, ReadFile("IN.TXT"));
  }
}

// Windows: symbolic links take a privilege there, and Win32Disk follows none
// by its text.
#ifndef _WIN32
TEST_F(DecoderTest, InputThroughSymlinkIsNeverEmptied) {
  const std::string text = Named("IN.TXT", {"SGVsbG8sIFdvcmxkIQ=="});
  WriteFile("IN.TXT", text);
  // The header names the link's target, so the input and the output are one file under two names
  // that no comparison of paths can match.
  ASSERT_EQ(0, symlink("IN.TXT", "LINK.TXT"));
  EXPECT_EQ(0, Decode("LINK.TXT"));
  EXPECT_EQ(Reports{}, Messages());
  EXPECT_EQ((std::vector<std::string>{"IN.TXT", "LINK.TXT"}), ListDir());
  // Read through the name that was given as the input: whichever way the replacement is made, that
  // name must lead to the decoded bytes.
  EXPECT_EQ(kHelloText, ReadFile("LINK.TXT"));
  const std::string in = ReadFile("IN.TXT");
  // Two outcomes are accepted: the target still holds the encoded text, when the link's name has
  // become a file of its own, or it holds the decoded bytes. An empty or half-written target
  // fails, and its content is printed.
  EXPECT_TRUE(in == text || in == kHelloText) << in;
}
#endif

}  // namespace
