// Base64 symbols turned into bytes, and bytes into symbols, sixteen symbols at
// a time with the processor's vector instructions, where it has them (SSSE3
// on x86-64).
#ifndef TARVIK_ENGINE_SYMBOLS_SIMD_H_
#define TARVIK_ENGINE_SYMBOLS_SIMD_H_

#include <cstddef>

// Decodes whole blocks of 16 symbols from `in` (at most `n` symbols) into 12
// bytes each at `out`, which must have room for 4 bytes more than it gets.
// Stops before the first block that holds a byte that is no symbol. Returns
// the number of symbols decoded: a multiple of 16; 0 where the processor
// lacks the instructions.
size_t decode_symbol_blocks(const unsigned char* in, size_t n, unsigned char* out);

// Encodes `blocks` blocks of 12 bytes from `in` into 16 symbols each at
// `out`; 16 bytes must be readable at the start of every block. Returns
// `blocks`, or 0 where the processor lacks the instructions.
size_t encode_symbol_blocks(const unsigned char* in, size_t blocks, char* out);

#endif  // TARVIK_ENGINE_SYMBOLS_SIMD_H_
