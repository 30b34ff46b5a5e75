// The shapes of a text line that Tarvik tells apart without parsing mail: a
// blank line, a MIME boundary line, a header field and its folded
// continuation. Decoding in place uses them to see whether an input holds
// anything beside an encoding (TextWatch); the window, to tell a mail
// message from other text.
#ifndef TARVIK_ENGINE_LINE_SHAPES_H_
#define TARVIK_ENGINE_LINE_SHAPES_H_

#include <cstddef>

enum LineShape {
  kBlankLine,     // nothing but blanks and tabs, or nothing at all
  kBoundaryLine,  // "--" and a word: "--XYZ", "--XYZ--"
  kFieldLine,     // "Name: value" (the value may be empty)
  kFoldedLine,    // begins with a blank or a tab: a field's continuation,
                  // where a field stands before it
  kOtherLine,     // anything else: words, Base64 symbols
};

// The shape of the `n` bytes at `line`, without their line end.
LineShape line_shape(const char* line, size_t n);

// The length of the name of the header field "Name: value" at `line` (its
// `n` bytes without the line end): the printable characters other than ":"
// before the first ":", at least one; 0 when the line is no field.
size_t field_name_length(const char* line, size_t n);

// Watches the lines of an input as the decoder reads them for text that is
// no part of an encoding: a line that is not blank, not a boundary, not a
// header field (or its folded continuation) and not data that went into an
// output. Replacing such an input by its decoded bytes would lose that
// text.
class TextWatch {
 public:
  // One line as read (`n` bytes, its LF included when it had one); `piece`
  // when it continues a line read in pieces; `data` when its symbols went
  // into an output.
  void Saw(const char* line, size_t n, bool piece, bool data);
  // Whole data lines that went into an output without being read one by
  // one (the decoder's fast path): as Saw of each.
  void SawDataLines() { in_field_ = line_is_kept_ = false; }
  // A line of text has been seen.
  bool text() const { return text_; }

 private:
  bool text_ = false;
  bool in_field_ = false;      // the last line was a header field or its fold
  bool line_is_kept_ = false;  // the line being read in pieces began as a
                               // field or a boundary: its rest belongs to it
};

#endif  // TARVIK_ENGINE_LINE_SHAPES_H_
