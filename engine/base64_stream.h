// Base64Stream: RFC 2045 Base64 of any layout decoded as it comes, in pieces
// of any size: whole runs of equal lines through the fast line coders
// (engine/symbols_simd.h), anything else a symbol at a time. Line ends and
// blanks between symbols are skipped; it notes what it had to pass over (a
// byte that is no symbol) and a last group left incomplete, so that the
// caller can say the output may be short. Unlike the classic section
// decoder it knows no header lines and no sections: it is for a MIME part's
// body whose extent the caller knows.
#ifndef TARVIK_ENGINE_BASE64_STREAM_H_
#define TARVIK_ENGINE_BASE64_STREAM_H_

#include <cstddef>
#include <cstdint>

class Base64Stream {
 public:
  // The most bytes that Decode writes for `n` bytes of input.
  static size_t MaxOutput(size_t n) { return n / 4 * 3 + 3 + kSlack; }

  // Decodes the `n` bytes at `in`, which follow those of the calls before,
  // into `out`, which has room for MaxOutput(n) bytes. Returns the number of
  // bytes decoded. After "=" padding, symbols are data again (as when two
  // encodings were joined).
  size_t Decode(const unsigned char* in, size_t n, unsigned char* out);

  // After the last Decode: writes into `out` (room for 2 bytes) the bytes
  // of a last group left incomplete, as far as its symbols carry them, and
  // returns their number.
  size_t Finish(unsigned char* out);

  // True when what came was whole Base64: no byte was passed over and no
  // group was left incomplete (1 symbol, or 2 or 3 without their padding).
  bool whole() const { return passed_over_ == 0 && pending_ == 0; }

 private:
  static const size_t kSlack = 8;

  uint32_t group_ = 0;  // the symbols of the group being read
  int pending_ = 0;     // how many of them (0 to 3)
  // The bytes passed over: neither symbol, blank nor line end, or a lone
  // symbol that padding ended.
  size_t passed_over_ = 0;
};

#endif  // TARVIK_ENGINE_BASE64_STREAM_H_
