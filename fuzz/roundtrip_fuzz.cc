// Fuzz target: ENCODE of arbitrary bytes, then DECODE of the encoded file.
//
// In the current directory of a fresh MemoryDisk, which holds every file of
// the run, the bytes are written to "DATA.BIN" and
// encoded into the file that the Encode command names, "DATA.b64"; that file
// must hold exactly the three header lines naming DATA.BIN and the RFC 2045
// Base64 of the bytes in lines of 60 symbols, every line ending CR LF. Then
// DATA.BIN is removed and DATA.b64 decoded: DATA.BIN comes back with the same
// bytes (an empty input as an empty file), fileOut
// names it, DATA.b64 stays as it was, and nothing else is in the directory
// or beside it.
// Both conversions give 0 without a message and leave no stream open.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/convert.h"
#include "fuzz/fuzz_util.h"
#include "tests/support/base64_model.h"
#include "tests/support/memory_disk.h"
#include "tests/support/recording_reporter.h"

namespace {

const char kData[] = "DATA.BIN";

std::string events(const RecordingReporter& r) {
  std::string s;
  for (const std::string& l : r.Lines()) s += "\n    " + l;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RecordingReporter recording;
  recording.Clear();
  MemoryDisk disk;
  enter_work_dir(disk);

  const std::string input(reinterpret_cast<const char*>(data), size);
  write_file(disk, kData, input);

  const std::string encoded = encoded_name(kData);
  FUZZ_CHECK(encoded == "DATA.b64", "encoded name " + encoded);
  {
    std::string dest = encoded;
    int result = convert(ENCODE, kData, &dest, recording, disk);
    FUZZ_CHECK(result == 0,
               "encoding gave " + std::to_string(result) + events(recording));
    FUZZ_CHECK(disk.open_files() == 0, "encoding left a file open");
    FUZZ_CHECK(dest == encoded, "encoding changed fileOut");
  }
  FUZZ_CHECK(recording.reports().empty(),
             "messages while encoding:" + events(recording));
  FUZZ_CHECK(read_file(disk, kData) == input, "encoding changed its input");
  const std::string text = read_file(disk, encoded);
  FUZZ_CHECK(text == ModelEncodedFile(kData, input),
             "the encoded file differs");

  FUZZ_CHECK(disk.Remove(kData) == 0, "cannot remove DATA.BIN");
  std::string fileOut;
  {
    int result = convert(DECODE, encoded.c_str(), &fileOut, recording, disk);
    FUZZ_CHECK(result == 0,
               "decoding gave " + std::to_string(result) + events(recording));
    FUZZ_CHECK(disk.open_files() == 0, "decoding left a file open");
  }
  FUZZ_CHECK(recording.reports().empty(),
             "messages while decoding:" + events(recording));
  FUZZ_CHECK(fileOut == kData, "fileOut \"" + fileOut + "\"");
  FUZZ_CHECK(read_file(disk, encoded) == text, "decoding changed its input");

  // An empty file comes back too, empty.
  check_nothing_beside_work_dir(disk);
  std::vector<std::string> names = disk.List(".");
  FUZZ_CHECK((names == std::vector<std::string>{kData, encoded}),
             "the directory does not hold DATA.b64 and DATA.BIN alone");
  FUZZ_CHECK(is_regular(disk, kData), "DATA.BIN is not a regular file");
  FUZZ_CHECK(read_file(disk, kData) == input, "the bytes did not come back");
  return 0;
}
