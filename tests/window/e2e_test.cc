// The real tarvik program in a real X server: Xvfb on a free display, driven
// by xdotool. Types a path, encodes it, closes the completion box, checks the
// encoded file byte for byte, decodes it, checks the decoded file, quits, and
// checks the exit status. Saves a screenshot of the main window in the build
// folder. Installed under a prefix of its own, finds its help file, and
// opens one help viewer however often Help is clicked. Decoding a mail asks
// first, and the question's keys choose extract, the classic rules or
// nothing. The keyboard alone reaches every control; boxes are as wide as
// their captions and dialogs to the window manager, and leave the window
// painted whole; every window follows the scale; Browse takes a path typed
// at any speed; a long conversion shows its progress in the title and stops
// when asked. Every wait is bounded.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/base64_model.h"
#include "tests/support/sample_mail.h"
#include "tests/support/slow_fifo.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_session.h"
#include "tests/window/screenshot.h"
#include "tests/window/xdnd_source.h"

namespace {

bool AwaitPainted(const std::string& display, unsigned long main, int scale,
                  Screenshot* shot);
int Differences(const Screenshot& a, const Screenshot& b, int x0, int y0,
                int x1, int y1);

class EndToEndTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (!XSession::Available())
      GTEST_SKIP() << "Xvfb or xdotool is missing (scripts/install-deps "
                      "--test installs them): the real window is not tried";
    log_ = dir_ + "/x.log";
    ASSERT_TRUE(x_.Start(log_, dir_ + "/xdotool.out"))
        << "Xvfb gave no display:\n"
        << Log();
    display_ = x_.display();
  }

  void TearDown() override {
    Stop(program_);
    TempDirTest::TearDown();
  }

  std::string Log() { return Exists(log_) ? ReadFile(log_) : ""; }

  std::string Xdotool(const std::vector<std::string>& args,
                      int* status = nullptr) {
    return x_.Xdotool(args, status);
  }
  unsigned long FindWindow(const std::string& name) {
    return x_.FindWindow(name);
  }
  unsigned long AwaitWindow(const std::string& name) {
    return x_.AwaitWindow(name);
  }
  void ClickAt(unsigned long window, int x, int y) { x_.ClickAt(window, x, y); }

  // Puts `text` in the edit field as a user would: click, select all, type.
  void TypeIntoField(unsigned long window, const std::string& text) {
    ClickAt(window, 127, 82);
    Xdotool({"key", "ctrl+a", "BackSpace"});
    Xdotool({"type", "--delay", "5", "--", text});
  }

  // Waits for the box titled `caption`, then presses its OK button and
  // waits until it is gone.
  ::testing::AssertionResult CloseBox(const std::string& caption) {
    unsigned long box = AwaitWindow(caption);
    if (!box)
      return ::testing::AssertionFailure() << "no box \"" << caption << "\"\n"
                                           << Log();
    std::string geometry =
        Xdotool({"getwindowgeometry", "--shell", std::to_string(box)});
    int width = std::atoi(geometry.c_str() + geometry.find("WIDTH=") + 6);
    int height = std::atoi(geometry.c_str() + geometry.find("HEIGHT=") + 7);
    ClickAt(box, width / 2, height - 25);  // the OK button
    if (!WaitFor([&] { return FindWindow(caption) == 0; }))
      return ::testing::AssertionFailure() << "the box stayed: " << caption;
    return ::testing::AssertionSuccess();
  }

  // Starts tarvik with `env` added and waits for its main window, painted
  // at `scale`; 0 when it did not come.
  unsigned long StartTarvik(const std::vector<std::string>& env = {},
                            int scale = 1) {
    std::vector<std::string> all = {"DISPLAY=" + display_};
    all.insert(all.end(), env.begin(), env.end());
    program_ = Spawn({TARVIK_PROGRAM}, all, log_);
    unsigned long main = AwaitWindow("Tarvik");
    Screenshot shot;
    if (main && !AwaitPainted(display_, main, scale, &shot)) return 0;
    return main;
  }

  // Gives `window` the keyboard focus, as a window manager does when the
  // user picks a window.
  void Focus(unsigned long window) {
    Xdotool({"windowfocus", "--sync", std::to_string(window)});
  }

  std::pair<int, int> Size(unsigned long window) { return x_.Size(window); }

  XSession x_;
  std::string log_, display_;
  pid_t program_ = -1;
};

bool AnyPixel(const Screenshot& s, int x0, int y0, int x1, int y1,
              uint32_t rgb) {
  for (int y = y0; y < y1 && y < s.height; ++y)
    for (int x = x0; x < x1 && x < s.width; ++x)
      if (s.At(x, y) == rgb) return true;
  return false;
}

// Waits until the window `main` of `display`, drawn at `scale`, shows the
// logo, the prompt and the field; `*shot` is its picture then.
bool AwaitPainted(const std::string& display, unsigned long main, int scale,
                  Screenshot* shot) {
  const int s = scale;
  return WaitFor([&] {
    return CaptureWindow(display, main, shot) &&
           AnyPixel(*shot, 20 * s, 0, 370 * s, 50 * s, 0x0000FF) &&  // logo
           AnyPixel(*shot, 20 * s, 95 * s, 235 * s, 115 * s,
                    0x000000) &&                   // the prompt
           shot->At(127 * s, 82 * s) == 0xFFFFFF;  // the field
  });
}

TEST_F(EndToEndTest, EncodeDecodeQuitInTheRealWindow) {
  std::string sample;
  for (int i = 0; i < 200; ++i)
    sample += static_cast<char>((i * 37 + 11) ^ (i >> 2));
  sample += std::string("\r\n\x1A\0", 4);
  ASSERT_EQ(0, mkdir("data", 0755));
  WriteFile("data/sample.bin", sample);

  program_ = Spawn({TARVIK_PROGRAM}, {"DISPLAY=" + display_}, log_);
  unsigned long main = AwaitWindow("Tarvik");
  ASSERT_NE(0u, main) << "no main window\n" << Log();

  // The screenshot, once the logo, the prompt and the field are drawn.
  Screenshot shot;
  ASSERT_TRUE(AwaitPainted(display_, main, 1, &shot))
      << "the window was not painted\n"
      << Log();
  EXPECT_TRUE(WritePng(shot, SCREENSHOT_PATH));
  EXPECT_EQ(397, shot.width);
  EXPECT_EQ(172, shot.height);
  // The classic window as the README shows it, pixel for pixel: keyboard
  // use changes nothing for a window that has not had the focus.
  Screenshot readme;
  ASSERT_TRUE(ReadPng(README_PICTURE, &readme));
  EXPECT_EQ(0, Differences(readme, shot, 0, 0, shot.width, shot.height));
  EXPECT_EQ(0xC0C0C0u, shot.At(5, 5));     // the class brush
  EXPECT_EQ(0xC0C0C0u, shot.At(380, 60));  // right of the buttons

  TypeIntoField(main, "data/sample.bin");
  ClickAt(main, 72, 145);  // Encode
  ASSERT_TRUE(CloseBox("Encode complete."));
  EXPECT_EQ(
      "Content-Type: text/plain; charset=US-ASCII; name=sample.bin\r\n"
      "Content-transfer-encoding: base64\r\n\r\n" +
          ModelBody(sample),
      ReadFile("sample.b64"));

  TypeIntoField(main, "sample.b64");
  ClickAt(main, 197, 145);  // Decode
  ASSERT_TRUE(CloseBox("Decode complete."));
  EXPECT_EQ(sample, ReadFile("sample.bin"));

  ClickAt(main, 322, 110);  // Quit
  int status = WaitExit(program_);
  ASSERT_NE(-1, status) << "tarvik did not end\n" << Log();
  program_ = -1;
  ASSERT_TRUE(WIFEXITED(status)) << Log();
  EXPECT_EQ(0, WEXITSTATUS(status)) << Log();
  EXPECT_EQ(0u, FindWindow("Tarvik"));
}

// Decode on a mail asks first, and the question box answers its keys: Y
// extracts the attachments, N decodes by the classic rules, Escape cancels.
TEST_F(EndToEndTest, DecodingAMailAsksFirstAndTakesYNAndEscape) {
  WriteFile("mail.eml", kSampleMail);
  program_ = Spawn({TARVIK_PROGRAM}, {"DISPLAY=" + display_}, log_);
  unsigned long main = AwaitWindow("Tarvik");
  ASSERT_NE(0u, main) << "no main window\n" << Log();
  Screenshot shot;
  ASSERT_TRUE(AwaitPainted(display_, main, 1, &shot)) << Log();
  TypeIntoField(main, "mail.eml");

  // Clicks Decode and answers the question box with `key`; `picture`, when
  // given, receives the box first.
  auto answer = [&](const char* key, Screenshot* picture = nullptr) {
    ClickAt(main, 197, 145);  // Decode
    unsigned long box = AwaitWindow("Decode");
    if (!box) return ::testing::AssertionFailure() << "no question\n" << Log();
    if (picture &&
        !WaitFor([&] { return CaptureWindow(display_, box, picture); }))
      return ::testing::AssertionFailure() << "no picture of the question";
    Xdotool({"windowfocus", "--sync", std::to_string(box)});
    Xdotool({"key", "--window", std::to_string(box), key});
    if (!WaitFor([&] { return FindWindow("Decode") == 0; }))
      return ::testing::AssertionFailure() << "the question stayed: " << key;
    return ::testing::AssertionSuccess();
  };

  Screenshot question;
  ASSERT_TRUE(answer("Escape", &question));
  EXPECT_TRUE(WritePng(question, MAIL_QUESTION_PATH));
  EXPECT_TRUE(AnyPixel(question, 0, 0, 80, question.height, 0x0000C0))
      << "no question mark";
  EXPECT_EQ((std::vector<std::string>{"mail.eml", "x.log", "xdotool.out"}),
            ListDir());

  ASSERT_TRUE(answer("Return"));  // Yes
  ASSERT_TRUE(CloseBox("Decode complete."));
  EXPECT_EQ(kSamplePdf, ReadFile("report.pdf"));
  EXPECT_EQ(kSampleJpeg, ReadFile("photo.jpg"));
  EXPECT_EQ(kSampleMail, ReadFile("mail.eml"));

  ASSERT_TRUE(answer("y"));  // the names are taken: free ones
  ASSERT_TRUE(CloseBox("Decode complete."));
  EXPECT_EQ(kSamplePdf, ReadFile("report (1).pdf"));

  // The classic rules replace the files of the names the mail gives,
  // where extract would have taken free names.
  WriteFile("report.pdf", "old");
  WriteFile("photo.jpg", "old");
  ASSERT_TRUE(answer("n"));
  ASSERT_TRUE(CloseBox("Decode complete."));
  EXPECT_EQ(kSamplePdf, ReadFile("report.pdf"));
  EXPECT_EQ(kSampleJpeg, ReadFile("photo.jpg"));
  EXPECT_FALSE(Exists("report (2).pdf"));
  EXPECT_EQ(kSampleMail, ReadFile("mail.eml"));

  ClickAt(main, 322, 110);  // Quit
  EXPECT_EQ(0, WaitExit(program_)) << Log();
  program_ = -1;
}

// The help viewers running now whose FILE is under `dir`: their pids and
// their FILE arguments.
std::vector<std::pair<pid_t, std::string>> HelpViewers(const std::string& dir) {
  std::vector<std::pair<pid_t, std::string>> viewers;
  DIR* proc = opendir("/proc");
  if (!proc) return viewers;
  while (dirent* e = readdir(proc)) {
    pid_t pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::string cmdline;
    FILE* f = std::fopen(
        ("/proc/" + std::string(e->d_name) + "/cmdline").c_str(), "r");
    if (!f) continue;
    for (int c; (c = std::fgetc(f)) != EOF;) cmdline += static_cast<char>(c);
    std::fclose(f);
    size_t end = cmdline.find('\0');
    if (end == std::string::npos || cmdline.compare(0, end, "tarvik-help") != 0)
      continue;
    size_t next = cmdline.find('\0', end + 1);
    std::string file = cmdline.substr(end + 1, next - end - 1);
    if (file.compare(0, dir.size(), dir) == 0) viewers.push_back({pid, file});
  }
  closedir(proc);
  return viewers;
}

TEST_F(EndToEndTest, InstalledAnywhereHelpFindsItsFileInOneViewer) {
  // An install under a prefix of its own, which the build never named.
  const std::string prefix = dir_ + "/prefix";
  pid_t install = Spawn(
      {CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix}, {}, log_);
  ASSERT_EQ(0, WaitExit(install)) << Log();
  ASSERT_EQ(0, mkdir("elsewhere", 0755));
  ASSERT_EQ(0, chdir("elsewhere"));  // no help file here either

  program_ = Spawn({prefix + "/bin/tarvik"}, {"DISPLAY=" + display_}, log_);
  unsigned long main = AwaitWindow("Tarvik");
  ASSERT_NE(0u, main) << "no main window\n" << Log();
  ClickAt(main, 322, 145);  // Help
  unsigned long viewer = AwaitWindow("Tarvik Help");
  ASSERT_NE(0u, viewer) << Log();
  std::vector<std::pair<pid_t, std::string>> viewers = HelpViewers(dir_);
  ASSERT_EQ(1u, viewers.size());
  EXPECT_EQ(prefix + "/bin/../share/tarvik/tarvik.hlp", viewers[0].second);

  // Moved off the main window, the open viewer is raised by a second click
  // instead of another one starting. Before, it was never found (its class
  // is capitalised) and only a timer kept a second one from starting.
  Xdotool({"windowmove", "--sync", std::to_string(viewer), "600", "400"});
  ClickAt(main, 322, 145);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(1u, HelpViewers(dir_).size());
  std::string windows =
      Xdotool({"search", "--onlyvisible", "--class", "tarvik-help"});
  EXPECT_EQ(1, std::count(windows.begin(), windows.end(), '\n')) << windows;

  // Once it is closed, the next click opens a new one at once.
  for (const auto& v : HelpViewers(dir_)) kill(v.first, SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return HelpViewers(dir_).empty(); }));
  ASSERT_TRUE(WaitFor([&] { return FindWindow("Tarvik Help") == 0; }));
  ClickAt(main, 322, 145);
  EXPECT_NE(0u, AwaitWindow("Tarvik Help")) << Log();
  EXPECT_EQ(1u, HelpViewers(dir_).size());
  for (const auto& v : HelpViewers(dir_)) kill(v.first, SIGTERM);
  ASSERT_EQ(0, chdir(dir_.c_str()));
}

TEST_F(EndToEndTest, AFileOrTextDroppedFromAnotherProgram) {
  ASSERT_EQ(0, mkdir("drop dir", 0755));
  WriteFile("drop dir/dropped.txt", "x");
  program_ = Spawn({TARVIK_PROGRAM}, {"DISPLAY=" + display_}, log_);
  unsigned long main = AwaitWindow("Tarvik");
  ASSERT_NE(0u, main) << "no main window\n" << Log();
  std::string error;

  // A file manager's drop on the field: the local path, percent-decoded.
  ASSERT_TRUE(XdndDrop(display_, main, 127, 82, "text/uri-list",
                       "file://" + dir_ + "/drop%20dir/dropped.txt\r\n",
                       &error))
      << error << "\n"
      << Log();
  // The field is read by Encode, which names the file it encodes.
  ClickAt(main, 72, 145);  // Encode
  ASSERT_TRUE(CloseBox("Encode complete."));
  EXPECT_TRUE(Exists("drop dir/dropped.b64")) << Log();  // beside the file

  // Text dropped on the window outside the field goes into it as it came.
  ASSERT_TRUE(
      XdndDrop(display_, main, 300, 30, "UTF8_STRING", "no such file", &error))
      << error << "\n"
      << Log();
  ClickAt(main, 72, 145);
  ASSERT_TRUE(CloseBox("no such file"));  // "File not found." names it
}

TEST_F(EndToEndTest, ALongConversionIsBusyRepaintsAndIgnoresClicks) {
  // The input, a FIFO that the test fills piece by piece, keeps the
  // conversion going as long as the test needs.
  ASSERT_EQ(0, mkfifo("slow.fifo", 0600));
  int fifo = open("slow.fifo", O_RDWR);
  ASSERT_GE(fifo, 0);
  auto feed = [&](size_t bytes) {
    std::string block(1 << 16, 'f');
    for (size_t done = 0; done < bytes; done += block.size())
      if (write(fifo, block.data(), block.size()) < 0) return false;
    return true;
  };
  program_ = Spawn({TARVIK_PROGRAM}, {"DISPLAY=" + display_}, log_);
  unsigned long main = AwaitWindow("Tarvik");
  ASSERT_NE(0u, main) << "no main window\n" << Log();
  Xdotool({"mousemove", "--window", std::to_string(main), "300", "30"});
  std::vector<unsigned long> idle = CursorImage(display_);
  TypeIntoField(main, "slow.fifo");
  ClickAt(main, 72, 145);  // Encode
  std::thread feeder([&] { feed(5 << 20); });
  feeder.join();

  // Busy: the wait cursor over the window.
  Xdotool({"mousemove", "--window", std::to_string(main), "300", "30"});
  std::vector<unsigned long> busy = CursorImage(display_);
  EXPECT_NE(idle, busy);
  // Unmapped and mapped again, the window has lost its picture; the next
  // 4 MiB of input bring a repaint.
  Xdotool({"windowunmap", "--sync", std::to_string(main)});
  Xdotool({"windowmap", "--sync", std::to_string(main)});
  std::thread more([&] { feed(4 << 20); });
  Screenshot shot;
  bool painted = WaitFor([&] {
    return CaptureWindow(display_, main, &shot) &&
           AnyPixel(shot, 20, 0, 370, 50, 0x0000FF);  // the logo's letters
  });
  more.join();
  EXPECT_TRUE(painted) << "not repainted during the conversion\n" << Log();
  ClickAt(main, 197, 145);  // Decode, while busy: dropped
  ClickAt(main, 322, 110);  // Quit, too
  // Before, a key reached the focused button and started a second
  // conversion inside the first.
  Xdotool({"key", "space", "Return"});
  close(fifo);  // the input ends
  ASSERT_TRUE(CloseBox("Encode complete."));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(0u, FindWindow("Decode complete."));
  EXPECT_EQ(0u, FindWindow("Error"));
  EXPECT_NE(0u, FindWindow("Tarvik"));            // not quit
  EXPECT_EQ(0u, FindWindow("Encode complete."));  // no second encode
  EXPECT_EQ(ModelEncodedFile("slow.fif", std::string(9 << 20, 'f')),
            ReadFile("slow.b64"));
  Xdotool({"mousemove", "--window", std::to_string(main), "300", "31"});
  EXPECT_NE(busy, CursorImage(display_));  // the wait cursor is gone
}

TEST_F(EndToEndTest, AtScale2EveryPixelIsASquareOfFour) {
  program_ =
      Spawn({TARVIK_PROGRAM}, {"DISPLAY=" + display_, "TARVIK_SCALE=2"}, log_);
  unsigned long main = AwaitWindow("Tarvik");
  ASSERT_NE(0u, main) << "no main window\n" << Log();
  Screenshot shot;
  ASSERT_TRUE(AwaitPainted(display_, main, 2, &shot))
      << "the window was not painted\n"
      << Log();
  EXPECT_TRUE(WritePng(shot, SCREENSHOT_2X_PATH));
  EXPECT_EQ(2 * 397, shot.width);
  EXPECT_EQ(2 * 172, shot.height);
  EXPECT_EQ(0xC0C0C0u, shot.At(10, 10));
  // The logo (drawn from 20, 0 at scale 1) in squares of 2 x 2.
  int squares = 0, mismatches = 0;
  for (int y = 0; y < 100; y += 2)
    for (int x = 40; x < 740; x += 2) {
      uint32_t p = shot.At(x, y);
      ++squares;
      if (shot.At(x + 1, y) != p || shot.At(x, y + 1) != p ||
          shot.At(x + 1, y + 1) != p)
        ++mismatches;
    }
  EXPECT_EQ(0, mismatches) << "of " << squares;

  // The controls work as at scale 1: Quit at twice its place.
  ClickAt(main, 2 * 322, 2 * 110);
  int status = WaitExit(program_);
  ASSERT_NE(-1, status) << "tarvik did not end\n" << Log();
  program_ = -1;
}

// The pixels of `a` and `b` that differ inside x0 <= x < x1, y0 <= y < y1.
int Differences(const Screenshot& a, const Screenshot& b, int x0, int y0,
                int x1, int y1) {
  if (a.width != b.width || a.height != b.height) return -1;
  int n = 0;
  for (int y = y0; y < y1 && y < a.height; ++y)
    for (int x = x0; x < x1 && x < a.width; ++x)
      if (a.At(x, y) != b.At(x, y)) ++n;
  return n;
}

// The classic encoding of "x" under the name out.bin.
const char kEncodedX[] =
    "Content-Type: text/plain; charset=US-ASCII; name=out.bin\r\n"
    "Content-transfer-encoding: base64\r\n\r\neA==\r\n";

// From the field, where the focus starts, Tab (and Shift+Tab backwards)
// moves through the buttons in the order Encode, Decode, Help,
// Browse, Quit and round to the field again, and Return or Space presses
// the focused one. Before, the
// focus started on Encode and Tab did nothing.
TEST_F(EndToEndTest, TheKeyboardAloneReachesEveryButtonInItsOrder) {
  WriteFile("data.txt", kEncodedX);
  WriteFile("tarvik.hlp", ReadFile(BUILD_DIR "/tarvik.hlp"));  // found first
  struct Case {
    int tabs;
    const char* tab;  // the key that moves the focus
    const char* key;
    const char* window;  // the window that comes; "" for the program's end
  } cases[] = {
      {1, "Tab", "Return", "Encode complete."},
      {2, "Tab", "space", "Decode complete."},
      {3, "Tab", "Return", "Tarvik Help"},
      {4, "Tab", "space", "Open"},
      {5, "Tab", "Return", ""},
      {1, "shift+Tab", "space", ""},
      {2, "shift+Tab", "Return", "Open"},
      {2, "ISO_Left_Tab", "Return", "Open"},  // Shift+Tab in most layouts
      {7, "Tab", "Return", "Encode complete."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tabs) + " " + c.tab + " " + c.key);
    unsigned long main = StartTarvik();
    ASSERT_NE(0u, main) << "no main window\n" << Log();
    Focus(main);
    Xdotool({"type", "--delay", "5", "data.txt"});  // no click first
    for (int i = 0; i < c.tabs; ++i) Xdotool({"key", c.tab});
    Xdotool({"key", c.key});
    if (*c.window) {
      unsigned long w = AwaitWindow(c.window);
      EXPECT_NE(0u, w) << Log();
      if (std::string(c.window) == "Tarvik Help") {
        for (const auto& v : HelpViewers(dir_)) kill(v.first, SIGTERM);
      } else if (w) {
        Focus(w);
        Xdotool({"key", "Escape"});
        EXPECT_TRUE(WaitFor([&] { return FindWindow(c.window) == 0; }));
      }
      Stop(program_);
    } else {
      EXPECT_EQ(0, WaitExit(program_)) << Log();
    }
    program_ = -1;
  }
  EXPECT_EQ("x", ReadFile("out.bin"));
}

// Return in the field presses no button (the window has none by default),
// and Escape in the idle window does nothing: no box, no end.
TEST_F(EndToEndTest, ReturnInTheFieldAndEscapeDoNothing) {
  WriteFile("data.txt", kEncodedX);
  unsigned long main = StartTarvik();
  ASSERT_NE(0u, main) << "no main window\n" << Log();
  Focus(main);
  Xdotool({"type", "--delay", "5", "data.txt"});
  Xdotool({"key", "Return", "KP_Enter", "Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(0u, FindWindow("Encode complete."));
  EXPECT_EQ(0u, FindWindow("Decode complete."));
  EXPECT_EQ(main, FindWindow("Tarvik"));
  EXPECT_FALSE(Exists("data.b64"));
  // The text typed is still there for a button.
  Xdotool({"key", "Tab", "Return"});
  EXPECT_TRUE(CloseBox("Encode complete."));
}

// A box is as wide as its caption needs (the path that was not found, of
// 79 characters), cannot be resized, is a dialog to the window manager, and
// leaves the window painted as it was. Before, its caption was cut and it
// offered to be maximised.
TEST_F(EndToEndTest, ABoxFitsItsCaptionAndTheWindowIsPaintedWholeAfter) {
  unsigned long main = StartTarvik();
  ASSERT_NE(0u, main) << "no main window\n" << Log();
  Screenshot before, after;
  ASSERT_TRUE(AwaitPainted(display_, main, 1, &before));
  const std::string path = std::string(70, 'n') + "/nothing";
  ASSERT_EQ(78u, path.size());
  TypeIntoField(main, path);
  Screenshot typed;
  ASSERT_TRUE(CaptureWindow(display_, main, &typed));
  ClickAt(main, 72, 145);  // Encode
  unsigned long box = AwaitWindow(path);
  ASSERT_NE(0u, box) << Log();
  std::pair<int, int> size = Size(box);
  // Even in a narrow font, 78 characters take 5 pixels each.
  EXPECT_GT(size.first, 78 * 5 + 100);
  WindowManagerHints hints;
  ASSERT_TRUE(ReadWindowManagerHints(display_, box, &hints));
  EXPECT_EQ(std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"},
            hints.types);
  EXPECT_EQ(size.first, hints.min_width);
  EXPECT_EQ(size.first, hints.max_width);
  EXPECT_EQ(size.second, hints.min_height);
  EXPECT_EQ(size.second, hints.max_height);
  ASSERT_TRUE(CloseBox(path));
  // The focus moved from the field to Encode, which was clicked; all else
  // is as it was: the logo and the prompt as before the path was typed, the
  // buttons on the right as they were then.
  ASSERT_TRUE(WaitFor([&] {
    return CaptureWindow(display_, main, &after) &&
           Differences(before, after, 0, 0, after.width, 60) == 0;
  })) << Differences(before, after, 0, 0, after.width, 60);
  EXPECT_EQ(0, Differences(before, after, 0, 95, 260, 125));
  EXPECT_EQ(0, Differences(typed, after, 260, 0, after.width, after.height));
}

// The help viewer and the File Open dialog follow the scale as the main
// window does, whether TARVIK_SCALE or the display's Xft.dpi sets it.
// Before, they stayed at scale 1.
TEST_F(EndToEndTest, TheHelpViewerAndBrowseFollowTheScale) {
  WriteFile("tarvik.hlp", ReadFile(BUILD_DIR "/tarvik.hlp"));  // found first
  struct Case {
    const char* name;
    std::string variable;   // TARVIK_SCALE
    std::string resources;  // the display's, "" for none
    int scale;
    std::pair<int, int> help, open;  // the sizes of the two windows
  } cases[] = {{"scale 1", "", "", 1, {}, {}},
               {"TARVIK_SCALE=2", "2", "", 2, {}, {}},
               {"Xft.dpi 192", "", "Xft.dpi:\t192\n", 2, {}, {}}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetXResources(display_, c.resources));
    const int s = c.scale;
    unsigned long main = StartTarvik({"TARVIK_SCALE=" + c.variable}, s);
    ASSERT_NE(0u, main) << "no main window\n" << Log();
    ClickAt(main, 322 * s, 145 * s);  // Help
    unsigned long viewer = AwaitWindow("Tarvik Help");
    ASSERT_NE(0u, viewer) << Log();
    // The viewer is scaled once it is shown.
    WaitFor([&] { return (c.help = Size(viewer)).first > 530 * (s - 1); });
    for (const auto& v : HelpViewers(dir_)) kill(v.first, SIGTERM);
    ClickAt(main, 322 * s, 75 * s);  // Browse
    unsigned long chooser = AwaitWindow("Open");
    ASSERT_NE(0u, chooser) << Log();
    c.open = Size(chooser);
    Focus(chooser);
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Open") == 0; }));
    Stop(program_);
    program_ = -1;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Case& one = cases[0];
    EXPECT_EQ(c.scale * one.help.first, c.help.first);
    EXPECT_EQ(c.scale * one.help.second, c.help.second);
    EXPECT_EQ(c.scale * one.open.first, c.open.first);
    EXPECT_EQ(c.scale * one.open.second, c.open.second);
  }
}

// A path typed into Browse's name field at 1 ms a key lands as typed.
// Before, the field's completion mixed the names it found into it.
TEST_F(EndToEndTest, BrowseTakesAPathTypedAtAnySpeed) {
  ASSERT_EQ(0, mkdir("photos", 0755));
  ASSERT_EQ(0, mkdir("photos/2024", 0755));
  WriteFile("photos/2024/photo.jpg", "jpeg");
  WriteFile("photos/2024/photograph.jpg", "other");
  unsigned long main = StartTarvik();
  ASSERT_NE(0u, main) << "no main window\n" << Log();
  ClickAt(main, 322, 75);  // Browse
  unsigned long chooser = AwaitWindow("Open");
  ASSERT_NE(0u, chooser) << Log();
  Focus(chooser);
  Xdotool({"type", "--delay", "1", dir_ + "/photos/2024/photo.jpg"});
  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitFor([&] { return FindWindow("Open") == 0; }));
  ClickAt(main, 72, 145);  // Encode, into the chosen file's directory
  ASSERT_TRUE(CloseBox("Encode complete."));
  EXPECT_EQ(ModelEncodedFile("photo.jpg", "jpeg"),
            ReadFile("photos/2024/photo.b64"));
}

// A long conversion in the window, fed slowly through a FIFO: after a
// second its progress is in the title, the client area unchanged; Escape
// and the window manager's Close ask "Stop the conversion?" (N goes on, Y
// stops it at the next block with "Conversion stopped."); nothing is left
// of the output, and the title is "Tarvik" again.
TEST_F(EndToEndTest, ALongConversionShowsItsProgressAndStopsWhenAsked) {
  SlowFifo fifo("slow.fifo");  // fed until the test ends
  ASSERT_TRUE(fifo.ok());

  unsigned long main = StartTarvik();
  ASSERT_NE(0u, main) << "no main window\n" << Log();
  TypeIntoField(main, "slow.fifo");
  Xdotool({"mousemove", "--window", std::to_string(main), "72", "145"});
  Screenshot before, during;
  ASSERT_TRUE(CaptureWindow(display_, main, &before));
  Xdotool({"click", "1"});  // Encode
  std::string title;
  ASSERT_TRUE(WaitFor([&] {
    title = Xdotool({"getwindowname", std::to_string(main)});
    return title.compare(0, 9, "Tarvik - ") == 0;
  })) << title
      << Log();
  EXPECT_NE(std::string::npos, title.find(" MB\n")) << title;  // no total
  ASSERT_TRUE(CaptureWindow(display_, main, &during));
  // The focus went from the field to Encode, clicked; all else is as
  // before: the logo, the prompt, the other buttons.
  const int w = during.width, h = during.height;
  EXPECT_EQ(0, Differences(before, during, 0, 0, w, 60));
  EXPECT_EQ(0, Differences(before, during, 0, 95, 260, 125));
  EXPECT_EQ(0, Differences(before, during, 130, 125, w, h));
  EXPECT_EQ(0, Differences(before, during, 260, 0, w, h));
  WriteFile("title-during-the-job.txt", title);

  // Escape, then No (N, or Escape in the question): the conversion goes on.
  unsigned long question = 0;
  for (const char* no : {"n", "Escape"}) {
    SCOPED_TRACE(no);
    Focus(main);
    Xdotool({"key", "Escape"});
    question = AwaitWindow("Encode");
    ASSERT_NE(0u, question) << Log();
    Focus(question);
    Xdotool({"key", no});
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Encode") == 0; }));
    std::string later;
    ASSERT_TRUE(WaitFor([&] {
      later = Xdotool({"getwindowname", std::to_string(main)});
      return later != title && later.compare(0, 9, "Tarvik - ") == 0;
    })) << later;
    title = later;
  }

  // The window manager's Close, then Yes: stopped.
  ASSERT_TRUE(AskToClose(display_, main));
  question = AwaitWindow("Encode");
  ASSERT_NE(0u, question) << Log();
  Focus(question);
  Xdotool({"key", "y"});
  ASSERT_TRUE(WaitFor([&] {
    std::string name = Xdotool({"getwindowname", std::to_string(main)});
    return name == "Tarvik\n";
  }));
  ASSERT_TRUE(CloseBox("Encode"));  // "Conversion stopped."
  EXPECT_EQ(0u, FindWindow("Encode complete."));
  EXPECT_EQ(main, FindWindow("Tarvik"));  // not closed
  std::vector<std::string> files = ListDir();
  EXPECT_EQ((std::vector<std::string>{"slow.fifo", "title-during-the-job.txt",
                                      "x.log", "xdotool.out"}),
            files);
}

}  // namespace
