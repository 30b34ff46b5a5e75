// The headless window tests' fixtures.
#include "tests/window/window_test_util.h"

// Puts the recording backend and the headless screen in place of the current ones, keeping the old
// pointers, then builds the application on top of them. Teardown undoes this in reverse order. The
// field helpers reach the controls through the main window's handle, so they need the completed
// setup.
void HeadlessTest::SetUp() {
  TempDirTest::SetUp();
  old_backend_ = SetMessageBackend(&recording_);
  old_system_ = SetWindowSystem(&screen_);
}

void HeadlessTest::TearDown() {
  if (QuitPosted()) TakeQuit();
  SetWindowSystem(old_system_);
  SetMessageBackend(old_backend_);
  TempDirTest::TearDown();
}

void MainWindowTest::SetUp() {
  HeadlessTest::SetUp();
  char no_arguments[] = "";
  app_ = std::make_unique<TMyApp>("Tarvik", ProgramInstance(), nullptr,
                                  no_arguments, SW_SHOWNORMAL);
  app_->InitInstance();
  ASSERT_EQ(0, app_->Status);
  ASSERT_NE(nullptr, app_->MainWindow);
  main_ = app_->MainWindow->HWindow;
  ASSERT_TRUE(IsWindow(main_));
  Window().UseDisk(&disk_);
}

void MainWindowTest::TearDown() {
  // The application goes first, while the headless window system is still installed and before the
  // disk's open files are counted.
  app_.reset();
  // Every conversion closes every file it opened, whatever its result.
  EXPECT_EQ(0, disk_.open_files());
  HeadlessTest::TearDown();
}

std::string MainWindowTest::Field() const {
  return screen_.Find(Control(ID_EDIT1))->text;
}

void MainWindowTest::TypeIntoField(const std::string& text) {
  SetWindowText(Control(ID_EDIT1), "");
  screen_.Type(Control(ID_EDIT1), text);
}
