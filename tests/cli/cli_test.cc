// The built tarvik-cli: its lines on standard output and standard error, and
// its exit status.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

std::string Drain(int fd) {
  std::string s;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, n);
  close(fd);
  return s;
}

// Runs tarvik-cli with `args` in the current directory.
CliRun Cli(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string prog = TARVIK_CLI;
  argv.push_back(&prog[0]);
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  int out[2], err[2];
  EXPECT_EQ(0, pipe(out));
  EXPECT_EQ(0, pipe(err));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  pid_t pid;
  EXPECT_EQ(0, posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv.data(),
                           environ));
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  CliRun r;
  r.out = Drain(out[0]);
  r.err = Drain(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class CliTest : public TempDirTest {};

TEST_F(CliTest, EncodeAndDecodeEachFileInTurn) {
  WriteFile("HELLO.TXT", "Hello, World!");
  WriteFile("notes.text", "n");
  CliRun r = Cli({"encode", "HELLO.TXT", "nosuch.txt", "notes.text"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("Encoded file is HELLO.b64.\nEncoded file is notes.b64.\n", r.out);
  EXPECT_EQ("nosuch.txt: File not found.\n", r.err);
  EXPECT_EQ(
      "Content-Type: text/plain; charset=US-ASCII; name=HELLO.TXT\r\n"
      "Content-transfer-encoding: base64\r\n\r\nSGVsbG8sIFdvcmxkIQ==\r\n",
      ReadFile("HELLO.b64"));

  ASSERT_EQ(0, unlink("HELLO.TXT"));
  r = Cli({"decode", "HELLO.b64", "notes.b64"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("Decoded file is HELLO.TXT.\nDecoded file is notes.tex.\n", r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ("Hello, World!", ReadFile("HELLO.TXT"));
  EXPECT_EQ("n", ReadFile("notes.tex"));
}

TEST_F(CliTest, ExitStatus) {
  WriteFile("short.txt", "Content-Type: text/plain; name=s.bin\r\n\r\nQUJ\r\n");
  WriteFile("cut.txt",
            "Content-Type: text/plain; name=c.bin\r\n\r\nQUJ\r\n\r\n");
  WriteFile(
      "bad.txt",
      "Content-Type: text/plain; name=b.bin\r\n\r\nQUJD\r\n!\r\nQUJD\r\n");
  WriteFile("good.txt", "Content-Type: text/plain; name=g.bin\r\n\r\nQUJD\r\n");
  struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"decode", "good.txt"}, 0, ""},
      {{"decode", "short.txt"},
       3,
       "Error: Unexpected end of file encountered: last few bytes may have "
       "been lost.\n"},
      {{"decode", "cut.txt", "good.txt"},
       3,
       "Error: Unexpected end of section: last few bytes may have been "
       "lost.\n"},
      {{"decode", "short.txt", "bad.txt"},
       1,
       "Error: Unexpected end of file encountered: last few bytes may have "
       "been lost.\n"
       "Error: Couldn't open file for output.\n"},
      {{"frobnicate", "good.txt"}, 2, ""},
      {{"encode"}, 2, ""},
      {{}, 2, ""},
  };
  for (const auto& c : cases) {
    CliRun r = Cli(c.args);
    EXPECT_EQ(c.status, r.status) << c.args.size();
    if (c.status == 2)
      EXPECT_EQ(0u, r.err.find("usage: tarvik-cli")) << r.err;
    else
      EXPECT_EQ(c.err, r.err);
  }
  EXPECT_EQ("AB", ReadFile("s.bin"));
}

TEST_F(CliTest, HelpGoesToStandardOutput) {
  CliRun r = Cli({"--help"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(0u, r.out.find("usage: tarvik-cli encode FILE..."));
  EXPECT_EQ("", r.err);
}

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
  EXPECT_EQ("Encoded file is ffffffff.b64.\n", r.out);
}

}  // namespace
