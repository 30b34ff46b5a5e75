// The built tarvik-cli: its lines on standard output and standard error, and
// its exit status; stopped by Ctrl-C.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_process.h"
#include "cli/command_line.h"
#include "cli/progress_line.h"
#include "engine/disk.h"
#include "tests/support/slow_fifo.h"
#include "tests/support/temp_dir.h"

// Tests the command-line program from outside, and its parser and progress line by direct calls.
// Cli spawns the built binary with a pipe on each standard stream and returns the exit status and
// both outputs, so a case reads as typed arguments and expected lines. The CliTest cases write
// their inputs into the current directory and then look at what the run left there. ProgressLine
// and ParseCommandLine are checked through tables of rows, and the last test forks the program
// onto a pseudoterminal to send it SIGINT while it works.
extern char** environ;

namespace {

// What one run left behind. status is the exit code, or -1 when the program did not exit normally,
// so a death by signal matches none of the expected statuses.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// Reads until the end of file, which a pipe gives only once all its write ends are closed, and
// then closes fd itself, so the caller must not. A read error ends the loop as the end of file
// does.
std::string Drain(int fd) {
  std::string s;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, n);
  close(fd);
  return s;
}

// Runs tarvik-cli with `args` in the current directory, `input` (at most a
// pipe's capacity) on its standard input.
CliRun Cli(const std::vector<std::string>& args,
           const std::string& input = "") {
  // argv needs pointers to writable characters, so the program's name and a copy of args live in
  // strings that last until the spawn. The copy is complete before the first pointer is taken,
  // since a growing vector would move its strings.
  std::vector<char*> argv;
  std::string prog = TARVIK_CLI;
  argv.push_back(&prog[0]);
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(&a[0]);
  // The null pointer ends the list. With empty args the program gets its own name alone, which the
  // "missing command" row relies on.
  argv.push_back(nullptr);

  int in[2], out[2], err[2];
  EXPECT_EQ(0, pipe(in));
  EXPECT_EQ(0, pipe(out));
  EXPECT_EQ(0, pipe(err));
  // The whole input is written before the child exists. Nothing reads the pipe yet, so an input
  // beyond its capacity would block here for ever.
  EXPECT_EQ(static_cast<ssize_t>(input.size()),
            write(in[1], input.data(), input.size()));
  // Closed before the spawn, so that the child does not inherit it: with a write end still open, a
  // program reading its standard input would never see the end.
  close(in[1]);
  // The actions run in the child in the order they are added: first the pipes become descriptors
  // 0, 1 and 2, then the read ends that belong to the parent are closed.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  pid_t pid;
  // posix_spawn returns its error number instead of setting errno, so 0 is the success to check
  // for.
  EXPECT_EQ(0, posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv.data(),
                           environ));
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // The parent's copies of the write ends have to go before Drain, or its reads would wait for an
  // end of file that never comes.
  close(out[1]);
  close(err[1]);
  CliRun r;
  // The streams are read one after the other, so a run must write less to standard error than a
  // pipe holds before its standard output ends.
  r.out = Drain(out[0]);
  r.err = Drain(err[0]);
  int status = 0;
  // Comes after both pipes are drained: a child blocked on a full pipe would not exit, and waiting
  // for it first would hang the two of them.
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class CliTest : public TempDirTest {};

// Throws from a function of its own, so that the exception travels to the noexcept boundary of
// EscapeMain, where the language calls std::terminate.
[[noreturn]] void ThrowOutOfMemory() { throw std::bad_alloc(); }
// As a std::bad_alloc that nothing catches leaves main.
void EscapeMain() noexcept { ThrowOutOfMemory(); }

// Regression: tarvik-cli-mail had no last resort, so a std::bad_alloc that
// escaped its main aborted it and left its temporaries behind.
TEST_F(CliTest, MemoryThatRunsOutEndsTheRunWithItsMessage) {
  // EXPECT_EXIT runs the block in a child process, so the handlers that it installs and its forced
  // end do not touch the test. The child has to exit with 1, and the anchors in the pattern leave
  // no room for other text on its standard error.
  EXPECT_EXIT(
      {
        PrepareCliProcess();
        PosixDisk disk;
        std::string temp;
        delete disk.CreateTemp("out.b64", &temp);
        EscapeMain();
      },
      ::testing::ExitedWithCode(1), "^tarvik-cli: Not enough memory\\.\n$");
  // The child worked in the same directory as the test, so an empty listing shows that its
  // temporary was removed on the way out.
  EXPECT_EQ(std::vector<std::string>{}, ListDir());
}

// The missing file stands between two good ones: the run must go on to the third, print a line for
// each success, and still end with 1.
TEST_F(CliTest, EncodeAndDecodeEachFileInTurn) {
  WriteFile("HELLO.TXT", "Hello, World!");
  WriteFile("notes.text", "n");
  CliRun r = Cli({"encode", "HELLO.TXT", "nosuch.txt", "notes.text"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("Encoded file is HELLO.b64.\nEncoded file is notes.b64.\n", r.out);
  EXPECT_EQ(
      "tarvik-cli: nosuch.txt: File not found. (No such file or directory)\n",
      r.err);
  // 13 bytes are four groups of three and one byte over, hence 5 * 4 = 20 characters of Base64
  // with two padding signs at the end.
  EXPECT_EQ(
      "Content-Type: text/plain; charset=US-ASCII; name=HELLO.TXT\r\n"
      "Content-transfer-encoding: base64\r\n\r\nSGVsbG8sIFdvcmxkIQ==\r\n",
      ReadFile("HELLO.b64"));

  // Removed, so that the HELLO.TXT read below can only come from the decoding.
  ASSERT_EQ(0, unlink("HELLO.TXT"));
  r = Cli({"decode", "HELLO.b64", "notes.b64"});
  EXPECT_EQ(0, r.status);
  // notes.text comes back as notes.tex: an extension of four characters returns with three.
  EXPECT_EQ("Decoded file is HELLO.TXT.\nDecoded file is notes.tex.\n", r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ("Hello, World!", ReadFile("HELLO.TXT"));
  EXPECT_EQ("n", ReadFile("notes.tex"));
}

// Pairs each command with its exit status and its exact standard error: 0 without messages, 3
// after a warning, 1 after a failure, 2 for a usage error. With several files a failure outranks a
// warning (short.txt, then bad.txt gives 1), and a later success does not clear one (cut.txt, then
// good.txt gives 3).
TEST_F(CliTest, ExitStatus) {
  // QUJ is one character short of a group of four. Its 18 bits hold two whole bytes, the "AB" that
  // is expected in s.bin at the end.
  WriteFile("short.txt", "Content-Type: text/plain; name=s.bin\r\n\r\nQUJ\r\n");
  // The same three characters, but followed by an empty line: this cut is reported as the end of a
  // section, not of the file.
  WriteFile("cut.txt",
            "Content-Type: text/plain; name=c.bin\r\n\r\nQUJ\r\n\r\n");
  WriteFile(
      "bad.txt",
      "Content-Type: text/plain; name=b.bin\r\n\r\nQUJD\r\n!\r\nQUJD\r\n");
  WriteFile("good.txt", "Content-Type: text/plain; name=g.bin\r\n\r\nQUJD\r\n");
  WriteFile("words.txt", "Just words, no data.\r\n");
  WriteFile("letter.txt", "Dear Bob,\r\n\r\n-- \r\nAlice\r\n");
  struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"decode", "good.txt"}, 0, ""},
      {{"decode", "short.txt"},
       3,
       "tarvik-cli: short.txt: warning: Unexpected end of file encountered: "
       "last few bytes may have been lost.\n"},
      {{"decode", "cut.txt", "good.txt"},
       3,
       "tarvik-cli: cut.txt: warning: Unexpected end of section: last few "
       "bytes may have been lost.\n"},
      // The failure names its FILE, not the caption "Error".
      {{"decode", "short.txt", "bad.txt"},
       1,
       "tarvik-cli: short.txt: warning: Unexpected end of file encountered: "
       "last few bytes may have been lost.\n"
       "tarvik-cli: bad.txt: Couldn't open file for output.\n"},
      // Regression: "Decoded file is words.txt." and 0.
      {{"decode", "words.txt"},
       1,
       "tarvik-cli: words.txt: No Base64 data found.\n"},
      // Regression: the letter was replaced by 3 bytes of its signature.
      {{"decode", "letter.txt"},
       1,
       "tarvik-cli: letter.txt: warning: Unexpected end of file encountered: "
       "last few bytes may have been lost.\n"
       "tarvik-cli: letter.txt: The decoded content is in $$$$$$$$.$$$.\n"},
      {{"frobnicate", "good.txt"},
       2,
       "tarvik-cli: unknown command 'frobnicate'\n"
       "Try 'tarvik-cli --help' for more information.\n"},
      {{"encode"},
       2,
       "tarvik-cli: encode: missing FILE\n"
       "Try 'tarvik-cli --help' for more information.\n"},
      {{"decode", "-x", "good.txt"},
       2,
       "tarvik-cli: unknown option '-x'\n"
       "Try 'tarvik-cli --help' for more information.\n"},
      // Regression: the line said "option '-w'", which was not typed.
      {{"encode", "--raw", "--wrap=abc", "good.txt"},
       2,
       "tarvik-cli: option '--wrap' needs a number of columns (0 to "
       "2147483647), not 'abc'\n"
       "Try 'tarvik-cli --help' for more information.\n"},
      {{},
       2,
       "tarvik-cli: missing command (encode, decode or extract)\n"
       "Try 'tarvik-cli --help' for more information.\n"},
  };
  // The rows run in order in one directory, so a later row finds the outputs of the earlier ones.
  // A wrong status prints the row's expected error text, which tells which row it was.
  for (const auto& c : cases) {
    CliRun r = Cli(c.args);
    EXPECT_EQ(c.status, r.status) << c.err;
    EXPECT_EQ(c.err, r.err);
  }
  EXPECT_EQ("AB", ReadFile("s.bin"));
  // The input is intact because its decoded bytes went to the other file that the message names.
  EXPECT_EQ("Dear Bob,\r\n\r\n-- \r\nAlice\r\n", ReadFile("letter.txt"));
}

// Regression: an empty file's encoding gave no file back.
TEST_F(CliTest, AnEmptyFileRoundTrips) {
  WriteFile("empty.dat", "");
  ASSERT_EQ(0, Cli({"-q", "encode", "empty.dat"}).status);
  // With the original gone, empty.dat exists only if the decoding makes it. Its extension can come
  // only from what the encoding recorded, as the input is now called empty.b64.
  ASSERT_EQ(0, unlink("empty.dat"));
  CliRun r = Cli({"decode", "empty.b64"});
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("Decoded file is empty.dat.\n", r.out);
  EXPECT_EQ("", ReadFile("empty.dat"));
}

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
  // Each word gets a second argument. An option is followed by x, which must cause no complaint,
  // and the verb encode by -h, which turns the command into a request for its help.
  for (const char* a : {"--help", "-h", "encode", "--version"}) {
    // Compared as a std::string, since == between two char pointers would compare addresses and
    // not the text.
    CliRun r = Cli({a, a == std::string("encode") ? "-h" : "x"});
    EXPECT_EQ(0, r.status) << a;
    EXPECT_EQ("", r.err);
    if (a == std::string("--version"))
      EXPECT_EQ(std::string("tarvik-cli (Tarvik) ") + TARVIK_VERSION + "\n",
                r.out);
    else
      EXPECT_EQ(0u, r.out.find("Usage: tarvik-cli encode [OPTION]... FILE..."))
          << a;
  }
}

TEST_F(CliTest, ReasonsFollowTheWindowsText) {
  // The directory serves twice: as an input that is not a file, and as the name in the header of
  // in.txt, whose output then cannot be opened.
  ASSERT_EQ(0, mkdir("a-dir", 0755));
  WriteFile("in.txt", "Content-Type: text/plain; name=a-dir\r\n\r\nQUJD\r\n");
  CliRun r = Cli({"decode", "a-dir", "in.txt"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      // Before, "File not found. (Is a directory)" said two things at once.
      "tarvik-cli: a-dir: File not found.\n"
      "tarvik-cli: in.txt: Couldn't open file for output. (Is a directory)\n",
      r.err);
}

TEST_F(CliTest, OutputsGoIntoTheDirectoryOfMinusC) {
  ASSERT_EQ(0, mkdir("out", 0755));
  WriteFile("letter.txt", "Dear all");
  // Here -C follows the FILE and has its value as a separate argument; the next run joins them as
  // -Cout. Both must lead to the same directory.
  CliRun r = Cli({"encode", "letter.txt", "-C", "out"});
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("Encoded file is out/letter.b64.\n", r.out);
  // The output is the directory of -C with the name from the header. The input's own directory is
  // not added, or the result would be out/out/letter.txt.
  r = Cli({"-q", "decode", "-Cout", "out/letter.b64"});
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.out);
  EXPECT_EQ("Dear all", ReadFile("out/letter.txt"));
  // A section without a name still replaces its input, wherever -C points.
  WriteFile("bare.txt", "QUJD\r\n");
  r = Cli({"decode", "--directory=out", "bare.txt"});
  EXPECT_EQ("Decoded file is bare.txt.\n", r.out);
  EXPECT_EQ("ABC", ReadFile("bare.txt"));
  // No temporary and no second copy of an output may remain beside the two texts and the
  // directory.
  EXPECT_EQ((std::vector<std::string>{"bare.txt", "letter.txt", "out"}),
            ListDir());

  // When the directory itself is at fault, the message names it and not the FILE.
  r = Cli({"encode", "-C", "nowhere", "letter.txt"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "tarvik-cli: nowhere: Cannot write into this directory. (No such file "
      "or directory)\n",
      r.err);
}

TEST_F(CliTest, StandardInputAndOutput) {
  // The header is split around the name, so that the runs below differ only in the name put
  // between the two halves.
  const std::string kHeader =
      "Content-Type: text/plain; charset=US-ASCII; name=";
  const std::string kBody =
      "\r\nContent-transfer-encoding: base64\r\n\r\nSGVsbG8sIFdvcmxkIQ==\r\n";
  // Without --name, standard input is called stdin, both in the header and in the name of the
  // output.
  CliRun r = Cli({"encode", "-"}, "Hello, World!");
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("Encoded file is stdin.b64.\n", r.out);
  EXPECT_EQ(kHeader + "stdin" + kBody, ReadFile("stdin.b64"));

  // On standard output the encoding is all there is.
  r = Cli({"encode", "--name", "greeting.txt", "-o", "-", "-"},
          "Hello, World!");
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ(kHeader + "greeting.txt" + kBody, r.out);

  WriteFile("hello.txt", "Hello, World!");
  // -o changes only where the encoding goes: the header still carries hello.txt.
  r = Cli({"encode", "-o", "mine.txt", "hello.txt"});
  EXPECT_EQ("Encoded file is mine.txt.\n", r.out);
  EXPECT_EQ(kHeader + "hello.txt" + kBody, ReadFile("mine.txt"));
  // The run with -o - must not have left a greeting.b64, nor the last one a hello.b64 beside
  // mine.txt.
  EXPECT_EQ((std::vector<std::string>{"hello.txt", "mine.txt", "stdin.b64"}),
            ListDir());
}

// An output's name keeps eight characters of the input's and drops its directory, so all three
// inputs here encode to report_2.b64.
TEST_F(CliTest, TwoFilesOfOneEncodedNameAreRefusedWithoutForce) {
  ASSERT_EQ(0, mkdir("b", 0755));
  WriteFile("report_2023.pdf", "old");
  WriteFile("report_2024.pdf", "new");
  WriteFile("b/report_2023.pdf", "other");
  CliRun r = Cli({"encode", "report_2023.pdf", "b/report_2023.pdf"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "tarvik-cli: b/report_2023.pdf: its encoding report_2.b64 would "
      "replace that of report_2023.pdf (--force lets it); nothing was "
      "written.\n",
      r.err);
  // The clash is found before any writing starts: even the first of the two files has no output.
  EXPECT_FALSE(Exists("report_2.b64"));
  r = Cli({"encode", "--force", "report_2023.pdf", "report_2024.pdf"});
  EXPECT_EQ(0, r.status);
  // bmV3 is "new" in Base64, so under --force the later file's encoding is the one that stays.
  EXPECT_NE(std::string::npos, ReadFile("report_2.b64").find("bmV3"));
}

// The path has 59 + 1 + 60 + 4 = 124 characters, more than the 80 given to the window's edit
// field, and must be neither cut nor refused.
TEST_F(CliTest, PathsLongerThanTheWindowsField) {
  std::string deep =
      "a-directory-with-a-rather-long-name-to-pass-the-field-limit";
  ASSERT_EQ(0, mkdir(deep.c_str(), 0755));
  std::string path = deep + "/" + std::string(60, 'f') + ".dat";
  WriteFile(path, "QUJD\r\n");
  CliRun r = Cli({"decode", path});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("Decoded file is " + path + ".\n", r.out);
  EXPECT_EQ("ABC", ReadFile(path));
  r = Cli({"encode", path});
  // The sixty letters are cut to eight, and the encoding goes into the current directory, not
  // beside its input.
  EXPECT_EQ("Encoded file is ffffffff.b64.\n", r.out);
}

// The line stays one short of the width, so the terminal's last column is never filled: 59
// characters for 60 columns, 19 for 20. A width of 0 gives an empty line.
TEST(ProgressLine, FiguresAndAWidthThatNeverWraps) {
  // Sizes count in millions of bytes: 512000000 bytes in 0.6 seconds are 853 MB/s. With the total
  // unknown (-1) the line has no percentage: 1234567 bytes in 2 seconds show as 1.2 MB at 0.6
  // MB/s.
  const struct {
    const char* file;
    long long done, total;
    double seconds;
    int columns;
    const char* line;
  } cases[] = {
      {"big.iso", 512000000, 2048000000, 0.6, 80,
       "tarvik-cli: big.iso: 512 of 2048 MB (25%), 853 MB/s"},
      {"-", 1234567, -1, 2, 80, "tarvik-cli: -: 1.2 MB, 0.6 MB/s"},
      {"a", 0, 5, 1, 80, "tarvik-cli: a: 0.0 of 0.0 MB (0%), 0.0 MB/s"},
      // Too long: the name loses its start, the figures stay.
      {"/a/very/long/path/to/big.iso", 512000000, 2048000000, 1, 60,
       "tarvik-cli: ...h/to/big.iso: 512 of 2048 MB (25%), 512 MB/s"},
      // No room for the figures: the line loses its end.
      {"big.iso", 512000000, 2048000000, 1, 20, "tarvik-cli: big.iso"},
      // Cut before a character of two bytes, not inside it.
      {"\xc3\xa9t\xc3\xa9", 1, 1, 1, 16, "tarvik-cli: \xc3\xa9t"},
      {"x", 1, 1, 1, 0, ""},
      // Before, a line break in the name broke the line in two.
      {"a\nb\tc", 0, -1, 1, 80, "tarvik-cli: a\\nb\\tc: 0.0 MB, 0.0 MB/s"},
  };
  // The width is printed with the name because big.iso appears in two rows, at 80 and at 20
  // columns.
  for (const auto& c : cases)
    EXPECT_EQ(c.line,
              ProgressLine(c.file, c.done, c.total, c.seconds, c.columns))
        << c.file << " " << c.columns;
}

// Flattens each parsed command line into one string, so that a single comparison covers the verb,
// the files and the options together, and a refused line becomes its error text in the same
// column.
TEST(CommandLine, OptionsAnywhereBeforeTheirEnd) {
  // The verb appears as its number: in these rows 2 is encode, 4 extract, 0 help and 1 version. So
  // "2|a,b|d|1000" means: encode a and b into d, quietly.
  struct {
    std::vector<std::string> args;
    std::string parsed;  // verb|files|dir|q f l o[|format], or "error: ..."
  } cases[] = {
      {{"encode", "a", "b"}, "2|a,b||0000"},
      {{"-q", "encode", "a", "-C", "d", "b"}, "2|a,b|d|1000"},
      {{"encode", "-qCd", "a"}, "2|a|d|1000"},
      {{"encode", "--directory", "d", "--quiet", "a"}, "2|a|d|1000"},
      {{"encode", "--force", "--", "-q", "-"}, "2|-q,-||0100"},
      {{"extract", "--list", "--overwrite", "-"}, "4|-||0011| p= t= n="},
      {{"decode", "a", "--help"}, "0|||0000"},
      {{"-V", "nonsense"}, "1|||0000"},
      {{"encode", "--force=yes", "a"},
       "error: option '--force' takes no value"},
      {{"decode", "--force", "a"},
       "error: decode: unknown option '--force' (an option of encode)"},
      {{"encode", "a", "-C"}, "error: option '-C' needs a directory"},
      {{"encode", "-C", "", "a"}, "error: option '-C' needs a directory"},
      {{"encode", "--frob", "a"}, "error: unknown option '--frob'"},
      {{"encode", "-qz", "a"}, "error: unknown option '-z'"},
      {{"--", "encode", "a"}, "2|a||0000"},
      {{"enc", "a"}, "error: unknown command 'enc'"},
      {{"decode"}, "error: decode: missing FILE"},
      {{"encode", "-o", "x", "a", "b"},
       "error: encode: option '-o' takes one FILE"},
      {{"encode", "-o"}, "error: option '-o' needs a file"},
      {{"decode", "-o", "x", "a"},
       "error: decode: unknown option '-o' (an option of encode)"},
      {{"encode", "-", "-"},
       "error: encode: '-' (standard input) given more than once"},
      // Before, decode took "-" for a file and said "-: File not found.".
      {{"decode", "-"},
       "error: decode: '-' (standard input) is not read by decode, but by "
       "extract ('./-' is a file named -)"},
      {{"encode", "--raw", "a"}, "2|a||0000|raw 76"},
      {{"encode", "--raw", "-w", "0", "--crlf", "a"}, "2|a||0000|raw 0 crlf"},
      {{"encode", "--wrap=000120", "--raw", "a"}, "2|a||0000|raw 120"},
      {{"encode", "-w76", "a"}, "error: encode: option '-w' needs --raw"},
      {{"encode", "--mail", "--crlf", "a"},
       "error: encode: option '--crlf' needs --raw (--mail writes lines of "
       "76 with CR LF)"},
      {{"encode", "--raw", "-w", "-1", "a"},
       "error: option '-w' needs a number of columns (0 to 2147483647), not "
       "'-1'"},
      // Before, widths of more than six digits were refused.
      {{"encode", "--raw", "-w", "1000000", "a"}, "2|a||0000|raw 1000000"},
      {{"encode", "--raw", "-w", "00000000", "a"}, "2|a||0000|raw 0"},
      {{"encode", "--raw", "-w", "2147483648", "a"},
       "error: option '-w' needs a number of columns (0 to 2147483647), not "
       "'2147483648'"},
      {{"encode", "--mail", "a"}, "2|a||0000|mail"},
      // Before, a prefix of a long option was an unknown option.
      {{"encode", "--dir", "d", "--q", "a"}, "2|a|d|1000"},
      {{"encode", "--dir=d", "--fo", "a"}, "2|a|d|0100"},
      {{"extract", "--li", "--ov", "-"}, "4|-||0011| p= t= n="},
      // Each value of a choice kept, in order; encode's --name is one name.
      {{"extract", "--part", "2", "--part=3.1,4", "--type", "image/*", "--na",
        "*.pdf", "--name=*.PDF", "a"},
       "4|a||0000| p=2;3.1,4 t=image/* n=*.pdf;*.PDF"},
      {{"extract", "-qO", "--me", "--te", "a"}, "4|a||1000|Omt p= t= n="},
      {{"extract", "--js", "a"}, "4|a||0000|j p= t= n="},
      {{"-j", "8", "encode", "a"}, "2|a||0000"},
      {{"encode", "--jobs=x", "a"},
       "error: option '--jobs' needs a number of jobs (0 to 9999; 0: one for "
       "each processor), not 'x'"},
      {{"decode", "-j", "-1", "a"},
       "error: option '-j' needs a number of jobs (0 to 9999; 0: one for each "
       "processor), not '-1'"},
      {{"extract", "--t", "a"},
       "error: option '--t' is ambiguous (--text or --type)"},
      // A prefix that two verbs' options share is the option of the verb.
      {{"extract", "--m", "a"}, "4|a||0000|m p= t= n="},
      {{"encode", "--m", "a"}, "2|a||0000|mail"},
      {{"--m", "encode", "a"},
       "error: option '--m' is ambiguous (--mail or --messages)"},
      {{"extract", "-O", "--list", "a"},
       "error: extract: options '-O' and '--list' exclude each other"},
      {{"extract", "--stdout", "--json", "a"},
       "error: extract: options '--stdout' and '--json' exclude each other"},
      {{"extract", "--std", "-C", "d", "a"},
       "error: extract: options '--stdout' and '-C' exclude each other"},
      {{"extract", "-O", "--overwrite", "a"},
       "error: extract: options '-O' and '--overwrite' exclude each other"},
      {{"encode", "--part", "2", "a"},
       "error: encode: unknown option '--part' (an option of extract)"},
      {{"decode", "--name", "x", "a"},
       "error: decode: unknown option '--name' (an option of encode and "
       "extract)"},
      {{"encode", "--ra", "--wr=8", "--cr", "a"}, "2|a||0000|raw 8 crlf"},
      {{"encode", "--ma", "-"}, "2|-||0000|mail"},
      {{"decode", "a", "--he"}, "0|||0000"},
      {{"--vers"}, "1|||0000"},
      {{"encode", "--", "--dir", "a"}, "2|--dir,a||0000"},
      {{"encode", "--mail", "--raw", "a"},
       "error: encode: options '--mail' and '--raw' exclude each other"},
      {{"extract", "--mail", "a"},
       "error: extract: unknown option '--mail' (an option of encode)"},
  };
  for (const auto& c : cases) {
    // Fresh for every row, so that no option of one command line carries over into the next.
    CommandLine line;
    std::string error, parsed;
    if (ParseCommandLine(c.args, &line, &error)) {
      parsed = std::to_string(line.verb) + "|";
      for (size_t i = 0; i < line.files.size(); ++i)
        parsed += (i ? "," : "") + line.files[i];
      // The four flags print as one digit each, in the order quiet, force, list, overwrite: --list
      // with --overwrite gives 0011.
      parsed += "|" + line.dir + "|" + std::to_string(line.quiet) +
                std::to_string(line.force) + std::to_string(line.list) +
                std::to_string(line.overwrite);
      // The width is printed as a number, which shows the 76 used when -w is absent, and that
      // leading zeros do not matter: 000120 becomes 120.
      if (line.raw)
        parsed +=
            "|raw " + std::to_string(line.width) + (line.crlf ? " crlf" : "");
      if (line.mail) parsed += "|mail";
      // Values are joined with semicolons because a value can itself hold a comma: --part 2 and
      // --part=3.1,4 become 2;3.1,4, still recognizable as two.
      auto joined = [](const std::vector<std::string>& v) {
        std::string j;
        for (const std::string& e : v) j += (j.empty() ? "" : ";") + e;
        return j;
      };
      // Added for extract alone, and the three lists even when empty, so its rows end in "p= t=
      // n=". The letters stand in a fixed order, j, O, m, t, whatever was typed: -qO --me --te
      // gives 1000 and then Omt.
      if (line.verb == CommandLine::kExtract)
        parsed += std::string("|") + (line.json ? "j" : "") +
                  (line.to_stdout ? "O" : "") + (line.messages ? "m" : "") +
                  (line.text ? "t" : "") + " p=" + joined(line.parts) +
                  " t=" + joined(line.types) + " n=" + joined(line.names);
    } else {
      parsed = "error: " + error;
    }
    EXPECT_EQ(c.parsed, parsed) << c.args.size();
  }
}

// Each usage error names the option as it was typed: its letter, or its
// long name, whole, for the long name or any prefix of it.
TEST(CommandLine, ErrorsNameTheOptionAsTyped) {
  // A prefix that fits one option is reported by the whole name, without its value: --wr=x becomes
  // '--wrap'. One that fits several options, or none, stays as typed, as '--o' does. In a cluster
  // such as -qx only the letter at fault is named.
  struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      // Regression: each of these five said "-w", "-o" or "-C".
      {{"encode", "--raw", "--wrap=abc", "a"},
       "option '--wrap' needs a number of columns (0 to 2147483647), not "
       "'abc'"},
      {{"encode", "--wrap=76", "a"}, "encode: option '--wrap' needs --raw"},
      {{"encode", "--output=x", "a", "b"},
       "encode: option '--output' takes one FILE"},
      {{"decode", "--output=x", "a"},
       "decode: unknown option '--output' (an option of encode)"},
      {{"encode", "a", "--directory="},
       "option '--directory' needs a directory"},
      {{"encode", "--raw", "-w", "abc", "a"},
       "option '-w' needs a number of columns (0 to 2147483647), not 'abc'"},
      {{"encode", "--raw", "-wabc", "a"},
       "option '-w' needs a number of columns (0 to 2147483647), not 'abc'"},
      // The last of two spellings is the one whose value is wrong.
      {{"encode", "--raw", "--wrap=9", "-w", "x", "a"},
       "option '-w' needs a number of columns (0 to 2147483647), not 'x'"},
      {{"encode", "--raw", "-w", "9", "--wr=x", "a"},
       "option '--wrap' needs a number of columns (0 to 2147483647), not "
       "'x'"},
      {{"encode", "a", "--dir"}, "option '--directory' needs a directory"},
      {{"encode", "a", "--out"}, "option '--output' needs a file"},
      {{"encode", "--fo=yes", "a"}, "option '--force' takes no value"},
      {{"decode", "--for", "a"},
       "decode: unknown option '--force' (an option of encode)"},
      // Ambiguous before the verb, or for a verb that takes neither.
      {{"--o", "extract", "a"},
       "option '--o' is ambiguous (--output or --overwrite)"},
      {{"decode", "--o=x", "a"},
       "option '--o' is ambiguous (--output or --overwrite)"},
      {{"encode", "--outputs=x", "a"}, "unknown option '--outputs'"},
      {{"encode", "--=x", "a"}, "unknown option '--'"},
      {{"encode", "-qx", "a"}, "unknown option '-x'"},
  };
  for (const auto& c : cases) {
    CommandLine line;
    std::string error;
    // Every row must be refused. The text is then compared whole, so a leading "encode: " or
    // "decode: " counts as part of the message.
    EXPECT_FALSE(ParseCommandLine(c.args, &line, &error)) << c.error;
    EXPECT_EQ(c.error, error);
  }
}

}  // namespace

namespace {

// Ctrl-C (SIGINT) during an encoding whose progress line shows: the run
// stops at its next block, erases the line, leaves no output and no
// temporary, and exits 130. Before, the signal killed it with the line left
// on the terminal.
class InterruptTest : public TempDirTest {};

// Standard error goes to the pseudoterminal and standard output to a file, so the screen collected
// below holds nothing but the progress line and what follows it.
TEST_F(InterruptTest, CtrlCStopsErasesTheLineAndExits130) {
  // The input comes slowly, a block at a time, until the test has seen
  // the progress line; the run then stops at the next block.
  SlowFifo fifo("slow.fifo");
  ASSERT_TRUE(fifo.ok());
  // The test reads from terminal; side is the end that the child holds as its standard error.
  int terminal, side;
  ASSERT_EQ(0, openpty(&terminal, &side, nullptr, nullptr, nullptr));
  int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = fork();
  // The child only swaps its streams and becomes the program. If execl fails, _exit ends it
  // without running the exit handlers copied from the test, and 127 does not pass the check for
  // 130.
  if (pid == 0) {
    dup2(out, 1);
    dup2(side, 2);  // the progress line's terminal
    execl(TARVIK_CLI, TARVIK_CLI, "encode", "slow.fifo", nullptr);
    _exit(127);
  }
  // The parent has to drop its own copy of side: while one is open, reading terminal after the
  // child's end would wait instead of ending.
  close(side);
  close(out);
  std::string screen;
  char buf[512];
  // The text can arrive in pieces, so the search covers everything read so far. Each wait is
  // limited to 30 seconds: a silent program ends the loop and fails the check after it, instead of
  // hanging the test.
  while (screen.find("tarvik-cli: slow.fifo: ") == std::string::npos) {
    pollfd p{terminal, POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0) break;
    ssize_t n = read(terminal, buf, sizeof buf);
    if (n <= 0) break;
    screen.append(buf, n);
  }
  ASSERT_NE(std::string::npos, screen.find("tarvik-cli: slow.fifo: "))
      << screen;
  // Sent only once the line has been seen, so the signal meets a conversion at work and a line
  // that needs erasing.
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  // Collects what was written after the signal. On Linux the read fails once the last copy of side
  // is closed and the buffer is empty, and that ends the loop.
  for (ssize_t n; (n = read(terminal, buf, sizeof buf)) > 0;)
    screen.append(buf, n);
  close(terminal);
  // A shell shows 130 for a program killed by SIGINT too. Only WIFEXITED tells the program's own
  // exit from such a death.
  ASSERT_TRUE(WIFEXITED(status)) << "killed by " << WTERMSIG(status);
  // 128 plus 2, the number of SIGINT, as shells count it.
  EXPECT_EQ(130, WEXITSTATUS(status));
  // The last four bytes: a return to the start of the line, then the terminal sequence that erases
  // to its end. The check above ensures that the screen holds at least that many.
  EXPECT_EQ("\r\033[K", screen.substr(screen.size() - 4)) << screen;
  // Only what the test itself made is left: no encoding of slow.fifo and no temporary.
  EXPECT_EQ((std::vector<std::string>{"out.txt", "slow.fifo"}), ListDir());
  // A stopped run must not announce an encoded file either.
  EXPECT_EQ("", ReadFile("out.txt"));
}

}  // namespace
