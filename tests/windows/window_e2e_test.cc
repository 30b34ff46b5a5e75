// tarvik.exe, the build for Windows, under Wine on Xvfb, driven by xdotool:
// its window is laid out as the Linux window is at scale 1 (the logo, the
// field, the five buttons and the prompt found in both pictures, within a
// few pixels), and typing a path, Encode, the box, Decode, the box and Quit
// do what they do on Linux, and so does a file dropped on the window. The Linux
// window's picture is doc/window.png, which the Linux end-to-end test holds
// pixel for pixel to the live window. Skipped (77) with a line where Wine, Xvfb
// or the cross build is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/base64_model.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_session.h"
#include "tests/window/screenshot.h"
#include "tests/window/xdnd_source.h"

namespace {

const uint32_t kBackground = 0xC0C0C0;  // the class's light grey brush

// Where pixels that `wanted` takes lie in `shot` within the rectangle
// [x0, x1) x [y0, y1).
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right, bottom: past it
  bool found = false;
};

template <class Wanted>
Box Find(const Screenshot& shot, int x0, int y0, int x1, int y1,
         Wanted wanted) {
  Box b;
  for (int y = std::max(0, y0); y < std::min(shot.height, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(shot.width, x1); ++x) {
      if (!wanted(shot.At(x, y))) continue;
      if (!b.found) b = Box{x, y, x + 1, y + 1, true};
      b.left = std::min(b.left, x);
      b.top = std::min(b.top, y);
      b.right = std::max(b.right, x + 1);
      b.bottom = std::max(b.bottom, y + 1);
    }
  }
  return b;
}

// The parts of the window as both pictures show them: where each is
// looked for, and what its pixels are.
struct Part {
  const char* name;
  int x0, y0, x1, y1;
  bool (*wanted)(uint32_t);
};

bool Blue(uint32_t c) { return c == 0x0000FF; }
bool White(uint32_t c) { return c == 0xFFFFFF; }
bool Black(uint32_t c) { return c == 0x000000; }
bool NotBackground(uint32_t c) { return c != kBackground; }

// The controls at the positions TMyWindow gives them, with 4 pixels around
// each for a frame drawn outside.
const Part kParts[] = {
    {"the logo", 0, 0, 397, 60, Blue},
    {"the field", 10, 55, 250, 105, White},
    {"Encode", 16, 126, 129, 164, NotBackground},
    {"Decode", 141, 126, 254, 164, NotBackground},
    {"Help", 266, 126, 379, 164, NotBackground},
    {"Browse", 266, 56, 379, 94, NotBackground},
    {"Quit", 266, 91, 379, 129, NotBackground},
};

// How far the same part may lie in the two pictures.
const int kSlack = 3;

bool Painted(const Screenshot& s) {
  return s.width >= 390 && s.height >= 165 &&
         Find(s, 20, 0, 370, 50, Blue).found &&
         Find(s, 20, 96, 235, 115, Black).found &&
         s.At(127, 92) == 0xFFFFFF;  // below any text
}

class WindowUnderWineTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    log_ = dir_ + "/x.log";
    WriteFile(log_, "");
    // Wine's desktop lives on the display that its prefix was started on
    // (tests/windows/wine.sh start).
    std::string display = ReadFile(WINE_PREFIX "/display");
    while (!display.empty() && display.back() == '\n') display.pop_back();
    ASSERT_TRUE(x_.Use(display, log_, dir_ + "/xdotool.out"))
        << "no X display \"" << display << "\" for the Wine prefix\n"
        << ReadFile(log_);
  }
  void TearDown() override {
    Stop(program_);
    TempDirTest::TearDown();
  }

  // Starts tarvik.exe with `args` under Wine and waits for its painted
  // window, whose picture goes to *shot; 0 when it did not come.
  unsigned long StartTarvik(Screenshot* shot,
                            const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv = {FindProgram("wine"), TARVIK_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    program_ = Spawn(argv,
                     {"DISPLAY=" + x_.display(), "WINEPREFIX=" WINE_PREFIX,
                      "WINEDEBUG=-all"},
                     log_);
    unsigned long main = x_.AwaitWindow("Tarvik");
    if (!main) return 0;
    if (!WaitFor([&] {
          return CaptureWindow(x_.display(), main, shot) && Painted(*shot);
        }))
      return 0;
    return main;
  }

  // Puts `text` in the edit field as a user would: click, select what is
  // there (Windows' classic field has no Ctrl+A), type.
  void TypeIntoField(unsigned long window, const std::string& text) {
    x_.ClickAt(window, 127, 82);
    x_.Xdotool({"key", "End", "shift+Home", "BackSpace"});
    x_.Xdotool({"type", "--delay", "5", "--", text});
  }

  // Waits for the box titled `caption`, presses its OK button and waits
  // until it is gone.
  ::testing::AssertionResult CloseBox(const std::string& caption) {
    unsigned long box = x_.AwaitWindow(caption);
    if (!box)
      return ::testing::AssertionFailure() << "no box \"" << caption << "\"\n"
                                           << ReadFile(log_);
    std::pair<int, int> size = x_.Size(box);
    x_.ClickAt(box, size.first / 2, size.second - 25);  // OK
    if (!WaitFor([&] { return x_.FindWindow(caption) == 0; }))
      return ::testing::AssertionFailure() << "the box stayed: " << caption;
    return ::testing::AssertionSuccess();
  }

  XSession x_;
  std::string log_;
  pid_t program_ = -1;
};

TEST_F(WindowUnderWineTest, LaidOutAsOnLinuxAndEncodesDecodesAndQuits) {
  std::string sample;
  for (int i = 0; i < 200; ++i)
    sample += static_cast<char>((i * 37 + 11) ^ (i >> 2));
  sample += std::string("\r\n\x1A\0", 4);
  ASSERT_EQ(0, mkdir("data", 0755));
  WriteFile("data/sample.bin", sample);

  Screenshot wine, linux_window;
  unsigned long main = StartTarvik(&wine);
  ASSERT_NE(0u, main) << "no painted main window\n" << ReadFile(log_);
  EXPECT_TRUE(WritePng(wine, WINE_SCREENSHOT_PATH));
  ASSERT_TRUE(ReadPng(LINUX_WINDOW_PICTURE, &linux_window));

  // The client areas: Windows' caption is a pixel or two off the classic
  // 20.
  EXPECT_EQ(linux_window.width, wine.width);
  EXPECT_NEAR(linux_window.height, wine.height, kSlack);
  EXPECT_EQ(kBackground, wine.At(5, 5));
  EXPECT_EQ(kBackground, wine.At(380, 60));
  for (const Part& p : kParts) {
    Box a = Find(linux_window, p.x0, p.y0, p.x1, p.y1, p.wanted);
    Box b = Find(wine, p.x0, p.y0, p.x1, p.y1, p.wanted);
    ASSERT_TRUE(a.found && b.found) << p.name;
    EXPECT_NEAR(a.left, b.left, kSlack) << p.name;
    EXPECT_NEAR(a.top, b.top, kSlack) << p.name;
    EXPECT_NEAR(a.right, b.right, kSlack) << p.name;
    EXPECT_NEAR(a.bottom, b.bottom, kSlack) << p.name;
  }
  // The prompt, in Windows' System font, which is wider than the Linux
  // window's: the same centre and line.
  Box a = Find(linux_window, 0, 96, 260, 125, Black);
  Box b = Find(wine, 0, 96, 260, 125, Black);
  ASSERT_TRUE(a.found && b.found);
  EXPECT_NEAR(a.left + a.right, b.left + b.right, 2 * kSlack);
  EXPECT_NEAR(a.top, b.top, kSlack);
  EXPECT_NEAR(a.bottom, b.bottom, kSlack);

  TypeIntoField(main, "data/sample.bin");
  x_.ClickAt(main, 72, 145);  // Encode
  ASSERT_TRUE(CloseBox("Encode complete."));
  EXPECT_EQ(
      "Content-Type: text/plain; charset=US-ASCII; name=sample.bin\r\n"
      "Content-transfer-encoding: base64\r\n\r\n" +
          ModelBody(sample),
      ReadFile("sample.b64"));

  TypeIntoField(main, "sample.b64");
  x_.ClickAt(main, 197, 145);  // Decode
  ASSERT_TRUE(CloseBox("Decode complete."));
  EXPECT_EQ(sample, ReadFile("sample.bin"));

  // A file dropped from a file manager goes into the field as if chosen
  // with Browse: its folder becomes the current one, where Encode writes.
  std::string error;
  ASSERT_TRUE(XdndDrop(x_.display(), main, 127, 82, "text/uri-list",
                       "file://" + dir_ + "/data/sample.bin\r\n", &error))
      << error;
  x_.ClickAt(main, 72, 145);  // Encode
  ASSERT_TRUE(CloseBox("Encode complete."));
  EXPECT_EQ(ReadFile("sample.b64"), ReadFile("data/sample.b64"));

  x_.ClickAt(main, 322, 110);  // Quit
  int status = WaitExit(program_);
  ASSERT_NE(-1, status) << "tarvik.exe did not end\n" << ReadFile(log_);
  program_ = -1;
  ASSERT_TRUE(WIFEXITED(status)) << ReadFile(log_);
  EXPECT_EQ(0, WEXITSTATUS(status)) << ReadFile(log_);
  EXPECT_EQ(0u, x_.FindWindow("Tarvik"));
}

// "tarvik.exe FILE", as Explorer's Open with starts it: FILE is in the
// field as if chosen with Browse, so the outputs go beside it. And Help.
TEST_F(WindowUnderWineTest, StartsWithTheFileItIsGivenAndShowsOneHelp) {
  ASSERT_EQ(0, mkdir("data", 0755));
  WriteFile("data/given.txt", "given\n");
  Screenshot shot;
  unsigned long main = StartTarvik(&shot, {"data/given.txt"});
  ASSERT_NE(0u, main) << "no painted main window\n" << ReadFile(log_);
  x_.ClickAt(main, 72, 145);  // Encode
  ASSERT_TRUE(CloseBox("Encode complete."));
  EXPECT_TRUE(Exists("data/given.b64"));

  // Help opens the viewer with the help text, once however often it is
  // clicked; the viewer closes as any window does.
  x_.ClickAt(main, 322, 145);  // Help
  unsigned long viewer = x_.AwaitWindow("Tarvik Help");
  ASSERT_NE(0u, viewer) << ReadFile(log_);
  x_.Xdotool({"windowmove", "--sync", std::to_string(viewer), "450", "300"});
  Screenshot help;
  EXPECT_TRUE(WaitFor([&] {
    return CaptureWindow(x_.display(), viewer, &help) &&
           Find(help, 0, 0, help.width, 60, Black).found;
  })) << "the viewer shows no text";
  x_.ClickAt(main, 322, 145);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::string viewers =
      x_.Xdotool({"search", "--onlyvisible", "--name", "^Tarvik Help$"});
  EXPECT_EQ(1, std::count(viewers.begin(), viewers.end(), '\n')) << viewers;
  ASSERT_TRUE(AskToClose(x_.display(), viewer));
  EXPECT_TRUE(WaitFor([&] { return x_.FindWindow("Tarvik Help") == 0; }));

  x_.ClickAt(main, 322, 110);  // Quit
  EXPECT_EQ(0, WaitExit(program_)) << ReadFile(log_);
  program_ = -1;
}

// Why the test cannot run here, or "" when it can.
std::string Missing() {
  if (FindProgram("wine").empty() || access("/usr/lib/wine/wine64", X_OK) != 0)
    return "Wine is not installed (scripts/install-deps --windows installs it)";
  if (!XSession::Available())
    return "Xvfb or xdotool is not installed (scripts/install-deps --test "
           "installs them)";
  if (access(TARVIK_EXE, F_OK) != 0 &&
      FindProgram("x86_64-w64-mingw32-g++-posix").empty())
    return "the cross compiler x86_64-w64-mingw32-g++-posix is not installed, "
           "so " TARVIK_EXE
           " is not built (scripts/install-deps --windows installs it)";
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string missing = Missing();
  if (!missing.empty()) {
    std::printf("SKIPPED: %s\n", missing.c_str());
    return 77;
  }
  if (access(TARVIK_EXE, F_OK) != 0) {
    std::printf("%s is missing: make windows builds it\n", TARVIK_EXE);
    return 1;
  }
  return RUN_ALL_TESTS();
}
