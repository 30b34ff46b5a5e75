// The engine's messages as the tests expect them (RecordingReporter::Lines),
// and the scratch file's name: written out here once, not taken from the
// engine, so that a changed text fails the tests.
#ifndef TARVIK_TESTS_SUPPORT_TEXTS_H_
#define TARVIK_TESTS_SUPPORT_TEXTS_H_

#include <string>

inline constexpr char kScratch[] = "$$$$$$$$.$$$";

inline const std::string kBeep = "beep";
inline const std::string kEndOfSection =
    "warning Error|Unexpected end of section: last few bytes may have been "
    "lost.";
inline const std::string kEndOfFile =
    "warning Error|Unexpected end of file encountered: last few bytes may have "
    "been lost.";
inline const std::string kNotBase64 =
    "note Error|Section is not base64 encoded.";
inline const std::string kMoreThanOne =
    "failure Error|More than one output file named.";
inline const std::string kCantOpen =
    "failure Error|Couldn't open file for output.";
inline const std::string kNoName =
    "failure Error|No filename given for subsequent section.";
inline const std::string kWriteFailed =
    "failure Error|Couldn't write output file.";
inline const std::string kReadFailed =
    "failure Error|Couldn't read input file.";
inline const std::string kReplaceFailed =
    "failure Error|Couldn't replace the input file: its decoded content is in "
    "$$$$$$$$.$$$.";
inline const std::string kNoData = "failure Error|No Base64 data found.";
// The bytes that were to replace an input holding text stay in `where`.
inline std::string KeptIn(const std::string& where) {
  return "failure Error|The decoded content is in " + where + ".";
}
// "File not found." comes under the input path as typed.
inline std::string NotFound(const std::string& path) {
  return "failure " + path + "|File not found.";
}

#endif  // TARVIK_TESTS_SUPPORT_TEXTS_H_
