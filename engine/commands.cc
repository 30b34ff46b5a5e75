// The Encode and Decode commands' work on a typed path: the encoded file's
// name, the conversion, and the completion message.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "engine/convert.h"
#include "engine/file_name.h"
#include "engine/messages.h"

std::string encoded_name(const char* source) {
  while (*source == ' ') ++source;
  return split_path_name(source, true).name.substr(0, 8) + ".b64";
}

namespace {

int encode_command_or_throw(const char* source, Completion* done,
                            Reporter& reporter, Disk& disk) {
  std::string dest = encoded_name(source);
  std::vector<char> fileOut(dest.c_str(), dest.c_str() + dest.size() + 1);
  int result = convert(ENCODE, source, fileOut.data(), reporter, disk);
  if (result == 0)
    *done = {kMsgEncodedPrefix + dest + ".", kEncodeCompleteCaption};
  return result;
}

int decode_command_or_throw(const char* source, Completion* done,
                            Reporter& reporter, Disk& disk) {
  std::vector<char> dest(std::max<size_t>(80, std::strlen(source) + 1), '\0');
  int result = convert(DECODE, source, dest.data(), reporter, disk);
  if (result == 0)
    *done = {kMsgDecodedPrefix + std::string(dest.data()) + ".",
             kDecodeCompleteCaption};
  return result;
}

// The commands' own strings can run out of memory too.
int no_memory(Reporter& reporter) {
  reporter.Report(Reporter::kFailure, kMsgNoMemory, kErrorCaption, true);
  return 1;
}

}  // namespace

int encode_command(const char* source, Completion* done, Reporter& reporter,
                   Disk& disk) {
  try {
    return encode_command_or_throw(source, done, reporter, disk);
  } catch (const std::bad_alloc&) {
    return no_memory(reporter);
  }
}

int decode_command(const char* source, Completion* done, Reporter& reporter,
                   Disk& disk) {
  try {
    return decode_command_or_throw(source, done, reporter, disk);
  } catch (const std::bad_alloc&) {
    return no_memory(reporter);
  }
}
