// The header-line tokenizer's record: TOKENTYPE, the kinds of words (and the
// states of a scan), and TOKEN, the caller-owned record through which one line
// is scanned word by word.
#ifndef TARVIK_ENGINE_TOKEN_H_
#define TARVIK_ENGINE_TOKEN_H_

#include <cstdint>

enum TOKENTYPE : int16_t {
  NONE = 0,    // no word; handed in: start the line over; left: end of line
  BLANKS = 1,  // inside a run of blanks (only during a scan)
  PUNCT = 2,   // inside a punctuation run (only during a scan)
  TAG = 3,     // the first word of the line
  NAME = 4,
  CONTENT = 5,
};

struct TOKEN {
  char* text;      // first character of the word, inside the caller's line
  int16_t length;  // characters of the word; 0 at the end of the line
  int16_t index;   // position of `text` in the line
  TOKENTYPE type;  // TAG, NAME, CONTENT, or NONE at the end of the line
};

#endif  // TARVIK_ENGINE_TOKEN_H_
