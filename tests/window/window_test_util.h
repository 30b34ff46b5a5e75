// The fixture of the headless window tests: a fresh current directory with
// the recording message backend (from ConversionTest), the headless window
// system, and Tarvik's application with its main window made and shown, as
// the framework's Run does before its loop.
#ifndef TARVIK_TESTS_WINDOW_WINDOW_TEST_UTIL_H_
#define TARVIK_TESTS_WINDOW_WINDOW_TEST_UTIL_H_

#include <memory>
#include <string>

#include "platform/headless_backend.h"
#include "shell/app.h"
#include "shell/tarvik_window.h"
#include "tests/test_util.h"

// A fresh directory and boxes recorded, with the headless window system.
class HeadlessTest : public ConversionTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  HeadlessWindowSystem screen_;

 private:
  WindowSystem* old_system_ = nullptr;
};

class MainWindowTest : public HeadlessTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  TMyWindow& Window() { return *static_cast<TMyWindow*>(app_->MainWindow); }
  HWND Control(int id) const { return screen_.Control(main_, id); }
  // The edit field's text as the window holds it.
  std::string Field() const;
  // Replaces the field's text as the user would: select all, type.
  void TypeIntoField(const std::string& text);
  void Click(int id) { screen_.Click(Control(id)); }

  std::unique_ptr<TMyApp> app_;
  HWND main_ = nullptr;
};

#endif  // TARVIK_TESTS_WINDOW_WINDOW_TEST_UTIL_H_
