// Fuzz target: a whole DECODE of arbitrary bytes.
//
// The input is written to "in.txt" in the one directory of a fresh
// MemoryDisk, which is made current, and decoded as the Decode command does
// it (convert), every file on that disk. Afterwards:
// - nothing was created beside that directory, and inside it only regular
//   files: "in.txt", the scratch file "$$$$$$$$.$$$" only after a failure,
//   and outputs whose names are made of word characters other than "/" (what
//   is left of a header's name; a directory "." or ".." is never a regular
//   file), no temporary among them (a name that begins with ".tarvik-"
//   only when the text as the decoder reads it holds one);
// - "in.txt" is a regular file, unchanged after a failure;
// - the messages are the decoder's own, with the caption "Error", each of
//   its kind; those that beep do, and only they; a success shows only the
//   two warnings, a failure ends with exactly one failure; "No Base64 data
//   found." leaves nothing but the input, and a text kept beside its
//   section leaves the bytes in the scratch file;
// - no file is left open, and on success the first output's name (fileOut)
//   is such a name too.
// Then the text as the decoder reads it (CRs dropped, cut at the first Ctrl-Z)
// with a line end added at its end is decoded too, when that differs from the
// input and the Ctrl-Z hid nothing but line ends: a last line without a line
// end and CR LF line ends must make no
// difference to the result, the messages, fileOut and the files written.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/convert.h"
#include "engine/messages.h"
#include "fuzz/fuzz_util.h"
#include "tests/support/memory_disk.h"
#include "tests/support/recording_reporter.h"

namespace {

const char kInput[] = "in.txt";

bool is_warning(const std::string& text) {
  return text == kMsgUnexpectedEof || text == kMsgUnexpectedEndOfSection;
}
// The failure that keeps a text which holds a section without a name; in a
// fresh directory the bytes always get the scratch name.
const std::string kKeptText =
    std::string(kMsgKeptPrefix) + kScratchName + ".";
bool is_final(const std::string& text) {
  return text == kMsgMoreThanOneOutput || text == kMsgNoOutput ||
         text == kMsgNoFilename || text == kMsgNoBase64Data ||
         text == kKeptText;
}
bool has_beep(const std::string& text) {
  return text == kMsgUnexpectedEndOfSection || text == kMsgNotBase64 ||
         text == kMsgNoBase64Data || text == kKeptText;
}

// What a header's name can leave: word characters but "/".
bool header_name_left(const std::string& name) {
  for (unsigned char c : name)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
          (c >= 'a' && c <= 'z') || c == '-' || c == '.'))
      return false;
  return true;
}

std::string all_lines(const RecordingReporter& r) {
  std::string s;
  for (const std::string& l : r.Lines()) s += "\n    " + l;
  return s;
}

void check_messages(const RecordingReporter& r, int result) {
  const std::vector<RecordingReporter::Entry>& ev = r.reports();
  std::string seen = all_lines(r);
  int finals = 0;
  for (size_t i = 0; i < ev.size(); ++i) {
    const RecordingReporter::Entry& e = ev[i];
    FUZZ_CHECK(e.caption == kErrorCaption, "caption:" + seen);
    FUZZ_CHECK(
        is_warning(e.text) || is_final(e.text) || e.text == kMsgNotBase64,
        "a message the decoder does not give:" + seen);
    FUZZ_CHECK(e.beep == has_beep(e.text),
               "a beep where there is none:" + seen);
    Reporter::Kind kind = is_warning(e.text) ? Reporter::kWarning
                          : is_final(e.text) ? Reporter::kFailure
                                             : Reporter::kNote;
    FUZZ_CHECK(e.kind == kind, "a message of another kind:" + seen);
    if (e.text == kMsgNotBase64)
      FUZZ_CHECK(
          i + 1 < ev.size() && ev[i + 1].text == kMsgNoFilename,
          "\"Section is not base64 encoded.\" not followed by the end:" + seen);
    if (is_final(e.text)) {
      ++finals;
      FUZZ_CHECK(i + 1 == ev.size(), "a message after the end:" + seen);
    }
  }
  if (result == 0)
    FUZZ_CHECK(finals == 0, "result 0 after a failure:" + seen);
  else
    FUZZ_CHECK(finals == 1, "result 1 without its message:" + seen);
}

// The input as the decoder reads it (every CR dropped, nothing from the first
// Ctrl-Z on), ended by an LF if it has text that does not end with one.
std::string text_with_line_end(const std::string& input) {
  std::string text;
  for (char ch : input) {
    if (ch == '\x1a') break;
    if (ch != '\r') text += ch;
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

// What one decode left: its result, its messages, fileOut, and every file in
// its directory with its bytes.
struct Outcome {
  int result = 0;
  std::vector<std::string> messages;
  std::string fileOut;
  std::map<std::string, std::string> files;
};

// Decodes `input` as "in.txt" in a fresh directory and checks what it left.
Outcome decode(RecordingReporter& recording, const std::string& input) {
  Outcome o;
  recording.Clear();
  MemoryDisk disk;
  enter_work_dir(disk);
  write_file(disk, kInput, input);

  o.result = convert(DECODE, kInput, &o.fileOut, recording, disk);
  o.messages = recording.Lines();

  FUZZ_CHECK(o.result == 0 || o.result == 1,
             "result " + std::to_string(o.result));
  check_messages(recording, o.result);
  FUZZ_CHECK(disk.open_files() == 0,
             std::to_string(disk.open_files()) + " files left open");
  if (o.result == 0) {
    FUZZ_CHECK(o.fileOut.size() < 80, "fileOut \"" + o.fileOut + "\"");
    FUZZ_CHECK(header_name_left(o.fileOut), "fileOut \"" + o.fileOut + "\"");
  } else {
    o.fileOut.clear();
  }

  check_nothing_beside_work_dir(disk);
  std::vector<std::string> names = disk.List(".");
  std::string listing;
  for (const std::string& n : names) listing += " \"" + n + "\"";
  for (const std::string& name : names) {
    FUZZ_CHECK(is_regular(disk, name), "not a regular file: \"" + name + "\"");
    if (name == kScratchName) {
      FUZZ_CHECK(o.result == 1, "the scratch file is left after a success");
    } else if (name != kInput) {
      FUZZ_CHECK(header_name_left(name),
                 "an output name the rules do not allow:" + listing);
      // A header can name a file so, with CRs inside the name that the
      // decoder drops.
      FUZZ_CHECK(
          name.compare(0, 8, ".tarvik-") != 0 ||
              text_with_line_end(input).find(".tarvik-") != std::string::npos,
          "a temporary is left:" + listing);
    }
    o.files[name] = read_file(disk, name);
  }
  FUZZ_CHECK(o.files.count(kInput) == 1, "the input is gone:" + listing);
  const std::string last = o.messages.empty() ? "" : o.messages.back();
  if (last.find(kMsgNoBase64Data) != std::string::npos)
    FUZZ_CHECK(names.size() == 1, "files written without data:" + listing);
  if (last.find(kKeptText) != std::string::npos)
    FUZZ_CHECK(o.files.count(kScratchName) == 1,
               "the kept bytes are not in the scratch file:" + listing);
  if (o.result == 1)
    FUZZ_CHECK(o.files[kInput] == input, "the input changed after a failure");
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RecordingReporter recording;
  const std::string input(reinterpret_cast<const char*>(data), size);
  Outcome first = decode(recording, input);

  // The same text with its CRs dropped and a line end at its end must be
  // decoded alike: the same result, messages, first name and files; the
  // input differs where it was not replaced.
  const std::string text = text_with_line_end(input);
  if (text == input) return 0;
  // Text after a Ctrl-Z keeps the input where the cut text would not.
  size_t z = input.find('\x1a');
  if (z != std::string::npos &&
      input.find_first_not_of("\x1a\r\n", z) != std::string::npos)
    return 0;
  Outcome second = decode(recording, text);
  std::string seen;
  for (const std::string& l : first.messages) seen += "\n    first:  " + l;
  for (const std::string& l : second.messages) seen += "\n    second: " + l;
  FUZZ_CHECK(first.result == second.result &&
                 first.messages == second.messages &&
                 first.fileOut == second.fileOut,
             "the text with CRs dropped and a line end at its end decodes "
             "otherwise:" +
                 seen);
  bool kept = first.files[kInput] == input && second.files[kInput] == text;
  if (kept) {
    first.files.erase(kInput);
    second.files.erase(kInput);
  }
  std::string names;
  for (const auto& f : first.files) names += " \"" + f.first + "\"";
  names += " /";
  for (const auto& f : second.files) names += " \"" + f.first + "\"";
  FUZZ_CHECK(first.files == second.files,
             "the text with CRs dropped and a line end at its end leaves other "
             "files:" +
                 names);
  return 0;
}
