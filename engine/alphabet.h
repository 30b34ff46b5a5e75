// The 64 Base64 symbols in the order of their values 0 to 63 (RFC 2045), and
// the tables that turn symbols back into values.
#ifndef TARVIK_ENGINE_ALPHABET_H_
#define TARVIK_ENGINE_ALPHABET_H_

#include <cstdint>

inline constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// For whole groups of four symbols: each symbol's value already shifted to its
// place in the group's 24 bits, and bit 31 set for every byte that is no
// symbol, so that one OR of four entries tells whether the group is whole.
struct GroupTable {
  uint32_t at[4][256];
  constexpr GroupTable() : at() {
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 256; ++c) at[k][c] = 0x80000000u;
    for (int i = 0; i < 64; ++i)
      for (int k = 0; k < 4; ++k)
        at[k][static_cast<unsigned char>(kAlphabet[i])] =
            static_cast<uint32_t>(i) << (18 - 6 * k);
  }
  // The group of the four bytes at `p`, bit 31 set unless all are symbols.
  uint32_t Group(const unsigned char* p) const {
    return at[0][p[0]] | at[1][p[1]] | at[2][p[2]] | at[3][p[3]];
  }
};
inline constexpr GroupTable kGroups;

#endif  // TARVIK_ENGINE_ALPHABET_H_
