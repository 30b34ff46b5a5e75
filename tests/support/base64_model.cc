// The Base64 model, one bit group at a time.
#include "tests/support/base64_model.h"

#include <cstring>

// Encodes by shifting bit groups through one integer: ModelEncodedFile puts a header before
// ModelBody, which cuts ModelBase64's single line into short ones, while ModelSymbolValue goes
// from a symbol back to its value.
int ModelSymbolValue(char symbol) {
  // strchr also finds the terminating NUL, which would give 64, so a zero byte is turned away
  // first.
  const char* at = symbol ? std::strchr(kModelAlphabet, symbol) : nullptr;
  return at ? static_cast<int>(at - kModelAlphabet) : -1;
}

std::string ModelBase64(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    unsigned g = 0;
    // Missing bytes count as zero bits: "A" makes g 0x410000, whose first two groups are both 16,
    // giving "QQ==".
    for (size_t k = 0; k < 3; ++k)
      g = g << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    out += kModelAlphabet[g >> 18 & 63];
    out += kModelAlphabet[g >> 12 & 63];
    out += n > 1 ? kModelAlphabet[g >> 6 & 63] : '=';
    out += n > 2 ? kModelAlphabet[g & 63] : '=';
  }
  return out;
}

std::string ModelBody(const std::string& bytes) {
  std::string flat = ModelBase64(bytes);
  std::string lines;
  for (size_t at = 0; at < flat.size(); at += 60)
    lines += flat.substr(at, 60) + "\r\n";
  return lines;
}

std::string ModelEncodedFile(const std::string& name,
                             const std::string& bytes) {
  return "Content-Type: text/plain; charset=US-ASCII; name=" + name +
         "\r\nContent-transfer-encoding: base64\r\n\r\n" + ModelBody(bytes);
}
