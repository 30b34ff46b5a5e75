// The Encode and Decode commands' work on a typed path: the encoded file's
// name, the conversion, and the completion message.
#include <new>

#include "engine/convert.h"
#include "engine/file_name.h"
#include "engine/messages.h"

// Names the encoding's file, runs a conversion and words its success. For encoding, encoded_path
// settles the destination before convert runs; for decoding, convert gets an empty string, and
// what that holds afterwards goes into the message. `*done` is written only when convert returns
// 0, so a caller must check the result before reading it. Running out of memory becomes a reported
// failure with result 1, not an exception.
std::string encoded_name(const char* source) {
  while (*source == ' ') ++source;
  return cut_name(split_path_name(source, true).name, 8) + ".b64";
}

// An output path is returned as given, so neither the directory nor the name option touches it.
// Otherwise directory "out" and a built name "a.b64" give "out/a.b64".
std::string encoded_path(const char* source, const ConvertOptions& options) {
  if (!options.output.empty()) return options.output;
  // The name option changes only what the destination is built from; convert still receives
  // `source` as the input.
  const char* named = options.name.empty() ? source : options.name.c_str();
  std::string name =
      options.layout == ConvertOptions::kClassic
          ? encoded_name(named)
          : whole_name(named) +
                (options.header ? options.header->Extension() : ".b64");
  return options.dir.empty() ? name : options.dir + "/" + name;
}

namespace {

int encode_command_or_throw(const char* source, Completion* done,
                            Reporter& reporter, Disk& disk,
                            const ConvertOptions& options) {
  std::string dest = encoded_path(source, options);
  int result = convert(ENCODE, source, &dest, reporter, disk, options);
  if (result == 0)
    *done = {kMsgEncodedPrefix + dest + ".", kEncodeCompleteCaption};
  return result;
}

int decode_command_or_throw(const char* source, Completion* done,
                            Reporter& reporter, Disk& disk,
                            const ConvertOptions& options) {
  std::string dest;
  int result = convert(DECODE, source, &dest, reporter, disk, options);
  if (result == 0)
    *done = {kMsgDecodedPrefix + dest + ".", kDecodeCompleteCaption};
  return result;
}

// The commands' own strings can run out of memory too.
int no_memory(Reporter& reporter) {
  reporter.Report({Reporter::kFailure, kMsgNoMemory, kErrorCaption, true, 0});
  return 1;
}

}  // namespace

int encode_command(const char* source, Completion* done, Reporter& reporter,
                   Disk& disk, const ConvertOptions& options) {
  try {
    return encode_command_or_throw(source, done, reporter, disk, options);
  } catch (const std::bad_alloc&) {
    return no_memory(reporter);
  }
}

int decode_command(const char* source, Completion* done, Reporter& reporter,
                   Disk& disk, const ConvertOptions& options) {
  try {
    return decode_command_or_throw(source, done, reporter, disk, options);
  } catch (const std::bad_alloc&) {
    return no_memory(reporter);
  }
}
