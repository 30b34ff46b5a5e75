// The header-line tokenizer: cuts one line into words of the kinds TAG (the
// line's first word), NAME and CONTENT (a parameter and its value), tests a
// word against a keyword, and cuts file names at punctuation. The words'
// characters are the digits, the letters, "-", "." and "/"; a blank, ";",
// "=" and the other punctuation end them, and a byte below 0x20 or above
// 0x7F ends the scan of the line. None of these keeps state of its own or
// changes the line it scans.
#ifndef TARVIK_ENGINE_TOKENIZER_H_
#define TARVIK_ENGINE_TOKENIZER_H_

#include "engine/token.h"

// Goes on with the scan of the NUL-terminated `line` that `token` records
// (type NONE: from the line's start) and leaves in `token` the next word of
// kind `type` (any kind for NONE), or NONE with length 0 at the line's end,
// after which the next call starts the line over. REQUIRES: `line` is the
// same, unchanged, for every call of one scan.
void acquire_token(char* line, TOKENTYPE type, TOKEN* token);

// 1 when the `token->length` characters of the word equal the start of
// `text`, letters a to z taken as A to Z; else 0 (always 0 for length 0).
int compare_token(TOKEN* token, const char* text);

// 1 for a punctuation character, 0 for a digit, a letter, "-", "." or "/".
int IsPunct(char blivit);

// Cuts `name` in place at its first punctuation character.
void fixname(char* name);

#endif  // TARVIK_ENGINE_TOKENIZER_H_
