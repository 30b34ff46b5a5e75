// Wide and Utf8, on Windows' own conversions.
#include "platform/win32/text.h"

#include <windows.h>

std::wstring Wide(const std::string& utf8) {
  // Windows' conversion treats a length of 0 as an error, so empty text never reaches it.
  if (utf8.empty()) return std::wstring();
  // The first call only measures. With the length given explicitly no terminator is counted: the
  // two bytes C3 A9 give n = 1.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                              static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                      &wide[0], n);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  // Measured first, then filled: the single unit U+20AC gives n = 3.
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(),
                              static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string utf8(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                      &utf8[0], n, nullptr, nullptr);
  return utf8;
}
