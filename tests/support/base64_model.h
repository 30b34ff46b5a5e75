// A plain model of Base64 (RFC 2045), written for clarity, not speed, so that
// the engine's coders can be held to it.
#ifndef TARVIK_TESTS_SUPPORT_BASE64_MODEL_H_
#define TARVIK_TESTS_SUPPORT_BASE64_MODEL_H_

#include <string>

// The 64 symbols in the order of their values.
inline constexpr char kModelAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of a symbol (0 to 63), or -1 for any other byte.
int ModelSymbolValue(char symbol);

// The symbols of `bytes`, with "=" padding, on one line.
std::string ModelBase64(const std::string& bytes);

// ModelBase64 in lines of 60 symbols, each ending CR LF.
std::string ModelBody(const std::string& bytes);

// The whole encoded file for `bytes` whose header names `name`.
std::string ModelEncodedFile(const std::string& name, const std::string& bytes);

#endif  // TARVIK_TESTS_SUPPORT_BASE64_MODEL_H_
