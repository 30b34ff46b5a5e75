// The Encode and Decode commands' work on a typed path: the encoded file's
// name, the conversion, and the completion message.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/convert.h"
#include "engine/file_name.h"
#include "engine/messages.h"

std::string encoded_name(const char* source) {
  while (*source == ' ') ++source;
  return split_path_name(source, true).name.substr(0, 8) + ".b64";
}

int encode_command(const char* source, Completion* done, Reporter& reporter,
                   Disk& disk) {
  std::string dest = encoded_name(source);
  std::vector<char> fileOut(dest.c_str(), dest.c_str() + dest.size() + 1);
  int result = convert(ENCODE, source, fileOut.data(), reporter, disk);
  if (result == 0)
    *done = {kMsgEncodedPrefix + dest + ".", kEncodeCompleteCaption};
  return result;
}

int decode_command(const char* source, Completion* done, Reporter& reporter,
                   Disk& disk) {
  std::vector<char> dest(std::max<size_t>(80, std::strlen(source) + 1), '\0');
  int result = convert(DECODE, source, dest.data(), reporter, disk);
  if (result == 0)
    *done = {kMsgDecodedPrefix + std::string(dest.data()) + ".",
             kDecodeCompleteCaption};
  return result;
}
