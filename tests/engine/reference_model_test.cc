// The engine against the reference models on many random inputs: encoded
// files of random bytes, and sections of random lines (lengths around the
// 79-character pieces, CR LF and LF, stray bytes, "=" in odd places, a last
// line without a line end).
#include <random>
#include <string>

#include "tests/engine/reference_model.h"
#include "tests/test_util.h"

namespace {

const char kHeader[] =
    "Content-Type: text/plain; name=out.bin\r\n"
    "Content-transfer-encoding: base64\r\n\r\n";

class ReferenceModelTest : public ConversionTest {
 protected:
  std::mt19937 rng_{20261222};
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
};

TEST_F(ReferenceModelTest, EncoderOnRandomFiles) {
  for (int round = 0; round < 60; ++round) {
    size_t size = round < 10 ? static_cast<size_t>(round) : Pick(100000);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(Pick(256));
    WriteFile("R.BIN", bytes);
    ASSERT_EQ(0, Encode("R.BIN", "R.b64"));
    ASSERT_EQ(std::string("Content-Type: text/plain; charset=US-ASCII; name=R.BIN\r\n"
                          "Content-transfer-encoding: base64\r\n\r\n") +
                  ReferenceBody(bytes),
              ReadFile("R.b64"))
        << "size " << size;
  }
}

TEST_F(ReferenceModelTest, DecoderOnRandomSections) {
  // Symbols without "C" and "c", so that no line reads as a Content- header.
  const std::string symbols =
      "ABDEFGHIJKLMNOPQRSTUVWXYZabdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string strays = std::string(" !*-.:_\t=", 9) + "\x80\xff";
  for (int round = 0; round < 400; ++round) {
    std::string body;  // as the decoder sees it
    std::string file = kHeader;
    int lines = 1 + Pick(round % 4 == 0 ? 2000 : 40);
    for (int l = 0; l < lines; ++l) {
      int kind = Pick(100);
      size_t len;
      if (kind < 15)
        len = 79 * (1 + Pick(2));
      else if (kind < 20)
        len = 78 + Pick(3);
      else if (kind < 22)
        len = 0;
      else
        len = 1 + Pick(kind < 60 ? 76 : 200);
      std::string line;
      for (size_t k = 0; k < len; ++k) line += symbols[Pick(symbols.size())];
      // A stray byte or padding somewhere, now and then.
      if (len > 0 && Pick(lines > 100 ? 400 : 12) == 0)
        line[Pick(len)] = strays[Pick(strays.size())];
      if (len > 1 && Pick(lines > 100 ? 400 : 15) == 0)
        line.replace(len - 1 - Pick(2), std::string::npos, len > 2 ? "==" : "=");
      bool last = l == lines - 1;
      bool ends = !last || Pick(2) == 0;
      body += line + (ends ? "\n" : "");
      file += line + (ends ? (Pick(3) == 0 ? "\n" : "\r\n") : "");
    }
    ModelResult expected = ReferenceDecode(body);

    recording_.Clear();
    WriteFile("in.txt", file);
    unlink("out.bin");
    EXPECT_EQ(expected.result, Decode("in.txt")) << "round " << round;
    EXPECT_EQ(expected.messages, Messages()) << "round " << round;
    ASSERT_EQ(expected.opened, Exists("out.bin")) << "round " << round;
    if (expected.opened) {
      ASSERT_EQ(expected.bytes, ReadFile("out.bin")) << "round " << round;
    }
    window_.Streams().CloseAll();
  }
}

}  // namespace
