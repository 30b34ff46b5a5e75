// Decoding and encoding of whole lines of Base64 symbols: with vector
// instructions where the processor has them, else through the plain group
// and pair tables. Decoding checks each byte
// and maps it to its value through nibble lookups, then packs four values at
// a time into three bytes with multiply-adds; encoding spreads each group of
// three bytes over four lanes and moves the 6-bit values into place with
// multiplies. Blocks that would run past the end of a run of symbols or of a
// line are moved back to end with it, overlapping the block before.
#include "engine/symbols_simd.h"

#include <cassert>
#include <cstdint>
#include <cstring>

#include "engine/alphabet.h"

namespace {

// Whether the line at `in` has its line end, LF or CR LF, right after its `n`
// symbols and filling its `stride` bytes.
inline bool line_end_at(const unsigned char* in, size_t n, size_t stride) {
  return in[stride - 1] == '\n' && (stride == n + 1 || in[n] == '\r');
}

size_t decode_lines_groups(const unsigned char* in, size_t n, size_t stride,
                           size_t lines, unsigned char* out) {
  size_t l = 0;
  for (; l < lines && line_end_at(in, n, stride); ++l, in += stride) {
    uint32_t bad = 0;
    for (size_t i = 0; i < n; i += 4, out += 3) {
      uint32_t g = kGroups.Group(in + i);
      bad |= g;
      out[0] = static_cast<unsigned char>(g >> 16);
      out[1] = static_cast<unsigned char>(g >> 8);
      out[2] = static_cast<unsigned char>(g);
    }
    if (bad & kNotWholeGroup) break;
  }
  return l;
}

// The two symbols of each 12-bit value, in the order they are written.
struct PairTable {
  char pair[4096][2];
  constexpr PairTable() : pair() {
    for (int i = 0; i < 4096; ++i) {
      pair[i][0] = kAlphabet[i >> 6];
      pair[i][1] = kAlphabet[i & 63];
    }
  }
};
constexpr PairTable kPairs;

// Each line's groups two at a time (48 bits, two pairs of 12-bit values),
// then the last group of the line alone.
void encode_lines_pairs(const unsigned char* in, size_t lines, char* out) {
  for (size_t l = 0; l < lines; ++l, in += kLineBytes) {
    size_t i = 0;
    for (; i + 6 <= kLineBytes; i += 6) {
      uint64_t w = 0;
      for (int k = 0; k < 6; ++k) w = w << 8 | in[i + k];
      std::memcpy(out, kPairs.pair[(w >> 36) & 4095], 2);
      std::memcpy(out + 2, kPairs.pair[(w >> 24) & 4095], 2);
      std::memcpy(out + 4, kPairs.pair[(w >> 12) & 4095], 2);
      std::memcpy(out + 6, kPairs.pair[w & 4095], 2);
      out += 8;
    }
    for (; i < kLineBytes; i += 3) {
      uint32_t g = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
      std::memcpy(out, kPairs.pair[g >> 12], 2);
      std::memcpy(out + 2, kPairs.pair[g & 4095], 2);
      out += 4;
    }
    out[0] = '\r';
    out[1] = '\n';
    out += 2;
  }
}

}  // namespace

#if defined(__x86_64__)
#include <immintrin.h>

namespace {

// The 16 bytes of each table, repeated for each 16-byte lane. A byte is a
// symbol when the bits that its low nibble selects in LUT_LO and its high
// nibble in LUT_HI share none. LUT_ROLL: what to add to a symbol to get its
// value, by high nibble ("/" apart).
#define TARVIK_LUT_LO                                                     \
  0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, \
      0x1B, 0x1B, 0x1B, 0x1A
#define TARVIK_LUT_HI                                                     \
  0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, \
      0x10, 0x10, 0x10, 0x10
#define TARVIK_LUT_ROLL 0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0
// The three bytes of each group of four values, in order, at the front.
#define TARVIK_PACK 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1
// Each group of three bytes of a 12-byte block spread over four lanes; the
// same for a block that starts 4 bytes into its 16.
#define TARVIK_SPREAD 1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10
#define TARVIK_SPREAD_4 5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14
// The symbol of a value is the value plus an offset chosen by its range:
// 0-25 "A", 26-51 "a", 52-61 "0", 62 "+", 63 "/".
#define TARVIK_OFFSETS                                                  \
  'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, \
      '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0

__attribute__((target("ssse3"))) size_t decode_lines_ssse3(
    const unsigned char* in, size_t n, size_t stride, size_t lines,
    unsigned char* out) {
  const __m128i lut_lo = _mm_setr_epi8(TARVIK_LUT_LO);
  const __m128i lut_hi = _mm_setr_epi8(TARVIK_LUT_HI);
  const __m128i lut_roll = _mm_setr_epi8(TARVIK_LUT_ROLL);
  const __m128i pack = _mm_setr_epi8(TARVIK_PACK);
  const __m128i mask_2f = _mm_set1_epi8(0x2F);
  const size_t bytes = n / 4 * 3;
  size_t l = 0;
  for (; l < lines && line_end_at(in, n, stride);
       ++l, in += stride, out += bytes) {
    __m128i bad = _mm_setzero_si128();
    for (size_t i = 0; i < n;) {
      size_t at = n - i >= 16 ? i : n - 16;
      __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
      __m128i hi_nibbles = _mm_and_si128(_mm_srli_epi32(s, 4), mask_2f);
      __m128i lo_nibbles = _mm_and_si128(s, mask_2f);
      bad = _mm_or_si128(bad,
                         _mm_and_si128(_mm_shuffle_epi8(lut_lo, lo_nibbles),
                                       _mm_shuffle_epi8(lut_hi, hi_nibbles)));
      __m128i eq_2f = _mm_cmpeq_epi8(s, mask_2f);
      __m128i values = _mm_add_epi8(
          s, _mm_shuffle_epi8(lut_roll, _mm_add_epi8(eq_2f, hi_nibbles)));
      // Pairs of values into 12 bits, pairs of those into 24.
      __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
      __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at / 4 * 3),
                       _mm_shuffle_epi8(groups, pack));
      i = at + 16;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128())) != 0xFFFF)
      break;
  }
  return l;
}

__attribute__((target("avx2"))) size_t decode_lines_avx2(
    const unsigned char* in, size_t n, size_t stride, size_t lines,
    unsigned char* out) {
  const __m256i lut_lo = _mm256_setr_epi8(TARVIK_LUT_LO, TARVIK_LUT_LO);
  const __m256i lut_hi = _mm256_setr_epi8(TARVIK_LUT_HI, TARVIK_LUT_HI);
  const __m256i lut_roll = _mm256_setr_epi8(TARVIK_LUT_ROLL, TARVIK_LUT_ROLL);
  const __m256i pack = _mm256_setr_epi8(TARVIK_PACK, TARVIK_PACK);
  const __m256i mask_2f = _mm256_set1_epi8(0x2F);
  // The 12 bytes of each half side by side.
  const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  const size_t bytes = n / 4 * 3;
  size_t l = 0;
  for (; l < lines && line_end_at(in, n, stride);
       ++l, in += stride, out += bytes) {
    __m256i bad = _mm256_setzero_si256();
    for (size_t i = 0; i < n;) {
      size_t at = n - i >= 32 ? i : n - 32;
      __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + at));
      __m256i hi_nibbles = _mm256_and_si256(_mm256_srli_epi32(s, 4), mask_2f);
      __m256i lo_nibbles = _mm256_and_si256(s, mask_2f);
      bad = _mm256_or_si256(
          bad, _mm256_and_si256(_mm256_shuffle_epi8(lut_lo, lo_nibbles),
                                _mm256_shuffle_epi8(lut_hi, hi_nibbles)));
      __m256i eq_2f = _mm256_cmpeq_epi8(s, mask_2f);
      __m256i values = _mm256_add_epi8(
          s, _mm256_shuffle_epi8(lut_roll, _mm256_add_epi8(eq_2f, hi_nibbles)));
      __m256i pairs =
          _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
      __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
      __m256i b =
          _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(groups, pack), join);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at / 4 * 3), b);
      i = at + 32;
    }
    if (!_mm256_testz_si256(bad, bad)) break;
  }
  return l;
}

// The 16 symbols of four groups of three bytes, each spread over four lanes.
__attribute__((target("ssse3"))) inline __m128i symbols_ssse3(__m128i s) {
  __m128i t0 = _mm_and_si128(s, _mm_set1_epi32(0x0FC0FC00));
  __m128i t1 = _mm_mulhi_epu16(t0, _mm_set1_epi32(0x04000040));
  __m128i t2 = _mm_and_si128(s, _mm_set1_epi32(0x003F03F0));
  __m128i t3 = _mm_mullo_epi16(t2, _mm_set1_epi32(0x01000010));
  __m128i values = _mm_or_si128(t1, t3);
  // 0-51 to 0, 52-61 to 1-10, 62 to 11, 63 to 12; then 0-25 to 13.
  __m128i range = _mm_subs_epu8(values, _mm_set1_epi8(51));
  __m128i upper = _mm_cmpgt_epi8(_mm_set1_epi8(26), values);
  range = _mm_or_si128(range, _mm_and_si128(upper, _mm_set1_epi8(13)));
  return _mm_add_epi8(values,
                      _mm_shuffle_epi8(_mm_setr_epi8(TARVIK_OFFSETS), range));
}

__attribute__((target("avx2"))) inline __m256i symbols_avx2(__m256i s) {
  __m256i t0 = _mm256_and_si256(s, _mm256_set1_epi32(0x0FC0FC00));
  __m256i t1 = _mm256_mulhi_epu16(t0, _mm256_set1_epi32(0x04000040));
  __m256i t2 = _mm256_and_si256(s, _mm256_set1_epi32(0x003F03F0));
  __m256i t3 = _mm256_mullo_epi16(t2, _mm256_set1_epi32(0x01000010));
  __m256i values = _mm256_or_si256(t1, t3);
  __m256i range = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
  __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), values);
  range = _mm256_or_si256(range, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
  return _mm256_add_epi8(
      values, _mm256_shuffle_epi8(
                  _mm256_setr_epi8(TARVIK_OFFSETS, TARVIK_OFFSETS), range));
}

// The blocks below are laid out for lines of 45 bytes.
static_assert(kLineBytes == 45, "the vector encoders' blocks fit 45 bytes");

// A line's 45 bytes as four blocks of 12, read with 16-byte loads that stay
// within the line: at 0, 12 and 24, and the last at 29, whose 12 bytes start
// 4 bytes in and overlap the third block by one group. The symbols go to 0,
// 16, 32 and 44.
__attribute__((target("ssse3"))) void encode_lines_ssse3(
    const unsigned char* in, size_t lines, char* out) {
  const __m128i spread = _mm_setr_epi8(TARVIK_SPREAD);
  const __m128i spread_4 = _mm_setr_epi8(TARVIK_SPREAD_4);
  for (size_t l = 0; l < lines; ++l, in += kLineBytes, out += kLineText) {
    const int from[4] = {0, 12, 24, 29};
    const int to[4] = {0, 16, 32, 44};
    for (int b = 0; b < 4; ++b) {
      __m128i s =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + from[b]));
      s = _mm_shuffle_epi8(s, b == 3 ? spread_4 : spread);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + to[b]),
                       symbols_ssse3(s));
    }
    out[kLineSymbols] = '\r';
    out[kLineSymbols + 1] = '\n';
  }
}

__attribute__((target("avx2"))) void encode_lines_avx2(const unsigned char* in,
                                                       size_t lines,
                                                       char* out) {
  const __m256i spread = _mm256_setr_epi8(TARVIK_SPREAD, TARVIK_SPREAD);
  const __m256i spread_4 = _mm256_setr_epi8(TARVIK_SPREAD, TARVIK_SPREAD_4);
  for (size_t l = 0; l < lines; ++l, in += kLineBytes, out += kLineText) {
    __m256i a = _mm256_inserti128_si256(
        _mm256_castsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
    __m256i b = _mm256_inserti128_si256(
        _mm256_castsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 24))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 29)), 1);
    a = symbols_avx2(_mm256_shuffle_epi8(a, spread));
    b = symbols_avx2(_mm256_shuffle_epi8(b, spread_4));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32),
                     _mm256_castsi256_si128(b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 44),
                     _mm256_extracti128_si256(b, 1));
    out[kLineSymbols] = '\r';
    out[kLineSymbols + 1] = '\n';
  }
}

Vector best_vector() {
  if (__builtin_cpu_supports("avx2")) return Vector::kAvx2;
  if (__builtin_cpu_supports("ssse3")) return Vector::kSsse3;
  return Vector::kNone;
}

}  // namespace

bool has_vector(Vector v) { return v == Vector::kBest || v <= best_vector(); }

size_t decode_lines(const unsigned char* in, size_t n, size_t stride,
                    size_t lines, unsigned char* out, Vector v) {
  assert(n > 0 && n % 4 == 0 && (stride == n + 1 || stride == n + 2));
  assert(has_vector(v));
  if (v == Vector::kBest) v = best_vector();
  if (n >= 32 && v == Vector::kAvx2)
    return decode_lines_avx2(in, n, stride, lines, out);
  if (n >= 16 && v >= Vector::kSsse3)
    return decode_lines_ssse3(in, n, stride, lines, out);
  return decode_lines_groups(in, n, stride, lines, out);
}

void encode_lines(const unsigned char* in, size_t lines, char* out, Vector v) {
  assert(has_vector(v));
  if (v == Vector::kBest) v = best_vector();
  if (v == Vector::kAvx2) {
    encode_lines_avx2(in, lines, out);
  } else if (v == Vector::kSsse3) {
    encode_lines_ssse3(in, lines, out);
  } else {
    encode_lines_pairs(in, lines, out);
  }
}

#else

bool has_vector(Vector v) { return v == Vector::kBest || v == Vector::kNone; }

size_t decode_lines(const unsigned char* in, size_t n, size_t stride,
                    size_t lines, unsigned char* out, Vector) {
  assert(n > 0 && n % 4 == 0 && (stride == n + 1 || stride == n + 2));
  return decode_lines_groups(in, n, stride, lines, out);
}

void encode_lines(const unsigned char* in, size_t lines, char* out, Vector) {
  encode_lines_pairs(in, lines, out);
}

#endif
