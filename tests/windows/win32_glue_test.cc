// The Windows glue's own rules, on Windows (under Wine in the build for
// Linux): the path a field shows for a chosen file, absolute paths, UTF-8
// and wide text, and the help viewer's text from the help file's HTML.
#include <gtest/gtest.h>

#include <string>

#include "platform/system.h"
#include "platform/user.h"
#include "platform/win32/help_viewer.h"
#include "platform/win32/text.h"

namespace {

// A fresh directory under the system's temporary one, made current while
// the test runs.
class Win32GlueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    ASSERT_NE(0u, GetTempPathW(MAX_PATH + 1, temp));
    dir_ = Utf8(temp) + "tarvik-glue-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(Wide(dir_).c_str(), nullptr));
    wchar_t cwd[MAX_PATH + 1];
    ASSERT_NE(0u, GetCurrentDirectoryW(MAX_PATH + 1, cwd));
    old_cwd_ = cwd;
  }
  void TearDown() override {
    SetCurrentDirectoryW(old_cwd_.c_str());
    RemoveDirectoryW(Wide(dir_ + "\\" + long_name_).c_str());
    RemoveDirectoryW(Wide(dir_).c_str());
  }
  std::string Cwd() {
    wchar_t cwd[MAX_PATH + 1];
    GetCurrentDirectoryW(MAX_PATH + 1, cwd);
    return Utf8(cwd);
  }

  std::string dir_;
  std::wstring old_cwd_;
  std::string long_name_ = std::string(70, 'd');
};

TEST_F(Win32GlueTest,
       AChosenPathThatFitsIsShownWholeAndItsDirectoryMadeCurrent) {
  std::string shown;
  ASSERT_TRUE(PathForField(dir_ + "\\report.pdf", &shown));
  EXPECT_EQ(dir_ + "\\report.pdf", shown);
  EXPECT_EQ(dir_, Cwd());
}

TEST_F(Win32GlueTest, AFileAtADrivesRootMakesTheRootCurrent) {
  std::string shown;
  ASSERT_TRUE(PathForField("C:\\report.pdf", &shown));
  EXPECT_EQ("C:\\report.pdf", shown);
  EXPECT_EQ("C:\\", Cwd());
}

TEST_F(Win32GlueTest, ALongPathIsShownAsTheNameInItsDirectory) {
  std::string deep = dir_ + "\\" + long_name_;
  ASSERT_TRUE(CreateDirectoryW(Wide(deep).c_str(), nullptr));
  std::string shown;
  ASSERT_TRUE(PathForField(deep + "\\report.pdf", &shown));
  EXPECT_EQ("report.pdf", shown);
  EXPECT_EQ(deep, Cwd());
}

TEST_F(Win32GlueTest, WhatNamesNoFileInADirectoryIsNotTaken) {
  const char* const kCases[] = {
      "report.pdf",            // not absolute
      "C:report.pdf",          // relative to the drive's own directory
      "C:\\dir\\",             // no name
      "",                      //
      "Q:\\no\\such\\dir\\a",  // a directory that cannot be made current
  };
  for (const char* chosen : kCases) {
    std::string shown = "unchanged";
    EXPECT_FALSE(PathForField(chosen, &shown)) << chosen;
    EXPECT_EQ("unchanged", shown) << chosen;
  }
  EXPECT_EQ(Wide(Utf8(old_cwd_)), Wide(Cwd()));
}

TEST_F(Win32GlueTest, ARelativeNameIsMadeAbsoluteInTheCurrentDirectory) {
  ASSERT_TRUE(SetCurrentDirectoryW(Wide(dir_).c_str()));
  EXPECT_EQ(dir_ + "\\report.pdf", AbsolutePath("report.pdf"));
  EXPECT_EQ("C:\\x\\y.txt", AbsolutePath("C:\\x\\y.txt"));
  EXPECT_EQ("", AbsolutePath(""));
}

TEST(Win32TextTest, Utf8AndWideTextComeBackWhole) {
  const std::string kNames[] = {"report.pdf", "r\xC3\xA9sum\xC3\xA9.txt",
                                "\xE6\x97\xA5\xE6\x9C\xAC.b64",
                                "\xF0\x9F\x98\x80 smile"};
  for (const std::string& name : kNames) EXPECT_EQ(name, Utf8(Wide(name)));
  EXPECT_EQ(std::wstring(L"r\x00E9sum\x00E9.txt"), Wide(kNames[1]));
  EXPECT_EQ(std::wstring(), Wide(""));
}

TEST(FieldTest, HoldsAtMostItsLimitInBytesOfUtf8) {
  // Regression: the limit counted UTF-16 units, so the field took a name
  // of many non-ASCII characters that Encode then read cut short, and so
  // the name of another file.
  HWND top = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 40,
                             nullptr, nullptr, nullptr, nullptr);
  // Under Wine a window needs an X display (the prefix's, where Xvfb is
  // installed).
  if (!top) GTEST_SKIP() << "no window can be made here: no display";
  HWND field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | ES_AUTOHSCROLL, 0, 0,
                               100, 20, top, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, field);
  SendMessage(field, EM_LIMITTEXT, 79, 0);
  for (int i = 0; i < 45; ++i) SendMessageW(field, WM_CHAR, 0x0436, 0);
  for (wchar_t c : std::wstring(L".txt")) SendMessageW(field, WM_CHAR, c, 0);
  std::string zhe;
  for (int i = 0; i < 39; ++i) zhe += "\xD0\xB6";
  char text[80];
  EXPECT_EQ(79, GetWindowText(field, text, sizeof text));
  EXPECT_EQ(zhe + ".", std::string(text));
  // What fits still goes in, after a character is taken away.
  SendMessageW(field, WM_CHAR, VK_BACK, 0);
  SendMessageW(field, WM_CHAR, VK_BACK, 0);
  SendMessageW(field, WM_CHAR, L'a', 0);
  EXPECT_EQ(zhe.substr(0, 76) + "a",
            std::string(text, GetWindowText(field, text, sizeof text)));
  DestroyWindow(top);
}

TEST(HelpTextTest, ShowsTheHtmlAsLinesOfText) {
  const struct {
    const char* html;
    const wchar_t* text;
  } kCases[] = {
      {"<html><head><title>T</title></head><body><h1>Tarvik</h1><p>One\ntwo."
       "</p></body></html>",
       L"Tarvik\r\n======\r\n\r\nOne two.\r\n"},
      {"<h2><a name=\"x\">Encode</a></h2><p>a &amp; b &lt;c&gt;</p>",
       L"Encode\r\n------\r\n\r\na & b <c>\r\n"},
      {"<p>List:</p><ul><li><a href=\"#a\">A</a></li><li>B</li></ul><p>End"
       "</p>",
       L"List:\r\n\r\n  \x2022 A\r\n  \x2022 B\r\n\r\nEnd\r\n"},
      {"<p>caf\xC3\xA9 <b>bold</b> <tt>code</tt></p>",
       L"caf\x00E9 bold code\r\n"},
      // Regression: the terms and meanings of a list of messages ran
      // together into one paragraph.
      {"<p>Messages:</p><dl><dt>File not found.</dt><dd>It is not\nthere."
       "</dd><dt>Out of memory.</dt><dd>Close something.</dd></dl><p>End</p>",
       L"Messages:\r\n\r\nFile not found.\r\n    It is not there.\r\n\r\n"
       L"Out of memory.\r\n    Close something.\r\n\r\nEnd\r\n"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(std::wstring(c.text), HelpText(c.html)) << c.html;
}

}  // namespace
