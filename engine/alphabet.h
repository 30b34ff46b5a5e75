// The 64 Base64 symbols in the order of their values 0 to 63 (RFC 2045).
#ifndef TARVIK_ENGINE_ALPHABET_H_
#define TARVIK_ENGINE_ALPHABET_H_

inline constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

#endif  // TARVIK_ENGINE_ALPHABET_H_
