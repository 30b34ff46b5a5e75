// Vector decoding of Base64 symbols: each byte is checked and mapped to its
// value through nibble lookups, then four values at a time are packed into
// three bytes with multiply-adds.
#include "engine/symbols_simd.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace {

__attribute__((target("ssse3"))) size_t decode_blocks_ssse3(
    const unsigned char* in, size_t n, unsigned char* out) {
  // A byte is a symbol when the bits that its low nibble selects in lut_lo
  // and its high nibble in lut_hi share none.
  const __m128i lut_lo = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                       0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B,
                                       0x1B, 0x1A);
  const __m128i lut_hi = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04,
                                       0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
                                       0x10, 0x10);
  // What to add to a symbol to get its value, by high nibble ("/" apart).
  const __m128i lut_roll = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0,
                                         0, 0, 0, 0, 0, 0);
  const __m128i mask_2f = _mm_set1_epi8(0x2F);
  const __m128i pack = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1,
                                     -1, -1, -1);
  size_t done = 0;
  for (; n - done >= 16; done += 16, out += 12) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
    __m128i hi_nibbles = _mm_and_si128(_mm_srli_epi32(s, 4), mask_2f);
    __m128i lo_nibbles = _mm_and_si128(s, mask_2f);
    __m128i hi = _mm_shuffle_epi8(lut_hi, hi_nibbles);
    __m128i lo = _mm_shuffle_epi8(lut_lo, lo_nibbles);
    if (_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_and_si128(lo, hi),
                                         _mm_setzero_si128())) != 0)
      break;
    __m128i eq_2f = _mm_cmpeq_epi8(s, mask_2f);
    __m128i values =
        _mm_add_epi8(s, _mm_shuffle_epi8(lut_roll, _mm_add_epi8(eq_2f, hi_nibbles)));
    // Pairs of values into 12 bits, pairs of those into 24, then the three
    // bytes of each in order.
    __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
    __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_shuffle_epi8(groups, pack));
  }
  return done;
}

__attribute__((target("ssse3"))) void encode_blocks_ssse3(
    const unsigned char* in, size_t blocks, char* out) {
  // Each group of three bytes spread over four lanes, then its four 6-bit
  // values moved into place by multiplies.
  const __m128i spread = _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10,
                                       9, 11, 10);
  // The symbol of a value is the value plus an offset chosen by its range:
  // 0-25 "A", 26-51 "a", 52-61 "0", 62 "+", 63 "/".
  const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52,
                                        '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                        '0' - 52, '0' - 52, '0' - 52, '+' - 62,
                                        '/' - 63, 'A', 0, 0);
  for (size_t b = 0; b < blocks; ++b, in += 12, out += 16) {
    __m128i s = _mm_shuffle_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), spread);
    __m128i t0 = _mm_and_si128(s, _mm_set1_epi32(0x0FC0FC00));
    __m128i t1 = _mm_mulhi_epu16(t0, _mm_set1_epi32(0x04000040));
    __m128i t2 = _mm_and_si128(s, _mm_set1_epi32(0x003F03F0));
    __m128i t3 = _mm_mullo_epi16(t2, _mm_set1_epi32(0x01000010));
    __m128i values = _mm_or_si128(t1, t3);
    // 0-51 to 0, 52-61 to 1-10, 62 to 11, 63 to 12; then 0-25 to 13.
    __m128i range = _mm_subs_epu8(values, _mm_set1_epi8(51));
    __m128i upper = _mm_cmpgt_epi8(_mm_set1_epi8(26), values);
    range = _mm_or_si128(range, _mm_and_si128(upper, _mm_set1_epi8(13)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_add_epi8(values, _mm_shuffle_epi8(offsets, range)));
  }
}

}  // namespace

size_t decode_symbol_blocks(const unsigned char* in, size_t n, unsigned char* out) {
  if (!__builtin_cpu_supports("ssse3")) return 0;
  return decode_blocks_ssse3(in, n, out);
}

size_t encode_symbol_blocks(const unsigned char* in, size_t blocks, char* out) {
  if (!__builtin_cpu_supports("ssse3")) return 0;
  encode_blocks_ssse3(in, blocks, out);
  return blocks;
}

#else

size_t decode_symbol_blocks(const unsigned char*, size_t, unsigned char*) {
  return 0;
}

size_t encode_symbol_blocks(const unsigned char*, size_t, char*) { return 0; }

#endif
