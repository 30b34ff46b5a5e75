// The shapes of a text line, and the watch for text beside an encoding.
#include "engine/line_shapes.h"

namespace {

bool is_blank(char ch) { return ch == ' ' || ch == '\t'; }

bool all_blank(const char* line, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!is_blank(line[i])) return false;
  return true;
}

}  // namespace

// The index of the first ":" is the length: 7 for "Subject: x". A blank, control or non-ASCII byte
// before it gives 0, as does a leading ":".
size_t field_name_length(const char* line, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char ch = static_cast<unsigned char>(line[i]);
    if (ch == ':') return i;
    if (ch <= ' ' || ch >= 0x7F) return 0;
  }
  return 0;
}

LineShape line_shape(const char* line, size_t n) {
  // This test also catches n == 0, so line[0] below exists.
  if (all_blank(line, n)) return kBlankLine;
  if (is_blank(line[0])) return kFoldedLine;
  // "--" alone and "-- " are no boundaries; "--a: b" is one, since this test precedes the field
  // test.
  if (n > 2 && line[0] == '-' && line[1] == '-' && !is_blank(line[2]))
    return kBoundaryLine;
  if (field_name_length(line, n) > 0) return kFieldLine;
  return kOtherLine;
}

void TextWatch::Saw(const char* line, size_t n, bool piece, bool data) {
  if (n > 0 && line[n - 1] == '\n') --n;
  // A piece is judged by the state the last whole line left, and does not change it.
  if (piece) {
    if (!line_is_kept_ && !data && !all_blank(line, n)) text_ = true;
    return;
  }
  if (data) {
    SawDataLines();
    return;
  }
  LineShape shape = line_shape(line, n);
  // A folded line counts only directly after a field or its folds.
  bool field = shape == kFieldLine || (shape == kFoldedLine && in_field_);
  line_is_kept_ = field || shape == kBoundaryLine;
  in_field_ = field;
  if (!line_is_kept_ && shape != kBlankLine) text_ = true;
}
