// Base64 symbols turned into bytes, and bytes into lines of symbols, many
// lines at a time. One function each chooses the way: the processor's vector
// instructions where it has them (AVX2, else SSSE3, on x86-64), else the
// plain tables, which are also what the tests run as Vector::kNone.
#ifndef TARVIK_ENGINE_SYMBOLS_SIMD_H_
#define TARVIK_ENGINE_SYMBOLS_SIMD_H_

#include <cstddef>

// The instruction sets that the functions below can use. kBest: the best
// one that the processor has; tests ask for the others by name.
enum class Vector { kNone, kSsse3, kAvx2, kBest };

// Whether the processor has the instructions of `v`.
bool has_vector(Vector v);

// Room that decode_lines may write beyond the bytes it decodes.
const size_t kDecodeSlack = 8;

// Decodes up to `lines` lines at `in`, `stride` bytes apart, each of `n`
// symbols (a multiple of four) and a line end that fills the rest of its
// stride: LF (stride n + 1) or CR LF (n + 2). Line i's n / 4 * 3 bytes go to
// out + i * (n / 4 * 3); `out` must have room for kDecodeSlack bytes more
// than all of them. Stops before the first line that holds a byte that is no
// Base64 symbol or lacks that line end, and returns the number of lines
// decoded; what it wrote beyond their bytes is anything. `v` must be one that
// the processor has.
size_t decode_lines(const unsigned char* in, size_t n, size_t stride,
                    size_t lines, unsigned char* out, Vector v = Vector::kBest);

// The classic encoded line, which encode_lines writes: kLineBytes bytes of
// the input become kLineSymbols symbols, kLineText bytes with the CR LF.
const size_t kLineBytes = 45;
const size_t kLineSymbols = kLineBytes / 3 * 4;
const size_t kLineText = kLineSymbols + 2;

// Encodes `lines` lines of kLineBytes bytes from `in` into kLineSymbols
// symbols and a CR LF each, kLineText bytes a line at `out`. `v` must be one
// that the processor has.
void encode_lines(const unsigned char* in, size_t lines, char* out,
                  Vector v = Vector::kBest);

#endif  // TARVIK_ENGINE_SYMBOLS_SIMD_H_
