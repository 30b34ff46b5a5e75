// The five commands as the buttons of the headless main window run them:
// what Encode and Decode read from the field, write and announce; Help's
// request; Browse cancelled, confirmed, and with a path too long for the
// field. A long conversion asked to stop; the reporter's progress in the
// title.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/convert.h"
#include "shell/box_reporter.h"
#include "tests/support/base64_model.h"
#include "tests/support/sample_mail.h"
#include "tests/window/window_test_util.h"

namespace {

using Lines = std::vector<std::string>;

std::string WindowText(HWND window) {
  char text[256] = "";
  GetWindowText(window, text, sizeof text);
  return text;
}

std::string Cwd() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) ? path : "";
}

class CommandsTest : public MainWindowTest {
 protected:
  // The boxes and beeps shown, each with the main window as its owner.
  Lines Shown() {
    for (const auto& e : recording_.events())
      if (e.kind == RecordingBackend::Event::BOX) {
        EXPECT_EQ(main_, e.owner);
      }
    Lines lines = Messages();
    recording_.Clear();
    return lines;
  }
};

TEST_F(CommandsTest, EncodeWritesTheBaseNameDotB64AndAnnouncesIt) {
  struct {
    const char* typed;
    const char* dest;
  } cases[] = {
      {"C:\\DOCS\\REPORT.TXT", "REPORT.b64"},
      {"letter", "letter.b64"},
      {"a:notes.doc", "notes.b64"},
      {"verylongname.txt", "verylong.b64"},
      {"sub/Mixed.Case.dat", "Mixed.Ca.b64"},
  };
  ASSERT_EQ(0, mkdir("sub", 0755));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // On Linux the DOS-style path is one file name of the current directory.
    WriteFile(c.typed, std::string("bytes of ") + c.typed);
    TypeIntoField(c.typed);
    Click(ID_BUTTON1);
    EXPECT_EQ(Lines{std::string("box 0 Encode complete.|Encoded file is ") +
                    c.dest + "."},
              Shown());
    EXPECT_TRUE(Exists(c.dest));
    EXPECT_EQ(0, disk_.open_files());
    EXPECT_EQ(c.typed, Field());  // the field keeps the path
  }
}

TEST_F(CommandsTest, DecodeAnnouncesTheFirstOutput) {
  WriteFile("picture.gif", std::string("GIF89a\0\1\2", 9));
  TypeIntoField("picture.gif");
  Click(ID_BUTTON1);
  ASSERT_EQ(Lines{"box 0 Encode complete.|Encoded file is picture.b64."},
            Shown());
  ASSERT_EQ(0, unlink("picture.gif"));

  TypeIntoField("picture.b64");
  Click(ID_BUTTON2);
  EXPECT_EQ(Lines{"box 0 Decode complete.|Decoded file is picture.gif."},
            Shown());
  EXPECT_EQ(std::string("GIF89a\0\1\2", 9), ReadFile("picture.gif"));
  EXPECT_EQ(0, disk_.open_files());
}

TEST_F(CommandsTest, EmptyFieldGivesOneFileNotFoundBoxAndNoCompletion) {
  for (int id : {ID_BUTTON1, ID_BUTTON2}) {
    SCOPED_TRACE(id);
    Click(id);
    EXPECT_EQ((Lines{"beep 16", "box 16 |File not found."}), Shown());
    EXPECT_EQ(0, disk_.open_files());
  }
  EXPECT_TRUE(ListDir().empty());
}

TEST_F(CommandsTest, OnlyTheField79CharactersReachTheCommand) {
  const std::string name(79, 'n');
  WriteFile(name, "x");
  // Text set from outside the keyboard can be longer than the field's limit;
  // the command still reads 79 characters.
  SetWindowText(Control(ID_EDIT1), (name + "tail").c_str());
  Click(ID_BUTTON1);
  EXPECT_EQ(Lines{"box 0 Encode complete.|Encoded file is nnnnnnnn.b64."},
            Shown());
}

TEST_F(CommandsTest, HelpAsksForTheContentsOfTarvikHlp) {
  Click(ID_BUTTON3);
  ASSERT_EQ(1u, screen_.help_requests().size());
  const auto& request = screen_.help_requests()[0];
  EXPECT_EQ(main_, request.owner);
  EXPECT_EQ("tarvik.hlp", request.file);
  EXPECT_EQ(HELP_CONTENTS, request.command);
  EXPECT_EQ(0u, request.data);
  EXPECT_TRUE(Shown().empty());
}

// "tarvik FILE" starts with FILE taken as Browse would take it.
TEST_F(HeadlessTest, TheCommandLinesFileStartsInTheField) {
  ASSERT_EQ(0, mkdir("Sub Dir", 0755));
  const std::string deep = std::string(70, 'd');
  ASSERT_EQ(0, mkdir(deep.c_str(), 0755));
  const struct {
    std::string given;
    std::string field;  // "" : as given
    std::string cwd;    // relative to the test's directory
  } cases[] = {
      {"Sub Dir/Given.txt", dir_ + "/Sub Dir/Given.txt", "/Sub Dir"},
      {dir_ + "/Sub Dir/Given.txt", dir_ + "/Sub Dir/Given.txt", "/Sub Dir"},
      {deep + "/long.bin", "long.bin", "/" + deep},  // too long: the name
      {"no such dir/x.txt", "no such dir/x.txt", ""},
      // Before, a name too long for the field went in whole, and Encode read
      // its first 79 characters: another file's name.
      {deep + "/" + std::string(90, 'n'), "", ""},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(0, chdir(dir_.c_str()));
    std::string line = c.given;
    TMyApp app("Tarvik", ProgramInstance(), nullptr, &line[0], SW_SHOWNORMAL);
    app.InitInstance();
    ASSERT_NE(nullptr, app.MainWindow);
    HWND field = screen_.Control(app.MainWindow->HWindow, ID_EDIT1);
    EXPECT_EQ(c.field, screen_.Find(field)->text) << c.given;
    EXPECT_EQ(dir_ + c.cwd, Cwd()) << c.given;
  }
  ASSERT_EQ(0, chdir(dir_.c_str()));
}

TEST_F(CommandsTest, DropsPutAFileOrTextIntoTheField) {
  ASSERT_EQ(0, mkdir("Dropped Here", 0755));
  WriteFile("Dropped Here/a b.txt", "x");
  const std::string path = dir_ + "/Dropped Here/a b.txt";
  ASSERT_LE(path.size(), 79u) << "the temporary directory's path is long";
  const std::string uri = "file://" + dir_ + "/Dropped%20Here/a%20b.txt\r\n";

  // On the field or anywhere on the window: the file's path, and its
  // directory made current as Browse makes it.
  screen_.Drop(Control(ID_EDIT1), uri);
  EXPECT_EQ(path, Field());
  EXPECT_EQ(dir_ + "/Dropped Here", Cwd());
  ASSERT_EQ(0, chdir(dir_.c_str()));
  TypeIntoField("typed");
  screen_.Drop(main_, "file://" + dir_ + "/Dropped%20Here/a%20b.txt");
  EXPECT_EQ(path, Field());
  ASSERT_EQ(0, chdir(dir_.c_str()));

  // Text that is not a local file goes in as it came; beyond the field's
  // 79 characters, as typing, it does not.
  screen_.Drop(main_, "http://example.org/notes.txt\r\n");
  EXPECT_EQ("http://example.org/notes.txt", Field());
  // Before, a list of files elsewhere went in whole, its line ends too.
  screen_.Drop(main_, "http://example.org/a\r\nhttp://example.org/b\r\n");
  EXPECT_EQ("http://example.org/notes.txt", Field());
  screen_.Drop(Control(ID_EDIT1), std::string(80, 'x'));
  EXPECT_EQ("http://example.org/notes.txt", Field());
  screen_.Drop(Control(ID_EDIT1), std::string(79, 'y'));
  EXPECT_EQ(std::string(79, 'y'), Field());
  EXPECT_TRUE(Shown().empty());
}

TEST_F(CommandsTest,
       ALongConversionShowsTheWaitCursorRepaintsAndTakesNoClicks) {
  const size_t kSize = 9 << 20;  // two repaints' worth
  WriteFile("big.bin", std::string(kSize, 'b'));
  TypeIntoField("big.bin");
  disk_.on_open_write = [&](const char*) {
    // Uncovered, clicked and dropped on while the conversion runs.
    screen_.Uncover(main_);
    screen_.Click(Control(ID_BUTTON2));  // Decode
    screen_.Drop(main_, "dropped text");
  };
  screen_.ClearPaints();
  Click(ID_BUTTON1);
  EXPECT_EQ((std::vector<int>{IDC_WAIT_ID, IDC_ARROW_ID}),
            screen_.cursor_shapes());
  EXPECT_LE(2, screen_.updates());         // every 4 MiB, and by the clock
  EXPECT_FALSE(screen_.paints().empty());  // painted while it ran
  EXPECT_EQ("big.bin", Field());
  EXPECT_EQ(Lines{"box 0 Encode complete.|Encoded file is big.b64."}, Shown());
}

TEST_F(CommandsTest, BrowseCancelledLeavesFieldAndDirectory) {
  TypeIntoField("typed by hand.txt");
  const std::string before = Cwd();
  screen_.AnswerFileDialog(IDCANCEL);
  Click(ID_BUTTON4);
  EXPECT_EQ("typed by hand.txt", Field());
  EXPECT_EQ(before, Cwd());
  EXPECT_EQ(Lines{"*"}, screen_.dialog_filters());  // "*.*": all files
  EXPECT_TRUE(Shown().empty());
}

TEST_F(CommandsTest, BrowseConfirmedKeepsThePathsCaseAndMovesTheDirectory) {
  ASSERT_EQ(0, mkdir("Sub Dir", 0755));
  WriteFile("Sub Dir/Picked.TXT", "picked");
  const std::string chosen = dir_ + "/Sub Dir/Picked.TXT";
  ASSERT_LE(chosen.size(), 79u) << "the temporary directory's path is long";
  TypeIntoField("something else");
  screen_.AnswerFileDialog(IDOK, chosen);
  Click(ID_BUTTON4);
  EXPECT_EQ(chosen, Field());
  EXPECT_EQ(dir_ + "/Sub Dir", Cwd());

  // Encode then writes into the directory that the dialog made current.
  Click(ID_BUTTON1);
  EXPECT_EQ(Lines{"box 0 Encode complete.|Encoded file is Picked.b64."},
            Shown());
  EXPECT_TRUE(Exists(dir_ + "/Sub Dir/Picked.b64"));
}

TEST_F(CommandsTest, BrowsedPathTooLongForTheFieldGivesTheNameAlone) {
  std::string dir = dir_;
  while (dir.size() < 90) {
    dir += "/Deeper-Directory";
    ASSERT_EQ(0, mkdir(dir.c_str(), 0755));
  }
  WriteFile(dir + "/Far.Away.bin", "far away");
  screen_.AnswerFileDialog(IDOK, dir + "/Far.Away.bin");
  Click(ID_BUTTON4);
  EXPECT_EQ("Far.Away.bin", Field());
  EXPECT_EQ(dir, Cwd());

  Click(ID_BUTTON1);
  EXPECT_EQ(Lines{"box 0 Encode complete.|Encoded file is Far.Away.b64."},
            Shown());
  EXPECT_TRUE(Exists(dir + "/Far.Away.b64"));
}

TEST_F(CommandsTest, BrowsedNameTooLongForTheFieldChoosesNothing) {
  // No text the field can hold names this file: field and directory stay.
  const std::string name = std::string(100, 'F') + ".txt";
  ASSERT_EQ(0, mkdir("sub", 0755));
  WriteFile("sub/" + name, "x");
  TypeIntoField("typed");
  const std::string cwd = Cwd();
  screen_.AnswerFileDialog(IDOK, dir_ + "/sub/" + name);
  Click(ID_BUTTON4);
  EXPECT_EQ("typed", Field());
  EXPECT_EQ(cwd, Cwd());
}

TEST_F(CommandsTest, BrowseFitsPathsUpTo79CharactersWhole) {
  // The directory is padded so that the whole path has each length.
  for (size_t length : {78u, 79u, 80u}) {
    SCOPED_TRACE(length);
    const std::string name = "f.txt";
    std::string dir = dir_ + "/";
    if (dir.size() + name.size() + 1 > length) GTEST_SKIP() << "long TMPDIR";
    dir += std::string(length - dir.size() - name.size() - 1, 'd');
    mkdir(dir.c_str(), 0755);
    WriteFile(dir + "/" + name, "x");
    screen_.AnswerFileDialog(IDOK, dir + "/" + name);
    Click(ID_BUTTON4);
    EXPECT_EQ(length <= 79 ? dir + "/" + name : name, Field());
  }
}

TEST_F(CommandsTest, FailureAnnouncesNothingAndLeavesNoFileOpen) {
  // The pass ends with an error while its output is open.
  WriteFile("two.txt",
            "Content-Type: text/plain; name=a.bin\r\n\r\nQUJD\r\n"
            "!\r\nQUJD\r\n");
  TypeIntoField("two.txt");
  Click(ID_BUTTON2);
  EXPECT_EQ((Lines{"box 16 Error|Couldn't open file for output."}), Shown());
  EXPECT_EQ(0, disk_.open_files());
  EXPECT_EQ("ABC", ReadFile("a.bin"));
}

TEST_F(CommandsTest, UnnamedSectionAnnouncesTheInputPath) {
  std::string path = std::string(79 - dir_.size() - 1, 'p');
  path = dir_ + "/" + path;
  ASSERT_EQ(79u, path.size());
  WriteFile(path, "QUJD\r\n");
  TypeIntoField(path);
  Click(ID_BUTTON2);
  EXPECT_EQ((Lines{"box 0 Decode complete.|Decoded file is " + path + "."}),
            Shown());
  EXPECT_EQ("ABC", ReadFile(path));
}

TEST_F(CommandsTest, CodeMainEncodesForAnyNonzeroDirection) {
  const char named[] =
      "Content-Type: application/octet-stream; name=out.bin\r\n"
      "Content-transfer-encoding: base64\r\n\r\ncGF5bG9hZCBieXRlcw==\r\n";
  WriteFile("in.txt", named);
  for (int what : {1, 2, -1}) {
    char dest[] = "in.b64";
    ASSERT_EQ(0, Window().code_main(what, "in.txt", dest)) << what;
    EXPECT_EQ(0u, ReadFile("in.b64").find("Content-Type: text/plain;")) << what;
    EXPECT_STREQ("in.b64", dest);
    ASSERT_EQ(0, unlink("in.b64"));
  }
  char dest[80];
  ASSERT_EQ(0, Window().code_main(0, "in.txt", dest));
  EXPECT_STREQ("out.bin", dest);
  EXPECT_EQ("payload bytes", ReadFile("out.bin"));
  EXPECT_TRUE(Shown().empty());
}

TEST_F(CommandsTest, CodeMainShowsTheEnginesReportsAsBoxes) {
  // One report of each kind, with and without its beep, owned by the window.
  WriteFile("in.txt",
            "Content-Transfer-Encoding: 7bit\r\n\r\nQUJD\r\nQUJD\r\n");
  char dest[80];
  EXPECT_EQ(1, Window().code_main(0, "in.txt", dest));
  EXPECT_EQ((Lines{"beep 16", "box 16 Error|Section is not base64 encoded.",
                   "box 16 Error|No filename given for subsequent section."}),
            Shown());
  WriteFile("in.txt", "Content-Type: x; name=a.bin\r\n\r\nQUJ\r\n\r\n");
  EXPECT_EQ(0, Window().code_main(0, "in.txt", dest));
  EXPECT_EQ((Lines{"beep 16",
                   "box 16 Error|Unexpected end of section: last few bytes may "
                   "have been lost."}),
            Shown());
  EXPECT_EQ(1, Window().code_main(0, "nosuch", dest));
  EXPECT_EQ((Lines{"beep 16", "box 16 nosuch|File not found."}), Shown());
}

TEST_F(CommandsTest, ClassicEngineMembersForwardToTheEngine) {
  char line[] = "Content-Type: text/plain; name=x.zip";
  TOKEN token = {nullptr, 0, 0, NONE};
  Window().acquire_token(line, CONTENT, &token);
  EXPECT_EQ(CONTENT, token.type);
  EXPECT_EQ("x.zip", std::string(token.text, token.length));
  EXPECT_EQ(1, Window().compare_token(&token, "X.ZIP"));
  EXPECT_EQ(1, Window().IsPunct('_'));
  char name[] = "my_file.dat";
  Window().fixname(name);
  EXPECT_STREQ("my", name);
  EXPECT_EQ(62, Window().cvt_ascii('+'));
  EXPECT_EQ(-2, Window().cvt_ascii('='));
}

TEST_F(CommandsTest, TwoEncodesInARowOverwrite) {
  WriteFile("twice.txt", "first");
  TypeIntoField("twice.txt");
  Click(ID_BUTTON1);
  WriteFile("twice.txt", "second, longer");
  Click(ID_BUTTON1);
  EXPECT_EQ((Lines{"box 0 Encode complete.|Encoded file is twice.b64.",
                   "box 0 Encode complete.|Encoded file is twice.b64."}),
            Shown());
  EXPECT_NE(std::string::npos,
            ReadFile("twice.b64").find("\r\n\r\nc2Vjb25kLCBsb25nZXI=\r\n"));
}

// The question before a mail is decoded: Yes, No, Cancel, with the
// question mark.
const std::string kAsked =
    "box 35 Decode|mail.eml is a mail message.\nExtract all of its "
    "attachments?\n(No: decode it as a MIME Base64 text.)";

TEST_F(CommandsTest, DecodeAsksFirstWhenTheFileIsAMail) {
  // Regression: Decode took the mail by the classic rules alone, which
  // wrote the first attachment only (or, with a nameless part, replaced
  // the mail).
  WriteFile("mail.eml", kSampleMail);
  TypeIntoField("mail.eml");

  recording_.Answer({IDYES});
  Click(ID_BUTTON2);
  EXPECT_EQ((Lines{kAsked,
                   "box 0 Decode complete.|Extracted 2 files: "
                   "report.pdf, photo.jpg."}),
            Shown());
  EXPECT_EQ(kSamplePdf, ReadFile("report.pdf"));
  EXPECT_EQ(kSampleJpeg, ReadFile("photo.jpg"));
  EXPECT_EQ(kSampleMail, ReadFile("mail.eml"));
  EXPECT_EQ((Lines{"mail.eml", "photo.jpg", "report.pdf"}), ListDir());
  EXPECT_EQ(0, disk_.open_files());

  // Again: the files are there, so the new ones take free names.
  recording_.Answer({IDYES});
  Click(ID_BUTTON2);
  EXPECT_EQ((Lines{kAsked,
                   "box 0 Decode complete.|Extracted 2 files: "
                   "report (1).pdf, photo (1).jpg."}),
            Shown());

  // Cancel: nothing happens.
  for (const std::string& f : ListDir())
    if (f != "mail.eml") unlink(f.c_str());
  recording_.Answer({IDCANCEL});
  Click(ID_BUTTON2);
  EXPECT_EQ((Lines{kAsked}), Shown());
  EXPECT_EQ((Lines{"mail.eml"}), ListDir());

  // No: the classic rules, which name the first section's file.
  recording_.Answer({IDNO});
  Click(ID_BUTTON2);
  EXPECT_EQ(
      (Lines{kAsked, "box 0 Decode complete.|Decoded file is report.pdf."}),
      Shown());
  EXPECT_EQ(kSamplePdf, ReadFile("report.pdf"));
  EXPECT_EQ(kSampleMail, ReadFile("mail.eml"));
}

TEST_F(CommandsTest, ExtractedMailsBoxes) {
  std::vector<std::string> many;
  for (int i = 1; i <= 12; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "a%02d.bin", i);
    many.push_back(Attachment("application/octet-stream", name, "QUJD"));
  }
  const struct {
    const char* what;
    std::string mail;
    Lines boxes;
  } cases[] = {
      {"many files: the first names, then a count",
       MailOf(many),
       {"box 0 Decode complete.|Extracted 12 files: a01.bin, a02.bin, "
        "a03.bin, a04.bin, a05.bin, a06.bin and 6 more."}},
      {"one file",
       MailOf({Attachment("image/jpeg", "photo.jpg", "/9j/4AAQSkY=")}),
       {"box 0 Decode complete.|Extracted 1 file: photo.jpg."}},
      {"no attachments",
       MailOf({}),
       {"box 0 Decode complete.|mail.eml holds no attachments."}},
      {"a part cut short: the warning names its file",
       MailOf(
           {Attachment("application/pdf", "report.pdf", "JVBERi0xLjQgdGlue")}),
       {"box 16 mail.eml|report.pdf may be short: its Base64 data are "
        "damaged or end early.",
        "box 0 Decode complete.|Extracted 1 file: report.pdf."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& f : ListDir()) unlink(f.c_str());
    WriteFile("mail.eml", c.mail);
    TypeIntoField("mail.eml");
    recording_.Answer({IDYES});
    Click(ID_BUTTON2);
    Lines expected = {kAsked};
    expected.insert(expected.end(), c.boxes.begin(), c.boxes.end());
    EXPECT_EQ(expected, Shown());
    EXPECT_EQ(c.mail, ReadFile("mail.eml"));
  }
}

TEST_F(CommandsTest, AFileThatCannotBeWrittenIsNamedWithItsReason) {
  WriteFile("mail.eml", kSampleMail);
  TypeIntoField("mail.eml");
  disk_.write_budget = 0;
  recording_.Answer({IDYES});
  Click(ID_BUTTON2);
  EXPECT_EQ((Lines{kAsked,
                   "box 16 mail.eml|Cannot write report.pdf. (No space left "
                   "on device)",
                   "box 16 mail.eml|Cannot write photo.jpg. (No space left on "
                   "device)"}),
            Shown());
  EXPECT_EQ((Lines{"mail.eml"}), ListDir());
  EXPECT_EQ(0, disk_.open_files());
}

TEST_F(CommandsTest, AnEmptyFileRoundTripsAndNoDataIsAnError) {
  // Regression: the empty file's encoding decoded to no file, and a text
  // without data was announced as "Decoded file is words.txt.".
  WriteFile("empty.dat", "");
  TypeIntoField("empty.dat");
  Click(ID_BUTTON1);
  ASSERT_EQ((Lines{"box 0 Encode complete.|Encoded file is empty.b64."}),
            Shown());
  ASSERT_EQ(0, unlink("empty.dat"));
  TypeIntoField("empty.b64");
  Click(ID_BUTTON2);
  EXPECT_EQ((Lines{"box 0 Decode complete.|Decoded file is empty.dat."}),
            Shown());
  EXPECT_EQ("", ReadFile("empty.dat"));

  WriteFile("words.txt", "Just words, no data.\r\n");
  TypeIntoField("words.txt");
  Click(ID_BUTTON2);
  EXPECT_EQ((Lines{"beep 16", "box 16 Error|No Base64 data found."}), Shown());
  EXPECT_EQ((Lines{"empty.b64", "empty.dat", "words.txt"}), ListDir());
}

TEST_F(CommandsTest, OnlyAMailIsAskedAbout) {
  // Tarvik's own file, a saved part and bare Base64 are decoded at once.
  WriteFile("data.txt", "Content-Transfer-Encoding: base64\r\n\r\nQUJD\r\n");
  WriteFile("bare.txt", "REVG\r\n");
  for (const char* typed : {"data.txt", "bare.txt"}) {
    TypeIntoField(typed);
    Click(ID_BUTTON2);
    EXPECT_EQ((Lines{std::string("box 0 Decode complete.|Decoded file is ") +
                     typed + "."}),
              Shown());
  }
  EXPECT_EQ("ABC", ReadFile("data.txt"));
  EXPECT_EQ("DEF", ReadFile("bare.txt"));
}

// Escape or the window manager's Close during a conversion (as the desktop
// delivers them to a busy window) asks "Stop the conversion?": Yes stops it
// with no output and "Conversion stopped.", No lets it end as before; the
// window stays either way.
TEST_F(CommandsTest, EscapeOrCloseDuringAConversionAsksToStopIt) {
  WriteFile("big.bin", std::string(9 << 20, 'b'));
  WriteFile("big.b64", "old");
  struct Case {
    UINT message;
    WPARAM key;
    int answer;
    int command;
    Lines shown;
    std::string output;
  } cases[] = {
      {WM_KEYDOWN,
       VK_ESCAPE,
       IDYES,
       ID_BUTTON1,
       {"box 36 Encode|Stop the conversion?",
        "box 0 Encode|Conversion stopped."},
       "old"},
      {WM_CLOSE,
       0,
       IDYES,
       ID_BUTTON1,
       {"box 36 Encode|Stop the conversion?",
        "box 0 Encode|Conversion stopped."},
       "old"},
      {WM_KEYDOWN,
       VK_ESCAPE,
       IDNO,
       ID_BUTTON1,
       {"box 36 Encode|Stop the conversion?",
        "box 0 Encode complete.|Encoded file is big.b64."},
       ""},
      {WM_CLOSE,
       0,
       IDYES,
       ID_BUTTON2,
       {"box 36 Decode|Stop the conversion?",
        "box 0 Decode|Conversion stopped."},
       "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.message) + " " + std::to_string(c.answer));
    WriteFile("big.b64", "old");
    TypeIntoField(c.command == ID_BUTTON1 ? "big.bin" : "big.b64");
    if (c.command == ID_BUTTON2)
      WriteFile("big.b64",
                ModelEncodedFile("out.bin", std::string(1 << 20, 'o')));
    const std::string input =
        ReadFile(c.command == ID_BUTTON1 ? "big.bin" : "big.b64");
    disk_.on_open_write = [&](const char*) {
      SendMessage(main_, c.message, c.key, 0);
    };
    recording_.Answer({c.answer});
    Click(c.command);
    disk_.on_open_write = nullptr;
    EXPECT_EQ(c.shown, Shown());
    EXPECT_TRUE(IsWindow(main_));
    EXPECT_EQ("Tarvik", WindowText(main_));
    if (c.command == ID_BUTTON1) {
      if (!c.output.empty())
        EXPECT_EQ(c.output, ReadFile("big.b64"));
      else
        EXPECT_EQ(ModelEncodedFile("big.bin", input), ReadFile("big.b64"));
    } else {
      EXPECT_EQ(input, ReadFile("big.b64"));
      EXPECT_FALSE(Exists("out.bin"));
    }
    for (const std::string& f : ListDir())
      EXPECT_EQ(std::string::npos, f.find(".tarvik-")) << f;
  }
  // Idle, Escape does nothing and Close closes.
  SendMessage(main_, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(Lines{}, Shown());
  EXPECT_TRUE(IsWindow(main_));
}

// An Escape and a Close that come as the conversion ends, when the wait
// cursor goes, ask nothing and close nothing: the command still runs.
// Before, the question came after the conversion had ended.
TEST_F(CommandsTest, EscapeAndCloseAtTheEndOfAConversionAreDropped) {
  WriteFile("small.bin", "small");
  TypeIntoField("small.bin");
  screen_.on_cursor = [&](int shape) {
    if (shape != IDC_ARROW_ID) return;
    SendMessage(main_, WM_KEYDOWN, VK_ESCAPE, 0);
    SendMessage(main_, WM_CLOSE, 0, 0);
  };
  recording_.Answer({IDYES});
  Click(ID_BUTTON1);
  screen_.on_cursor = nullptr;
  EXPECT_EQ(Lines{"box 0 Encode complete.|Encoded file is small.b64."},
            Shown());
  EXPECT_TRUE(IsWindow(main_));
}

// The reporter's clock: the window is looked at every tenth of a second,
// the title shows the progress from the first second on and is restored at
// the end, and the conversion stops once asked.
TEST_F(MainWindowTest, BoxReporterTitlesAndStops) {
  double now = 100;
  bool stop = false;
  {
    BoxReporter boxes(main_, false, [&] { return now; });
    boxes.StopWhen(&stop);
    now += 0.05;
    EXPECT_TRUE(boxes.Progress(1, 200));
    EXPECT_EQ(0, screen_.updates());
    now += 0.06;
    EXPECT_TRUE(boxes.Progress(2, 200));
    EXPECT_EQ(1, screen_.updates());
    EXPECT_EQ("Tarvik", WindowText(main_));
    now = 101;
    EXPECT_TRUE(boxes.Progress(90, 200));
    EXPECT_EQ("Tarvik - 45%", WindowText(main_));
    now += 0.1;  // too soon for the title
    EXPECT_TRUE(boxes.Progress(100, 200));
    EXPECT_EQ("Tarvik - 45%", WindowText(main_));
    now += 0.2;
    EXPECT_TRUE(boxes.Progress(12345678, -1));
    EXPECT_EQ("Tarvik - 12.3 MB", WindowText(main_));
    stop = true;
    EXPECT_FALSE(boxes.Progress(12345679, -1));
  }
  EXPECT_EQ("Tarvik", WindowText(main_));  // restored when it ends
  EXPECT_EQ("Tarvik - 0%", ProgressTitle("Tarvik", 0, 10));
  EXPECT_EQ("Tarvik - 100%", ProgressTitle("Tarvik", 10, 10));
  EXPECT_EQ("Tarvik - 150 MB", ProgressTitle("Tarvik", 150000000, -1));
}

}  // namespace
