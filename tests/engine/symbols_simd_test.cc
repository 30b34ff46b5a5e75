// The vector and the plain ways of turning lines of symbols into bytes and
// bytes into lines, each against a plain model, with every instruction set
// that the processor has. Inputs end where an unreadable page begins, so that
// a read past them fails the test, and outputs are watched past their end.
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/symbols_simd.h"
#include "tests/support/base64_model.h"
#include "tests/support/guarded_bytes.h"

namespace {

const Vector kVectors[] = {Vector::kNone, Vector::kSsse3, Vector::kAvx2};
const char* Name(Vector v) {
  return v == Vector::kNone ? "none" : v == Vector::kSsse3 ? "ssse3" : "avx2";
}

const std::string kSymbols = kModelAlphabet;

// The model: RFC 2045 groups, bit by bit.
std::string ModelDecode(const std::string& symbols) {
  std::string out;
  for (size_t i = 0; i < symbols.size(); i += 4) {
    uint32_t g = 0;
    for (size_t k = 0; k < 4; ++k) g = g << 6 | kSymbols.find(symbols[i + k]);
    out += static_cast<char>(g >> 16);
    out += static_cast<char>(g >> 8 & 255);
    out += static_cast<char>(g & 255);
  }
  return out;
}

class SymbolsSimdTest : public ::testing::Test {
 protected:
  std::string Symbols(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += kSymbols[rng_() % 64];
    return s;
  }

  // Runs decode_lines on `text` (lines of `n` symbols, `stride` bytes apart)
  // with `v`; checks that nothing is written past the slack, and returns the
  // number of lines decoded, their bytes in `*out`.
  size_t Decode(Vector v, const std::string& text, size_t n, size_t stride,
                std::string* out) {
    size_t lines = text.size() / stride;
    size_t room = lines * (n / 4 * 3) + kDecodeSlack;
    std::string buffer(room + 16, '\x5A');
    GuardedBytes in(text);
    size_t done = decode_lines(in.data(), n, stride, lines,
                               reinterpret_cast<unsigned char*>(&buffer[0]), v);
    EXPECT_EQ(std::string(16, '\x5A'), buffer.substr(room)) << Name(v);
    *out = buffer.substr(0, done * (n / 4 * 3));
    return done;
  }

  std::mt19937 rng_{20261222};
};

TEST_F(SymbolsSimdTest, DecodesLinesOfEveryLengthAndLineEnd) {
  for (Vector v : kVectors) {
    if (!has_vector(v)) continue;
    for (size_t n = 4; n <= 76; n += 4) {
      for (const std::string eol : {"\n", "\r\n"}) {
        std::string text, symbols;
        for (int l = 0; l < 5; ++l) {
          std::string line = l == 0 && n == 64 ? kSymbols : Symbols(n);
          symbols += line;
          text += line + eol;
        }
        std::string out;
        EXPECT_EQ(5u, Decode(v, text, n, n + eol.size(), &out)) << Name(v) << n;
        EXPECT_EQ(ModelDecode(symbols), out) << Name(v) << " n=" << n;
      }
    }
  }
}

TEST_F(SymbolsSimdTest, StopsBeforeTheFirstLineWithAByteThatIsNoSymbol) {
  for (Vector v : kVectors) {
    if (!has_vector(v)) continue;
    for (size_t n : {4, 12, 16, 28, 32, 44, 60, 76}) {
      const size_t stride = n + 2;
      // Every byte value that is no symbol, on the third of four lines, at
      // every place among its symbols in turn.
      for (int b = 0; b < 256; ++b) {
        if (kSymbols.find(static_cast<char>(b)) != std::string::npos) continue;
        std::string text;
        for (int l = 0; l < 4; ++l) text += Symbols(n) + "\r\n";
        text[2 * stride + b % n] = static_cast<char>(b);
        std::string out;
        ASSERT_EQ(2u, Decode(v, text, n, stride, &out))
            << Name(v) << " n=" << n << " byte " << b;
        std::string symbols = text.substr(0, n) + text.substr(stride, n);
        EXPECT_EQ(ModelDecode(symbols), out);
      }
    }
  }
}

TEST_F(SymbolsSimdTest, StopsBeforeTheFirstLineWithAnotherLineEnd) {
  struct {
    const char* line_end;  // of the second line, in place of CR LF
  } cases[] = {{"A\n"}, {"\n\n"}, {"\rA"}, {"\r\r"}, {"AA"}, {"=\n"}};
  for (Vector v : kVectors) {
    if (!has_vector(v)) continue;
    for (size_t n : {8, 16, 32, 60}) {
      for (const auto& c : cases) {
        std::string text =
            Symbols(n) + "\r\n" + Symbols(n) + c.line_end + Symbols(n) + "\r\n";
        std::string out;
        EXPECT_EQ(1u, Decode(v, text, n, n + 2, &out))
            << Name(v) << " " << c.line_end;
        EXPECT_EQ(ModelDecode(text.substr(0, n)), out);
      }
      // With LF line ends, a CR in the place of an LF is no line end.
      std::string text = Symbols(n) + "\n" + Symbols(n) + "\r";
      std::string out;
      EXPECT_EQ(1u, Decode(v, text, n, n + 1, &out)) << Name(v);
    }
  }
}

TEST_F(SymbolsSimdTest, EncodesWholeLinesWithTheirLineEnds) {
  std::string bytes;
  for (int i = 0; i < 45 * 7; ++i) bytes += static_cast<char>(rng_());
  bytes.replace(45, 45, std::string(45, '\0'));
  bytes.replace(90, 45, std::string(45, '\xFF'));
  std::string expected;
  for (size_t i = 0; i < bytes.size(); i += 45)
    expected += ModelBody(bytes.substr(i, 45));
  for (Vector v : kVectors) {
    if (!has_vector(v)) continue;
    for (size_t lines : {1, 2, 7}) {
      GuardedBytes in(bytes.substr(bytes.size() - 45 * lines));
      std::string out(62 * lines + 16, '\x5A');
      encode_lines(in.data(), lines, &out[0], v);
      EXPECT_EQ(expected.substr(expected.size() - 62 * lines) +
                    std::string(16, '\x5A'),
                out)
          << Name(v) << " lines=" << lines;
    }
  }
}

}  // namespace
