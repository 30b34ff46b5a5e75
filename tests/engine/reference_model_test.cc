// The engine against the reference models on many random inputs: encoded
// files of random bytes, and sections of random lines (lengths around the
// 79-character pieces, runs of one length, LF, CR LF and stray CRs, stray
// bytes, "=" in odd places, a last line without a line end).
#include <random>
#include <string>

#include "engine/stream.h"
#include "tests/engine/reference_model.h"
#include "tests/support/base64_model.h"
#include "tests/support/conversion_test.h"

namespace {

const char kHeader[] =
    "Content-Type: text/plain; name=out.bin\r\n"
    "Content-transfer-encoding: base64\r\n\r\n";

class ReferenceModelTest : public ConversionTest {
 protected:
  std::mt19937 rng_{20261222};
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // Decodes `file` (in.txt) and compares the result, the messages and
  // out.bin with the model's for `body`, the text as the decoder sees it.
  void CheckDecode(const std::string& file, const std::string& body,
                   const std::string& label) {
    ModelResult expected = ReferenceDecode(body);
    recording_.Clear();
    WriteFile("in.txt", file);
    unlink("out.bin");
    EXPECT_EQ(expected.result, Decode("in.txt")) << label;
    EXPECT_EQ(expected.messages, Messages()) << label;
    ASSERT_EQ(expected.opened, Exists("out.bin")) << label;
    if (expected.opened) {
      std::string got = ReadFile("out.bin");
      ASSERT_TRUE(expected.bytes == got)
          << label << ": out.bin differs from the model's "
          << expected.bytes.size() << " bytes; it has " << got.size();
    }
  }
};

TEST_F(ReferenceModelTest, EncoderOnRandomFiles) {
  for (int round = 0; round < 60; ++round) {
    size_t size = round < 10 ? static_cast<size_t>(round) : Pick(100000);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(Pick(256));
    WriteFile("R.BIN", bytes);
    ASSERT_EQ(0, Encode("R.BIN", "R.b64"));
    ASSERT_EQ(
        std::string("Content-Type: text/plain; charset=US-ASCII; name=R.BIN\r\n"
                    "Content-transfer-encoding: base64\r\n\r\n") +
            ModelBody(bytes),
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
    // Some long sections without strays, "=" or empty lines, which run on
    // across the input's blocks.
    bool clean = round % 8 == 0;
    int lines = 1 + Pick(clean ? 5000 : round % 4 == 0 ? 2000 : 40);
    size_t len = 0;
    for (int l = 0; l < lines; ++l) {
      int kind = Pick(100);
      // Runs of lines of one length, as encoders write them, mostly of whole
      // groups.
      if (l == 0 || len == 0 || Pick(4) == 0) {
        if (kind < 15)
          len = 79 * (1 + Pick(2));
        else if (kind < 20)
          len = 78 + Pick(3);
        else if (kind < 22)
          len = clean ? 60 : 0;
        else if (kind < 60)
          len = 4 * (1 + Pick(19));
        else
          len = 1 + Pick(kind < 80 ? 76 : 200);
      }
      std::string line;
      for (size_t k = 0; k < len; ++k) line += symbols[Pick(symbols.size())];
      // A stray byte or padding somewhere, now and then.
      if (!clean && len > 0 && Pick(lines > 100 ? 400 : 12) == 0)
        line[Pick(len)] = strays[Pick(strays.size())];
      if (!clean && len > 1 && Pick(lines > 100 ? 400 : 15) == 0)
        line.replace(len - 1 - Pick(2), std::string::npos,
                     len > 2 ? "==" : "=");
      bool last = l == lines - 1;
      bool ends = !last || Pick(2) == 0;
      body += line + (ends ? "\n" : "");
      // Mode "r" drops every CR: those of the line ends, and a stray one now
      // and then.
      if (len > 0 && Pick(lines > 100 ? 400 : 20) == 0)
        line.insert(Pick(len + 1), "\r");
      int eol = Pick(12);
      file += line + (ends ? (eol < 4    ? "\n"
                              : eol < 11 ? "\r\n"
                                         : "\r\r\n")
                           : "");
    }
    ASSERT_NO_FATAL_FAILURE(
        CheckDecode(file, body, "round " + std::to_string(round)));
  }
}

TEST_F(ReferenceModelTest, DecoderAroundTheEdgeOfTheInputsBlocks) {
  // Lines of one length, one of whose LFs falls a few bytes before, at or
  // after the end of the input's first block; a header line of the right
  // length (read in pieces when long, none of them a data line) puts it
  // there.
  const std::string symbols =
      "ABDEFGHIJKLMNOPQRSTUVWXYZabdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string head(kHeader,
                         sizeof kHeader - 3);  // without its empty line
  for (const std::string eol : {"\n", "\r\n", "\r\r\n"}) {
    for (size_t len : {60, 76, 78}) {
      for (int d = -4; d <= 4; ++d) {
        const size_t target = Stream::kBlock + d;  // where that LF goes
        const size_t stride = len + eol.size();
        std::string file = head + "X-Pad: \r\n\r\n";
        file.insert(head.size() + 7,
                    std::string((target + 1 - file.size()) % stride, '-'));
        std::string body;
        while (file.size() < target + 20 * stride) {
          std::string line;
          for (size_t k = 0; k < len; ++k)
            line += symbols[Pick(symbols.size())];
          body += line + "\n";
          file += line + eol;
        }
        ASSERT_EQ('\n', file[target]);
        ASSERT_NO_FATAL_FAILURE(
            CheckDecode(file, body,
                        "eol " + std::to_string(eol.size()) + " len " +
                            std::to_string(len) + " d " + std::to_string(d)));
      }
    }
  }
}

}  // namespace
