// The headless window tests' fixtures.
#include "tests/window/window_test_util.h"

void HeadlessTest::SetUp() {
  ConversionTest::SetUp();
  old_system_ = SetWindowSystem(&screen_);
}

void HeadlessTest::TearDown() {
  if (QuitPosted()) TakeQuit();
  SetWindowSystem(old_system_);
  ConversionTest::TearDown();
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
}

void MainWindowTest::TearDown() {
  app_.reset();
  HeadlessTest::TearDown();
}

std::string MainWindowTest::Field() const {
  return screen_.Find(Control(ID_EDIT1))->text;
}

void MainWindowTest::TypeIntoField(const std::string& text) {
  SetWindowText(Control(ID_EDIT1), "");
  screen_.Type(Control(ID_EDIT1), text);
}
