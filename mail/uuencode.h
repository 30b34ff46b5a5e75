// uuencoded data: the "begin MODE NAME" line that opens a block and the
// lines of data in it ("end" closes it).
#ifndef TARVIK_MAIL_UUENCODE_H_
#define TARVIK_MAIL_UUENCODE_H_

#include <string>

// Appends the bytes of one uuencoded line (a length character and groups
// of 4 characters; its line end ignored) to `*out`. False when the line is
// no uuencoded data (then `*out` may hold some of its bytes).
bool uudecode_line(const std::string& line, std::string* out);

// True when `line` is "begin MODE NAME" (MODE 1 to 4 octal digits); `*name`
// receives NAME without the line end ("" when there is none).
bool uu_begin(const std::string& line, std::string* name);

#endif  // TARVIK_MAIL_UUENCODE_H_
