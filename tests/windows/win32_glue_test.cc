// The Windows glue's own rules, on Windows (under Wine in the build for
// Linux): the path a field shows for a chosen file, absolute paths, UTF-8
// and wide text, and the help viewer's text from the help file's HTML.
#include <gtest/gtest.h>

#include <string>

#include "platform/system.h"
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
  };
  for (const auto& c : kCases)
    EXPECT_EQ(std::wstring(c.text), HelpText(c.html)) << c.html;
}

}  // namespace
