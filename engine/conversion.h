// The working state of one call of code_main, shared by the encoder and the
// section decoder, and the passes that work on it. Internal to the engine.
#ifndef TARVIK_ENGINE_CONVERSION_H_
#define TARVIK_ENGINE_CONVERSION_H_

#include <cstdint>
#include <string>

#include "engine/stream.h"
#include "engine/token.h"

class TMyWindow;

enum Direction { ENCODE = 0, DECODE = 1 };

struct Conversion {
  Direction whattodo = ENCODE;
  const char* fileName = nullptr;  // the input path as typed
  StreamTable* streams = nullptr;  // where fin and fout are opened

  Stream* fin = nullptr;
  Stream* fout = nullptr;  // nullptr: no output open
  char buf[80] = {};       // the encoder's output line; the decoder's input
  std::string dumname;     // DECODE: the current pass's output name

  uint32_t accum = 0;
  int shift = 0;  // bits waiting in accum
  int index = 0;  // ENCODE: symbols in buf
  int decode_state = 0;

  int quit = 0;
  int cycle_flag = 0;
  int replace_flag = 0;
  int perm_replace_flag = 0;
  int firsttime = 1;
  int skipflag = 0;
  int printmsg = 1;
  TOKEN token = {nullptr, 0, 0, NONE};

  // A pass of this call opened the scratch file, which is to take the place
  // of `replace_target`: the input, or a named output that is the input
  // under another name (a link to it).
  int scratch_written = 0;
  std::string replace_target;
  // The line last read was a piece of 79 characters without its LF, so a lone
  // LF read next is that line's end.
  int piece_open = 0;
};

// The single ENCODE pass: writes the header naming `c.fileName`, then every
// byte of `c.fin` as Base64 lines of 60 symbols, to `c.fout`. Stops early at a
// read error, which it leaves in c.fin's error indicator for the caller.
void encode_pass(Conversion& c);

// One DECODE pass over `c.fin`. Returns 0 when the pass ended (the caller then
// checks c.fin for a read error), or 1 after it reported an error that ends
// the conversion.
int decode_pass(TMyWindow& w, Conversion& c);

// True when the output `name` in the current directory is the input itself:
// the names are equal ignoring case, or they name one file.
bool is_input(const Conversion& c, const char* name);

#endif  // TARVIK_ENGINE_CONVERSION_H_
