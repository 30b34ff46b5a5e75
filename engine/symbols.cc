// cvt_ascii and fputch, the section decoder's two small steps as the classic
// interface names them, over the alphabet's table and the streams.
#include "engine/symbols.h"

#include "engine/alphabet.h"

int cvt_ascii(unsigned char alpha) { return symbol_value(alpha); }

void fputch(char blivit, Stream* f) {
  f->Putc(static_cast<unsigned char>(blivit));
}
