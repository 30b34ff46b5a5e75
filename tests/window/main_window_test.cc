// The main window on the headless window system: its frame and controls,
// its window class and resources, its painting and what a paint leaves
// alive, its response table, and the start and end of the program.
#include <string>
#include <vector>

#include "platform/linux/resources.h"
#include "tests/window/window_test_util.h"

namespace {

using Paint = HeadlessWindowSystem::Paint;

// The frame test compares each button's whole style with this value, so one bit more or less at
// creation fails it.
const DWORD kButtonStyle =
    WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON;
// ES_LEFT is zero in the Windows headers, so it names the alignment without adding a bit. The
// border and ES_AUTOHSCROLL are what set the field apart from the buttons.
const DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP |
                         WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;

TEST_F(MainWindowTest, FrameAndControlsInCreationOrder) {
  struct Expected {
    WindowKind kind;
    int id;
    const char* text;
    int x, y, width, height;
    DWORD style;
  } expected[] = {
      {WindowKind::kButton, ID_BUTTON1, "Encode", 20, 130, 105, 30,
       kButtonStyle},
      {WindowKind::kButton, ID_BUTTON2, "Decode", 145, 130, 105, 30,
       kButtonStyle},
      {WindowKind::kButton, ID_BUTTON3, "Help", 270, 130, 105, 30,
       kButtonStyle},
      {WindowKind::kButton, ID_BUTTON4, "Browse", 270, 60, 105, 30,
       kButtonStyle},
      {WindowKind::kButton, ID_BUTTON5, "Quit", 270, 95, 105, 30, kButtonStyle},
      {WindowKind::kEdit, ID_EDIT1, "", 20, 70, 215, 25, kEditStyle},
  };
  // The recorder lists windows in the order they were made, so the order of the table above is
  // part of what is tested.
  const auto& windows = screen_.windows();
  // An ASSERT, because the code below indexes up to windows[6].
  ASSERT_EQ(7u, windows.size());

  const auto& frame = windows[0];
  EXPECT_EQ(main_, frame.handle);
  EXPECT_EQ(nullptr, frame.parent);
  EXPECT_EQ("OWLWindow31", frame.class_name);
  EXPECT_EQ("Tarvik", frame.text);
  EXPECT_EQ(WS_OVERLAPPEDWINDOW, frame.style);
  EXPECT_EQ(CW_USEDEFAULT, frame.x);
  EXPECT_EQ(405, frame.width);
  EXPECT_EQ(200, frame.height);
  // A 4-pixel sizing frame on each side and a 20-pixel caption.
  EXPECT_EQ(397, frame.client_width);
  EXPECT_EQ(172, frame.client_height);
  EXPECT_EQ(SW_SHOWNORMAL, frame.shown);

  // Entry i of the table is window i + 1, since the frame takes index 0.
  for (size_t i = 0; i < 6; ++i) {
    const auto& e = expected[i];
    const auto& w = windows[i + 1];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(main_, w.parent);
    EXPECT_EQ(e.kind, w.kind);
    EXPECT_EQ(e.id, w.id);
    EXPECT_EQ(e.text, w.text);
    EXPECT_EQ(e.x, w.x);
    EXPECT_EQ(e.y, w.y);
    EXPECT_EQ(e.width, w.width);
    EXPECT_EQ(e.height, w.height);
    EXPECT_EQ(e.style, w.style);
    // A limit of -1 stands for a control without one. The field's 79 characters and their closing
    // NUL fill a buffer of 80.
    EXPECT_EQ(e.kind == WindowKind::kEdit ? 79 : -1, w.limit);
  }
  EXPECT_EQ(Control(ID_EDIT1), Window().Edit1->HWindow);
  EXPECT_EQ(6u, Window().Children().size());
}

// Beside the mouse, the keyboard: the window asks for the dialog-style keys
// (Tab, Return on a button) once it exists, and the focus starts in the
// field. Before, it had neither, and the focus started on Encode.
TEST_F(MainWindowTest, TheKeyboardStartsInTheFieldWithDialogKeys) {
  // Comparing the whole list also fails if the window asks twice or a control asks for itself.
  EXPECT_EQ(std::vector<HWND>{main_}, screen_.dialog_keys());
  EXPECT_EQ(Control(ID_EDIT1), screen_.focus());
}

TEST_F(MainWindowTest, FieldTakesAtMost79Characters) {
  // 78 characters leave room for one, so typing "bcd" adds only the "b": input past the limit is
  // cut, not refused as a whole.
  screen_.Type(Control(ID_EDIT1), std::string(78, 'a'));
  EXPECT_EQ(78u, Field().size());
  screen_.Type(Control(ID_EDIT1), "bcd");
  EXPECT_EQ(std::string(78, 'a') + "b", Field());

  char buffer[80];
  EXPECT_EQ(79, GetWindowText(Control(ID_EDIT1), buffer, sizeof buffer));
  EXPECT_EQ(std::string(78, 'a') + "b", buffer);
  // The size given counts the closing NUL: 10 bytes hold nine characters, and the return value is
  // the number copied without the NUL.
  EXPECT_EQ(9, GetWindowText(Control(ID_EDIT1), buffer, 10));
  EXPECT_EQ("aaaaaaaaa", std::string(buffer));
}

TEST_F(MainWindowTest, WindowClassAttributes) {
  WNDCLASS wc;
  ASSERT_TRUE(GetClassInfo(ProgramInstance(), "OWLWindow31", &wc));
  EXPECT_EQ(CS_HREDRAW | CS_VREDRAW, wc.style);
  EXPECT_EQ(GetStockObject(LTGRAY_BRUSH), wc.hbrBackground);
  EXPECT_EQ(RGB(192, 192, 192), wc.hbrBackground->color);
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), wc.hCursor);
  EXPECT_NE(nullptr, wc.hCursor);
  EXPECT_EQ(nullptr, wc.lpszMenuName);
  EXPECT_EQ(0, wc.cbClsExtra);
  EXPECT_EQ(0, wc.cbWndExtra);
  EXPECT_EQ(StdWndProc, wc.lpfnWndProc);
  ASSERT_NE(nullptr, wc.hIcon);
  // Handles are compared, not pictures: loading the same icon again has to return the same object.
  EXPECT_EQ(LoadIcon(ProgramInstance(), "ICON_1"), wc.hIcon);
  EXPECT_EQ(32, wc.hIcon->width);
  EXPECT_EQ(32, wc.hIcon->height);
  // The window carries the class's brush and icon.
  EXPECT_EQ(RGB(192, 192, 192), main_->background);
  EXPECT_EQ(wc.hIcon, main_->icon);
}

TEST(Resources, LogoAndIconAsTheResourceScriptNamesThem) {
  const Resource* logo = FindResource(ResourceType::kBitmap, "BITMAP_1");
  ASSERT_NE(nullptr, logo);
  DecodedImage image;
  ASSERT_TRUE(DecodeBitmap(logo->data, logo->size, &image));
  EXPECT_EQ(350, image.width);
  EXPECT_EQ(50, image.height);
  EXPECT_EQ(4, image.bits_per_pixel);
  // A bitmap file has a 14-byte file header, and the compression field lies 16 bytes into the
  // header after it, hence offset 30. The field is little-endian, so this is its low byte.
  EXPECT_EQ(0u, logo->data[30]);          // BI_RGB: no compression
  EXPECT_EQ(0xFFC0C0C0u, image.argb[0]);  // the light grey ground
  size_t blue = 0;
  // Each comparison adds 0 or 1. Of the 350 * 50 = 17500 pixels, more than 2000 must be pure
  // opaque blue.
  for (uint32_t p : image.argb) blue += p == 0xFF0000FFu;
  EXPECT_GT(blue, 2000u);  // the letters

  const Resource* icon = FindResource(ResourceType::kIcon, "ICON_1");
  ASSERT_NE(nullptr, icon);
  ASSERT_TRUE(DecodeIcon(icon->data, icon->size, &image));
  EXPECT_EQ(32, image.width);
  EXPECT_EQ(32, image.height);
  EXPECT_EQ(4, image.bits_per_pixel);
  // The icon directory has a 6-byte header. Width and height are the first two bytes of the entry
  // after it, and the colour count is the third.
  EXPECT_EQ(16, icon->data[6 + 2]);  // colours in the icon's directory entry

  EXPECT_EQ(nullptr, FindResource(ResourceType::kBitmap, "BITMAP_2"));
  EXPECT_EQ(nullptr, LoadBitmap(ProgramInstance(), "BITMAP_2"));
}

TEST_F(MainWindowTest, PaintDrawsGroundLogoAndPromptAndLeavesNothingAlive) {
  HBITMAP logo = LoadBitmap(ProgramInstance(), "BITMAP_1");
  ASSERT_NE(nullptr, logo);
  BITMAP bm;
  ASSERT_EQ(static_cast<int>(sizeof bm), GetObject(logo, sizeof bm, &bm));
  // A copy, since the bitmap is deleted on the next line and the pixels are compared after that.
  const std::vector<COLORREF> logo_pixels = logo->pixels;
  ASSERT_TRUE(DeleteObject(logo));
  // Taken after the reference bitmap is gone, so the test's own load is not in the baseline.
  const GdiCounts before = LiveGdiObjects();

  // The baseline is not taken again between passes, so even one object left by each paint shows at
  // once, and later paints have to draw just what the first did.
  for (int paint = 0; paint < 3; ++paint) {
    SCOPED_TRACE(paint);
    screen_.ClearPaints();
    screen_.Expose(main_);
    const auto& paints = screen_.paints();
    // The order matters as much as the count: a fill that came after the logo or the prompt would
    // cover them.
    ASSERT_EQ(3u, paints.size());

    EXPECT_EQ(Paint::FILL, paints[0].kind);  // BeginPaint's erase
    EXPECT_EQ(0, paints[0].x);
    EXPECT_EQ(0, paints[0].y);
    EXPECT_EQ(397, paints[0].width);
    EXPECT_EQ(172, paints[0].height);
    EXPECT_EQ(RGB(192, 192, 192), paints[0].color);

    EXPECT_EQ(Paint::PIXELS, paints[1].kind);
    EXPECT_EQ(20, paints[1].x);
    EXPECT_EQ(0, paints[1].y);
    EXPECT_EQ(bm.bmWidth, paints[1].width);
    EXPECT_EQ(bm.bmHeight, paints[1].height);
    EXPECT_EQ(350, bm.bmWidth);
    EXPECT_EQ(50, bm.bmHeight);
    EXPECT_TRUE(paints[1].pixels == logo_pixels);

    EXPECT_EQ(Paint::TEXT, paints[2].kind);
    EXPECT_EQ("File to MIME encode or decode:", paints[2].text);
    // With TA_CENTER, 125 is the middle of the text, not its left edge. With TA_TOP, 95 is its
    // upper edge, where the field ends (70 + 25).
    EXPECT_EQ(125, paints[2].x);
    EXPECT_EQ(95, paints[2].y);
    EXPECT_EQ(TA_CENTER | TA_TOP, paints[2].align);
    EXPECT_EQ(6u, paints[2].align);
    EXPECT_EQ(RGB(0, 0, 0), paints[2].color);
    EXPECT_EQ(TRANSPARENT, paints[2].bk_mode);

    for (const Paint& p : paints) EXPECT_EQ(main_, p.window);
    const GdiCounts after = LiveGdiObjects();
    EXPECT_EQ(before.display_contexts, after.display_contexts);
    EXPECT_EQ(before.memory_contexts, after.memory_contexts);
    EXPECT_EQ(before.bitmaps, after.bitmaps);
  }
  // Equal counts alone would also pass if something had been held since before the first paint, so
  // the baseline itself must be zero.
  EXPECT_EQ(0, before.display_contexts);
  EXPECT_EQ(0, before.memory_contexts);
  EXPECT_EQ(0, before.bitmaps);
}

TEST_F(MainWindowTest, ResponseTableBindsTheButtonsAndPainting) {
  std::vector<UINT> bound;
  // The table has no stored length; an entry with a null Function ends it.
  for (const TResponseEntry* e = TMyWindow::ResponseTable; e->Function; ++e)
    bound.push_back(e->Message);
  // The classic six, then WM_KEYDOWN, by which Escape stops a conversion.
  EXPECT_EQ((std::vector<UINT>{0x8065, 0x8066, 0x8067, 0x8068, 0x8069, 0x000F,
                               0x0100}),
            bound);
  // The edit field has none: what it sends gets the default handling.
  SendMessage(main_, WM_COMMAND, MAKEWPARAM(ID_EDIT1, 0x0300),
              reinterpret_cast<LPARAM>(Control(ID_EDIT1)));
  // Boxes and beeps are recorded as messages, so an empty list means the notification set off
  // neither.
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(IsWindow(main_));
}

TEST_F(MainWindowTest, FirstPaintComesWithTheLoop) {
  // The step is only queued here and runs inside MessageLoop. Its click on Quit is what lets the
  // loop return.
  screen_.Then([this] {
    EXPECT_EQ(3u, screen_.paints().size());
    Click(ID_BUTTON5);
  });
  // Though written below the step, this check runs before it: creating and showing the window has
  // not painted yet.
  EXPECT_TRUE(screen_.paints().empty());
  EXPECT_EQ(0, app_->MessageLoop());
}

TEST_F(MainWindowTest, QuitAndSystemMenuCloseEndTheLoopWithZero) {
  for (bool quit_button : {true, false}) {
    SCOPED_TRACE(quit_button ? "Quit" : "system menu Close");
    // The first pass uses the fixture's application. The second finds it reset and builds its own,
    // as a closed main window is not reused.
    if (!app_) {
      char no_arguments[] = "";
      app_ = std::make_unique<TMyApp>("Tarvik", ProgramInstance(), nullptr,
                                      no_arguments, SW_SHOWNORMAL);
      app_->InitInstance();
      main_ = app_->MainWindow->HWindow;
    }
    // The handles are gathered while the window lives, to be tested once it is gone. The loop
    // relies on consecutive ids from the first button to the field.
    std::vector<HWND> controls;
    for (int id = ID_BUTTON1; id <= ID_EDIT1; ++id)
      controls.push_back(Control(id));
    if (quit_button)
      Click(ID_BUTTON5);
    else
      screen_.CloseFromSystemMenu(main_);
    EXPECT_FALSE(IsWindow(main_));
    for (HWND c : controls) EXPECT_FALSE(IsWindow(c));
    EXPECT_EQ(nullptr, app_->MainWindow);
    // The quit is already posted before the loop is entered, so MessageLoop only has to take it
    // and return its code.
    EXPECT_TRUE(QuitPosted());
    EXPECT_EQ(0, app_->MessageLoop());
    EXPECT_TRUE(Messages().empty());
    app_.reset();
  }
}

class WinMainTest : public HeadlessTest {};

TEST_F(WinMainTest, RunsTheWindowUntilQuitAndReturnsZero) {
  HWND seen = nullptr;
  // WinMain returns only after the window is gone, so whatever needs a live window is checked in
  // this step, and `seen` carries the handle out.
  screen_.Then([this, &seen] {
    seen = screen_.windows().at(0).handle;
    EXPECT_EQ("Tarvik", screen_.windows().at(0).text);
    screen_.Click(screen_.Control(seen, ID_BUTTON5));
  });
  char command_line[] = "ignored arguments";
  EXPECT_EQ(0,
            WinMain(ProgramInstance(), nullptr, command_line, SW_SHOWNORMAL));
  ASSERT_NE(nullptr, seen);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_EQ(nullptr, GetApplicationObject());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(WinMainTest, WithoutAWindowSystemReportsAndReturnsNonzero) {
  WindowSystem* headless = SetWindowSystem(nullptr);
  char command_line[] = "";
  int status = WinMain(ProgramInstance(), nullptr, command_line, SW_SHOWNORMAL);
  // Put back before the checks, so that the fixture's teardown finds its window system whatever
  // they find.
  SetWindowSystem(headless);
  EXPECT_NE(0, status);
  EXPECT_EQ(
      (std::vector<std::string>{
          "beep 16", "box 16 Tarvik|The main window could not be created."}),
      Messages());
  EXPECT_EQ(nullptr, GetApplicationObject());
}

}  // namespace
