// The reference model of decoding one section, counting bits.
#include "tests/engine/reference_model.h"

#include "tests/support/base64_model.h"
#include "tests/support/texts.h"

namespace {

bool IsDataLine(const std::string& piece) {
  if (piece.empty()) return false;
  for (char ch : piece)
    if (ModelSymbolValue(ch) < 0 && ch != '=') return false;
  return true;
}

// One piece of a line as a read of at most 79 characters delivers it.
struct Piece {
  std::string text;  // without the LF
  bool completes =
      false;  // the lone LF after a line of 79, 158, ... characters
};

std::vector<Piece> Pieces(const std::string& body) {
  std::vector<Piece> pieces;
  size_t at = 0;
  while (at < body.size()) {
    size_t lf = body.find('\n', at);
    bool has_lf = lf != std::string::npos;
    std::string line = body.substr(at, has_lf ? lf - at : std::string::npos);
    at = has_lf ? lf + 1 : body.size();
    // A piece of 79 characters only ends a read when it holds no LF.
    size_t k = 0;
    do {
      pieces.push_back({line.substr(k, 79), false});
      k += 79;
    } while (k < line.size());
    if (has_lf && !line.empty() && line.size() % 79 == 0)
      pieces.push_back({"", true});
  }
  return pieces;
}

}  // namespace

ModelResult ReferenceDecode(const std::string& body) {
  ModelResult r;
  std::vector<Piece> pieces = Pieces(body);
  std::string bits;  // the section's bits, '0' and '1', not yet made bytes
  size_t i = 0;
  bool in_data = false;
  bool ended = false;

  // The first section: header lines until its first data line, then data.
  for (; i < pieces.size() && !ended; ++i) {
    const std::string& p = pieces[i].text;
    if (!in_data) {
      if (!IsDataLine(p)) continue;  // a header line without effect
      in_data = true;
      r.opened = true;
    } else {
      if (pieces[i].completes) continue;
      if (p.empty() || static_cast<signed char>(p[0]) < '+') {
        if (!bits.empty()) {
          r.messages.push_back(kBeep);
          r.messages.push_back(kEndOfSection);
        }
        ended = true;
        break;
      }
    }
    for (char ch : p) {
      int v = ModelSymbolValue(ch);
      if (v < 0) {
        ended = true;
        break;
      }
      for (int b = 5; b >= 0; --b) bits += (v >> b) & 1 ? '1' : '0';
      while (bits.size() >= 8) {
        r.bytes += static_cast<char>(std::stoi(bits.substr(0, 8), nullptr, 2));
        bits.erase(0, 8);
      }
    }
    if (ended) break;
  }
  if (!ended) {
    // A section without data lines gives its file, empty.
    r.opened = true;
    if (in_data && !bits.empty()) r.messages.push_back(kEndOfFile);
    return r;
  }

  // Later passes name no file: their first data line cannot be written.
  for (++i; i < pieces.size(); ++i) {
    if (IsDataLine(pieces[i].text)) {
      r.messages.push_back(kCantOpen);
      r.result = 1;
      break;
    }
  }
  return r;
}
