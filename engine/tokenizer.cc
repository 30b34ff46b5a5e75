// The header-line tokenizer: acquire_token, compare_token, IsPunct, fixname.
#include "engine/tokenizer.h"

#include <cstring>

namespace {

// Scans a header line with a state machine whose state is kept in the caller's TOKEN, so
// acquire_token resumes at index plus length. A character gets one of these classes, and the
// current state either consumes it or changes and looks at it again. compare_token then tests the
// word found, while fixname applies the same IsPunct rule to a separate string.
enum CharClass { WORD_CHAR, BLANK, STOP, OTHER };

}  // namespace

// Blanks, control characters and bytes from 0x80 up also give 1, so acquire_token tests for those
// first.
int IsPunct(char blivit) {
  unsigned char c = static_cast<unsigned char>(blivit);
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 0x20);
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '-' ||
      c == '/' || c == '.')
    return 0;
  return 1;
}

// A word shorter than `text` can match: "na" against "name" gives 1, "names" gives 0. For a whole
// keyword the caller must compare lengths too.
int compare_token(TOKEN* token, const char* text) {
  int count = token->length;
  int result = count > 0 ? 1 : 0;
  const unsigned char* word =
      reinterpret_cast<const unsigned char*>(token->text);
  const unsigned char* key = reinterpret_cast<const unsigned char*>(text);
  while (count > 0 && result == 1) {
    unsigned char a = *word++;
    unsigned char b = *key;
    if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 0x20);
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 0x20);
    if (a != b) result = 0;
    if (*key) ++key;  // a difference has been found at the NUL already
    --count;
  }
  return result;
}

void fixname(char* name) {
  // Measured first, because the loop writes NULs and goes on past the first one.
  size_t n = std::strlen(name);
  for (size_t i = 0; i < n; ++i)
    if (IsPunct(name[i])) name[i] = '\0';
}

void acquire_token(char* line, TOKENTYPE type, TOKEN* token) {
  if (token->type < NONE || token->type > CONTENT) token->type = NONE;
  if (token->type == NONE) {
    token->index = 0;
    token->length = 0;
  }
  int pos = token->index + token->length;
  token->text = nullptr;
  TOKENTYPE nextstate = NONE;
  bool startflag = true;
  bool doneflag = false;

  while (!doneflag) {
    char c = line[pos];
    CharClass cls;
    // The signed cast makes bytes from 0x80 up negative, so one comparison stops at them, NUL and
    // tab alike.
    if (c == ' ')
      cls = BLANK;
    else if (static_cast<signed char>(c) < 0x20)
      cls = STOP;
    else if (IsPunct(c))
      cls = OTHER;
    else
      cls = WORD_CHAR;

    switch (token->type) {
      case NONE:
        if (cls == BLANK) {
          ++pos;
          ++token->index;
        } else {
          token->type = TAG;
          nextstate = TAG;
        }
        break;

      case TAG:
      case NAME:
      case CONTENT:
        if (cls == WORD_CHAR) {
          ++pos;
          break;
        }
        // The word ends at the punctuation character c.
        token->length = static_cast<int16_t>(pos - token->index);
        token->text = line + token->index;
        // In "T: a; b=c", T is TAG, a and b are NAME, c is CONTENT.
        if (token->type == NAME)
          nextstate = c == ';' ? NAME : CONTENT;
        else
          nextstate = NAME;
        // A resumed scan first meets the end of the word it returned before; startflag keeps that
        // word from being returned twice.
        if (!startflag && (type == token->type || type == NONE)) {
          doneflag = true;
        } else {
          // The line's end goes to PUNCT too, the state that finishes the scan.
          token->type = cls == BLANK ? BLANKS : PUNCT;
          token->index = static_cast<int16_t>(pos);
        }
        break;

      case BLANKS:
        if (cls == BLANK) {
          ++pos;
        } else {
          token->type = cls == WORD_CHAR ? nextstate : PUNCT;
          token->index = static_cast<int16_t>(pos);
        }
        break;

      case PUNCT:
        if (cls == OTHER) {
          ++pos;
        } else if (cls == STOP) {
          token->type = NONE;
          token->index = static_cast<int16_t>(pos);
          token->text = line + pos;
          token->length = 0;
          doneflag = true;
        } else {
          // Leaving the run: its first character decides the next kind.
          if (line[token->index] == ';')
            nextstate = NAME;
          else if (line[token->index] == '=')
            nextstate = CONTENT;
          token->type = cls == BLANK ? BLANKS : nextstate;
          token->index = static_cast<int16_t>(pos);
        }
        break;
    }
    startflag = false;
  }
}
