// A plain reference model of the decoder's handling of one section's bytes,
// written for clarity, not speed, so that the engine's fast paths can be
// held to it on many random inputs (the encoder's model is
// tests/support/base64_model.h).
#ifndef TARVIK_TESTS_ENGINE_REFERENCE_MODEL_H_
#define TARVIK_TESTS_ENGINE_REFERENCE_MODEL_H_

#include <string>
#include <vector>

// What decoding `body` yields when it follows the header lines
//   Content-Type: text/plain; name=out.bin / Content-transfer-encoding:
//   base64 / an empty line.
// `body` is the text as the decoder sees it (no CR, no Ctrl-Z, no NUL), and
// holds no "C" or "c", so that none of its lines can be taken for a header
// line that the decoder acts on.
struct ModelResult {
  bool opened = false;                // out.bin was created
  std::string bytes;                  // what out.bin holds
  std::vector<std::string> messages;  // as RecordingReporter::Lines gives them
  int result = 0;
};
ModelResult ReferenceDecode(const std::string& body);

#endif  // TARVIK_TESTS_ENGINE_REFERENCE_MODEL_H_
