// One Base64 symbol's value, and one byte written to a stream: the section
// decoder's two small steps as the classic interface names them. The decoder
// itself works through its tables (engine/alphabet.h) and writes whole runs;
// these stay for the callers of that interface.
#ifndef TARVIK_ENGINE_SYMBOLS_H_
#define TARVIK_ENGINE_SYMBOLS_H_

#include "engine/stream.h"

// The value of a Base64 symbol (0 to 63); -2 for "=", -1 for any other byte
// (symbol_value of engine/alphabet.h, whose kPadValue and kNoValue they are).
int cvt_ascii(unsigned char alpha);

// Writes the byte `blivit` to `f`. REQUIRES: `f` is open for writing. A
// failure is left in f's error indicator.
void fputch(char blivit, Stream* f);

#endif  // TARVIK_ENGINE_SYMBOLS_H_
