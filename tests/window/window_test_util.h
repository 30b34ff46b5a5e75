// The fixture of the headless window tests: a fresh current directory with
// the recording message backend, the headless window system, and Tarvik's
// application with its main window made and shown, as the framework's Run
// does before its loop, reaching files through a counting disk.
#ifndef TARVIK_TESTS_WINDOW_WINDOW_TEST_UTIL_H_
#define TARVIK_TESTS_WINDOW_WINDOW_TEST_UTIL_H_

#include <memory>
#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/tarvik_window.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/headless_backend.h"
#include "tests/support/recording_backend.h"
#include "tests/support/temp_dir.h"

// A fresh directory and boxes recorded, with the headless window system.
class HeadlessTest : public TempDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The recorded boxes and beeps, one line each ("beep 16",
  // "box 16 Error|Couldn't open file for output.").
  std::vector<std::string> Messages() const { return recording_.Lines(); }

  RecordingBackend recording_;
  HeadlessWindowSystem screen_;

 private:
  MessageBackend* old_backend_ = nullptr;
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
  FaultyDisk disk_;  // the main window's, counting the files it has open
  HWND main_ = nullptr;
};

#endif  // TARVIK_TESTS_WINDOW_WINDOW_TEST_UTIL_H_
