// The names that mail clients write against the rules, as GMime does not
// take them: RFC 2047 encoded words decoded one by one, and a parameter in
// quotes that holds encoded words.
#ifndef TARVIK_MAIL_ENCODED_WORDS_H_
#define TARVIK_MAIL_ENCODED_WORDS_H_

#include <gmime/gmime.h>

#include <string>

// `text` with its RFC 2047 encoded words decoded one by one (GMime joins
// adjacent words before decoding, which loses the second of two Base64
// words when the first ends in padding); blanks between two encoded words
// are dropped.
std::string decode_words(const std::string& text);

// The value of the parameter `param` of the header `header` of `object`
// when it is a quoted string that holds RFC 2047 encoded words, unquoted
// and decoded; "" otherwise. GMime leaves such a value (which RFC 2047 does
// not allow, but clients write) half decoded when its words are folded, and
// takes a backslash in the decoded text for a quoting one.
std::string encoded_words_param(GMimeObject* object, const char* header,
                                const char* param);

// The file name that `part` gives, made safe (safe_name): Content-
// Disposition's filename first, then Content-Type's name; "" for none.
std::string part_file_name(GMimePart* part);

// `s` with its ASCII capitals made small.
std::string lower(std::string s);

#endif  // TARVIK_MAIL_ENCODED_WORDS_H_
