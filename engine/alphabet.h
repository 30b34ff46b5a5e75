// The Base64 alphabet (RFC 2045): the 64 symbols in the order of their values
// 0 to 63, the padding "=", and what each of the 256 bytes is to it. The one
// home of these classes for every layer: the engine's decoders and encoders,
// and whoever else must tell a Base64 byte from another.
#ifndef TARVIK_ENGINE_ALPHABET_H_
#define TARVIK_ENGINE_ALPHABET_H_

#include <cstdint>

inline constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr char kPadSymbol = '=';

// symbol_value's two answers for a byte that has no value: the padding, and
// any other byte. They are the classic cvt_ascii's -2 and -1.
inline constexpr int kPadValue = -2;
inline constexpr int kNoValue = -1;

// Each byte's value: 0 to 63 for the symbols, kPadValue for "=", kNoValue for
// every other byte. A table, so that a decoder pays one load per byte.
struct SymbolValueTable {
  signed char value[256];
  constexpr SymbolValueTable() : value() {
    for (int c = 0; c < 256; ++c) value[c] = kNoValue;
    for (int i = 0; i < 64; ++i)
      value[static_cast<unsigned char>(kAlphabet[i])] =
          static_cast<signed char>(i);
    value[static_cast<unsigned char>(kPadSymbol)] = kPadValue;
  }
};
inline constexpr SymbolValueTable kSymbolValues;

// The value of the byte `c`: 0 to 63 for a symbol, kPadValue for "=",
// kNoValue for any other byte.
inline int symbol_value(unsigned char c) { return kSymbolValues.value[c]; }

// True when `c` is one of the 64 symbols ("=" is not).
inline bool is_base64_symbol(unsigned char c) { return symbol_value(c) >= 0; }

// True when `c` is a symbol or "=": the bytes that a line of Base64 data
// holds, and nothing else.
inline bool is_base64_data(unsigned char c) {
  return symbol_value(c) != kNoValue;
}

// For whole groups of four symbols: each symbol's value already shifted to its
// place in the group's 24 bits, and kNotWholeGroup set for every byte that is
// no symbol ("=" included), so that one OR of four entries tells whether the
// group is whole.
inline constexpr uint32_t kNotWholeGroup = 0x80000000u;
struct GroupTable {
  uint32_t at[4][256];
  constexpr GroupTable() : at() {
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 256; ++c)
        at[k][c] = kSymbolValues.value[c] >= 0
                       ? static_cast<uint32_t>(kSymbolValues.value[c])
                             << (18 - 6 * k)
                       : kNotWholeGroup;
  }
  // The group of the four bytes at `p` (REQUIRES: four readable bytes), its
  // kNotWholeGroup bit set unless all four are symbols.
  uint32_t Group(const unsigned char* p) const {
    return at[0][p[0]] | at[1][p[1]] | at[2][p[2]] | at[3][p[3]];
  }
};
inline constexpr GroupTable kGroups;

#endif  // TARVIK_ENGINE_ALPHABET_H_
