// The stand-in layer's own rules, on the headless window system: display and
// memory contexts and bitmaps given back once and counted, text and copies
// drawn only where they can be, the object tree's ownership, the help file's
// search, what a window object does without a window, the keyboard's
// focus and dialog keys, and the console's answers.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/linux/console_backend.h"
#include "platform/linux/display_scale.h"
#include "platform/linux/drop.h"
#include "platform/linux/help.h"
#include "tests/window/window_test_util.h"

namespace {

class LayerTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = StdWndProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "LayerTestWindow";
    RegisterClass(&wc);  // once per process; FALSE afterwards
    window_handle_ =
        CreateWindow("LayerTestWindow", "test", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                     100, nullptr, 0, nullptr, nullptr);
    ASSERT_TRUE(IsWindow(window_handle_));
  }
  void TearDown() override {
    DestroyWindow(window_handle_);
    HeadlessTest::TearDown();
  }

  HWND window_handle_ = nullptr;
};

bool NoneAlive() {
  GdiCounts c = LiveGdiObjects();
  return c.display_contexts == 0 && c.memory_contexts == 0 && c.bitmaps == 0;
}

TEST_F(LayerTest, EveryContextAndBitmapIsCountedUntilGivenBack) {
  ASSERT_TRUE(NoneAlive());
  HDC dc = GetDC(window_handle_);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP logo = LoadBitmap(ProgramInstance(), "BITMAP_1");
  ASSERT_TRUE(dc && memory && logo);
  GdiCounts c = LiveGdiObjects();
  EXPECT_EQ(1, c.display_contexts);
  EXPECT_EQ(1, c.memory_contexts);
  EXPECT_EQ(1, c.bitmaps);

  HGDIOBJ old = SelectObject(memory, logo);
  ASSERT_NE(nullptr, old);
  EXPECT_FALSE(DeleteObject(logo)) << "a selected bitmap stays";
  EXPECT_EQ(logo, SelectObject(memory, old));
  EXPECT_TRUE(DeleteObject(logo));
  EXPECT_FALSE(DeleteObject(logo)) << "deleted twice";
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_FALSE(DeleteDC(memory));
  EXPECT_FALSE(DeleteDC(dc)) << "a window's context is released, not deleted";
  EXPECT_EQ(1, ReleaseDC(window_handle_, dc));
  EXPECT_EQ(0, ReleaseDC(window_handle_, dc));
  EXPECT_TRUE(NoneAlive());
}

TEST_F(LayerTest, BitmapsGoIntoOneMemoryContextAtATime) {
  HDC dc = GetDC(window_handle_);
  HDC first = CreateCompatibleDC(dc);
  HDC second = CreateCompatibleDC(dc);
  HBITMAP logo = LoadBitmap(ProgramInstance(), "BITMAP_1");
  EXPECT_NE(nullptr, SelectObject(first, logo));
  EXPECT_EQ(nullptr, SelectObject(second, logo));
  EXPECT_EQ(nullptr, SelectObject(dc, logo)) << "not into a window's context";
  // Deleting the context frees its bitmap for deletion.
  EXPECT_TRUE(DeleteDC(first));
  EXPECT_TRUE(DeleteObject(logo));
  DeleteDC(second);
  ReleaseDC(window_handle_, dc);
  EXPECT_TRUE(NoneAlive());
}

TEST_F(LayerTest, CopiesAndTextReachTheWindowWithTheContextsSettings) {
  HDC dc = GetDC(window_handle_);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP logo = LoadBitmap(ProgramInstance(), "BITMAP_1");
  HGDIOBJ old = SelectObject(memory, logo);
  EXPECT_FALSE(BitBlt(dc, 0, 0, 10, 10, memory, 0, 0, 0x00EE0086));  // SRCPAINT
  EXPECT_FALSE(BitBlt(memory, 0, 0, 10, 10, dc, 0, 0, SRCCOPY));
  // A copy is cut to the part of the bitmap that exists.
  EXPECT_TRUE(BitBlt(dc, 5, 6, 400, 10, memory, 340, 45, SRCCOPY));
  EXPECT_EQ(static_cast<UINT>(TA_LEFT | TA_TOP), SetTextAlign(dc, TA_RIGHT));
  EXPECT_EQ(OPAQUE, SetBkMode(dc, TRANSPARENT));
  EXPECT_EQ(RGB(0, 0, 0), SetTextColor(dc, RGB(1, 2, 3)));
  EXPECT_TRUE(TextOut(dc, 7, 8, "abcdef", 3));
  EXPECT_FALSE(TextOut(memory, 7, 8, "abc", 3));
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(logo);
  ReleaseDC(window_handle_, dc);

  const auto& paints = screen_.paints();
  ASSERT_EQ(2u, paints.size());
  EXPECT_EQ(HeadlessWindowSystem::Paint::PIXELS, paints[0].kind);
  EXPECT_EQ(5, paints[0].x);
  EXPECT_EQ(6, paints[0].y);
  EXPECT_EQ(10, paints[0].width);
  EXPECT_EQ(5, paints[0].height);
  EXPECT_EQ("abc", paints[1].text);
  EXPECT_EQ(TA_RIGHT, paints[1].align);
  EXPECT_EQ(TRANSPARENT, paints[1].bk_mode);
  EXPECT_EQ(RGB(1, 2, 3), paints[1].color);
}

TEST_F(LayerTest, NothingIsObtainedForAWindowThatIsGone) {
  HWND gone = window_handle_;
  ASSERT_TRUE(DestroyWindow(gone));
  EXPECT_FALSE(DestroyWindow(gone));
  PAINTSTRUCT paint;
  EXPECT_EQ(nullptr, GetDC(gone));
  EXPECT_EQ(nullptr, BeginPaint(gone, &paint));
  EXPECT_EQ(nullptr, GetDC(nullptr));
  char text[8] = "x";
  EXPECT_EQ(0, GetWindowText(gone, text, sizeof text));
  EXPECT_STREQ("", text);
  EXPECT_FALSE(SetWindowText(gone, "y"));
  EXPECT_TRUE(NoneAlive());
}

TEST_F(LayerTest, ControlsForgetTheirWindowsWhenTheParentsWindowDies) {
  // Regression: a control's object kept its dead window, since no procedure
  // of the class library answers a control, and a window made again for its
  // parent had no controls.
  TWindow* parent = new TWindow(nullptr, "parent");
  TButton* button = new TButton(parent, 101, "B", 0, 0, 10, 10, FALSE);
  ASSERT_TRUE(parent->Create());
  HWND first = button->HWindow;
  ASSERT_TRUE(IsWindow(first));
  ASSERT_TRUE(DestroyWindow(parent->HWindow));
  EXPECT_EQ(nullptr, parent->HWindow);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(nullptr, button->HWindow);
  ASSERT_TRUE(parent->Create());
  EXPECT_TRUE(IsWindow(button->HWindow));
  delete parent;
}

TEST(ClientArea, FrameAndCaptionAsWindows3Has) {
  struct {
    DWORD style;
    int width, height, client_width, client_height;
  } cases[] = {
      {WS_OVERLAPPEDWINDOW, 405, 200, 397, 172},
      {WS_OVERLAPPED | WS_CAPTION, 100, 50, 98, 28},
      {WS_CHILD | WS_BORDER, 215, 25, 215, 25},
      {WS_OVERLAPPEDWINDOW, 5, 5, 0, 0},
  };
  for (const auto& c : cases) {
    int w, h;
    ClientSizeFor(c.style, c.width, c.height, &w, &h);
    EXPECT_EQ(c.client_width, w) << std::hex << c.style;
    EXPECT_EQ(c.client_height, h) << std::hex << c.style;
  }
  EXPECT_EQ(4, GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(4, GetSystemMetrics(SM_CYFRAME));
  EXPECT_EQ(20, GetSystemMetrics(SM_CYCAPTION));
}

TEST(ObjectTree, ParentsOwnTheirChildren) {
  int deleted = 0;
  struct Counted : TWindow {
    Counted(TWindowsObject* parent, int* deleted)
        : TWindow(parent, "child"), deleted_(deleted) {}
    ~Counted() override { ++*deleted_; }
    int* deleted_;
  };
  TWindow* parent = new TWindow(nullptr, "parent");
  Counted* first = new Counted(parent, &deleted);
  Counted* second = new Counted(parent, &deleted);
  EXPECT_EQ((std::vector<TWindowsObject*>{first, second}), parent->Children());
  delete first;
  EXPECT_EQ(1, deleted);
  EXPECT_EQ((std::vector<TWindowsObject*>{second}), parent->Children());
  delete parent;
  EXPECT_EQ(2, deleted);
}

TEST(ObjectTree, WindowWithoutAWindowSystemStaysWithoutWindow) {
  // As tarvik-cli makes it: the object and its controls, no windows.
  TMyWindow window(nullptr, "Tarvik");
  EXPECT_EQ(nullptr, window.HWindow);
  EXPECT_EQ(6u, window.Children().size());
  EXPECT_EQ(nullptr, window.Edit1->HWindow);
  EXPECT_FALSE(window.Create());
  EXPECT_EQ(nullptr, window.HWindow);
  TMessage msg{};
  window.WMPaint(msg);
  window.DrawBMP();
  EXPECT_TRUE(NoneAlive());
}

// The dialog-style keys reach the window system once the window exists,
// whether asked for before Create or after; SetFocus gives the control and
// returns the one before, 0 for a window that is gone.
TEST_F(LayerTest, DialogKeysAndFocusReachTheWindowSystem) {
  TWindow before(nullptr, "before");
  before.EnableKBHandler();
  EXPECT_TRUE(screen_.dialog_keys().empty());  // no window yet
  ASSERT_TRUE(before.Create());
  TWindow after(nullptr, "after");
  ASSERT_TRUE(after.Create());
  after.EnableKBHandler();
  EXPECT_EQ((std::vector<HWND>{before.HWindow, after.HWindow}),
            screen_.dialog_keys());
  TEdit* field = new TEdit(&before, 1, "", 0, 0, 10, 10, 80, FALSE);
  TButton* button = new TButton(&before, 2, "b", 0, 0, 10, 10, FALSE);
  ASSERT_TRUE(field->Create());
  ASSERT_TRUE(button->Create());
  SetFocus(field->HWindow);
  EXPECT_EQ(field->HWindow, screen_.focus());
  EXPECT_EQ(field->HWindow, SetFocus(button->HWindow));
  EXPECT_EQ(button->HWindow, screen_.focus());
  HWND gone = button->HWindow;
  DestroyWindow(gone);
  EXPECT_EQ(nullptr, SetFocus(gone));
  EXPECT_EQ(gone, screen_.focus());  // nothing more reached it
}

// Nobody answers a box on the console: a question without Cancel is
// answered No, one with Cancel Cancel.
TEST(ConsoleBoxes, AQuestionIsAnsweredNoOrCancel) {
  FILE* nowhere = std::fopen("/dev/null", "w");
  ASSERT_NE(nullptr, nowhere);
  ConsoleBackend console(nowhere, nowhere);
  EXPECT_EQ(IDNO, console.Box(nullptr, "Stop?", "Encode",
                              MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(IDCANCEL, console.Box(nullptr, "Extract?", "Decode",
                                  MB_YESNOCANCEL | MB_ICONQUESTION));
  EXPECT_EQ(IDOK, console.Box(nullptr, "Done.", "Encode", MB_OK));
  std::fclose(nowhere);
}

class HelpFileTest : public TempDirTest {};

TEST_F(HelpFileTest, FoundInTheFirstDirectoryThatHoldsIt) {
  for (const char* d : {"cwd", "program", "data"}) ASSERT_EQ(0, mkdir(d, 0755));
  const std::vector<std::string> dirs = {dir_ + "/cwd", dir_ + "/program",
                                         dir_ + "/data"};
  EXPECT_EQ("", FindHelpFile("tarvik.hlp", dirs));
  WriteFile("data/tarvik.hlp", "3");
  EXPECT_EQ(dir_ + "/data/tarvik.hlp", FindHelpFile("tarvik.hlp", dirs));
  WriteFile("program/tarvik.hlp", "2");
  EXPECT_EQ(dir_ + "/program/tarvik.hlp", FindHelpFile("tarvik.hlp", dirs));
  WriteFile("cwd/tarvik.hlp", "1");
  EXPECT_EQ(dir_ + "/cwd/tarvik.hlp", FindHelpFile("tarvik.hlp", dirs));
  // A directory of that name is no help file; a path is taken as it is.
  ASSERT_EQ(0, mkdir("cwd/other.hlp", 0755));
  EXPECT_EQ("", FindHelpFile("other.hlp", dirs));
  EXPECT_EQ("data/tarvik.hlp", FindHelpFile("data/tarvik.hlp", dirs));
}

TEST(DroppedFilePath, TheFirstLocalFileOfAUriList) {
  const struct {
    const char* data;
    const char* path;
  } cases[] = {
      {"file:///home/a/report.pdf\r\n", "/home/a/report.pdf"},
      {"file:///home/a/My%20File%E2%82%AC.txt",
       "/home/a/My File\xe2\x82\xac.txt"},
      {"file://localhost/tmp/x", "/tmp/x"},
      {"# from a file manager\r\nfile:///first\r\nfile:///second\r\n",
       "/first"},
      {"file:///a\nfile:///b\n", "/a"},
      // Before, a list whose first entry was not a local file gave none.
      {"http://example.org/x.txt\r\nfile:///tmp/c.txt\r\n", "/tmp/c.txt"},
      {"FILE:///upper", "/upper"},
      {"file://elsewhere.example/tmp/x", ""},  // another machine's file
      {"http://example.org/x.txt", ""},
      {"/home/a/report.pdf", ""},
      {"just some words", ""},
      {"file:///bad%2", ""},
      {"file:///nul%00byte", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.path, DroppedFilePath(c.data)) << c.data;
  char self[256] = "";
  ASSERT_EQ(0, gethostname(self, sizeof self - 1));
  EXPECT_EQ("/mine", DroppedFilePath("file://" + std::string(self) + "/mine"));
}

TEST(DisplayScale, TarvikScaleElseTheDisplaysDpi) {
  const struct {
    const char* variable;
    const char* resources;
    int scale;
  } cases[] = {
      {nullptr, nullptr, 1},
      {"2", nullptr, 2},
      {"3", "Xft.dpi:\t96\n", 3},  // the variable first
      {"1", "Xft.dpi:\t192\n", 1},
      {"0", nullptr, 1},
      {"9", nullptr, 1},
      {"2x", nullptr, 1},
      {"", "Xft.dpi:\t192\n", 2},  // not a number: the DPI decides
      {nullptr, "Xft.dpi:\t96\n", 1},
      {nullptr, "Xft.dpi:\t143\n", 1},
      {nullptr, "Xft.dpi:\t144\n", 2},
      {nullptr, "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 2},
      {nullptr, "Xft.dpi: 288", 3},
      {nullptr, "Xft.dpi:\t192.5\n", 2},
      {nullptr, "Xft.dpi:\tlarge\n", 1},
      {nullptr, "Xcursor.size:\t48\n", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.scale, DisplayScale(c.variable, c.resources))
        << (c.variable ? c.variable : "-") << " "
        << (c.resources ? c.resources : "-");
}

}  // namespace
