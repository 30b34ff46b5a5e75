// The names that mail clients write against the rules, as GMime does not
// take them: RFC 2047 encoded words decoded word by word and joined by
// charset, a parameter in quotes that holds encoded words or a Windows
// path, an RFC 2231 value that holds a NUL; and the file name of a part.
#ifndef TARVIK_MAIL_ENCODED_WORDS_H_
#define TARVIK_MAIL_ENCODED_WORDS_H_

#include <gmime/gmime.h>

#include <string>

// `text` with its RFC 2047 encoded words decoded, as Python and ripmime
// decode them: each word's Base64 or quoted-printable text decoded on its
// own (GMime joins the text of adjacent words first, which loses the second
// of two Base64 words when the first ends in padding), then the bytes of
// adjacent words of one charset joined before that charset is converted to
// UTF-8 (a client may split a character across two words); a byte that is
// no character of its charset becomes U+FFFD. Blanks between two encoded
// words are dropped; a damaged word (its text no Base64 or quoted-
// printable) stays as it was written, and so does the text around the
// words. REQUIRES: GMime initialised (InitGMime).
std::string decode_words(const std::string& text);

// The value of the parameter `param` (in small letters) of the header
// `header` of `object`, where `parsed` is GMime's value of it (nullptr:
// none); "" for none. UTF-8, not always valid: safe_name makes it so.
// GMime's value stands, except where the raw header shows that GMime
// mistook it:
// - a quoted value that holds a backslash: GMime takes each for a quoting
//   one, but old clients wrote Windows paths in quotes with single
//   backslashes, so here a backslash quotes only " and \ and else stays;
// - a value that holds RFC 2047 encoded words (in quotes, which RFC 2047
//   does not allow but clients write): GMime leaves them half decoded when
//   they are folded, and breaks a character split across two of them
//   (decode_words here);
// - an RFC 2231 value that holds "%00": GMime's ends at the NUL, here the
//   NUL stays for safe_name to remove, so that what follows is kept.
// REQUIRES: GMime initialised (InitGMime).
std::string param_value(GMimeObject* object, const char* header,
                        const char* param, const char* parsed);

// The file name that `part` (a leaf or a forwarded message) gives
// (param_value), made safe (safe_name): Content-Disposition's filename
// first, then Content-Type's name; "" for none. REQUIRES: GMime initialised
// (InitGMime).
std::string part_file_name(GMimeObject* part);

// `s` with its ASCII capitals made small.
std::string lower(std::string s);

#endif  // TARVIK_MAIL_ENCODED_WORDS_H_
