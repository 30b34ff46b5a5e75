// UTF-8 to and from the wide strings of Windows' calls.
#ifndef TARVIK_PLATFORM_WIN32_TEXT_H_
#define TARVIK_PLATFORM_WIN32_TEXT_H_

#include <string>

// `utf8` as UTF-16; a byte that is not UTF-8 becomes U+FFFD.
std::wstring Wide(const std::string& utf8);
// `wide` as UTF-8; half a surrogate pair becomes U+FFFD.
std::string Utf8(const std::wstring& wide);

#endif  // TARVIK_PLATFORM_WIN32_TEXT_H_
