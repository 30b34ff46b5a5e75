// uuencoded data: the "begin MODE NAME" line that opens a block, the lines
// of data in it ("end" closes it), and whether a block's data are damaged.
#ifndef TARVIK_MAIL_UUENCODE_H_
#define TARVIK_MAIL_UUENCODE_H_

#include <string>

// How one line of a block decoded.
enum class UuLine {
  // Every byte its length character promises. An empty line is a line of
  // no bytes: a " " line whose blank a mailer ate.
  kWhole,
  // Fewer characters than its length character promises: the missing ones
  // count as spaces (zero), as a mailer that eats trailing blanks leaves
  // the line of an encoder that writes zero as a space; or a cut line.
  kShort,
  // A character outside " " to "`" (it counts as zero), a group of data
  // characters beyond what the length character promises (dropped), or no
  // data at all (a foreign length character: nothing is decoded).
  kDamaged,
};

// Appends the bytes of one uuencoded line (a length character, then groups
// of 4 characters; its line end ignored) to `*out`, and tells how it
// decoded. Up to 3 characters after the data (a check character), or any
// number of " " and "`" there (padding), are no damage.
UuLine uudecode_line(const std::string& line, std::string* out);

// The lines of one block, between its begin line and "end", decoded in
// turn; damaged() tells about the whole block.
class UuBlock {
 public:
  // Appends the bytes of `line` to `*out` (as uudecode_line).
  void Decode(const std::string& line, std::string* out);

  // True when a line so far was damaged, or was short in a block that
  // writes zero as "`" and never as a space: there, no trailing blanks
  // were there to eat. A short line in a block that writes zero as a
  // space, or that shows neither, is taken for eaten blanks.
  bool damaged() const;

 private:
  bool damaged_ = false;
  bool short_ = false;
  bool zero_as_backtick_ = false;
  bool zero_as_space_ = false;
};

// True when `line` is "begin MODE NAME" (MODE 1 to 4 octal digits); `*name`
// receives NAME without the line end ("" when there is none).
bool uu_begin(const std::string& line, std::string* name);

#endif  // TARVIK_MAIL_UUENCODE_H_
