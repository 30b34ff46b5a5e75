// The working state of one conversion, the one record that convert(), the
// encoder and the section decoder share, grouped by how long each value
// lives; and the passes that work on it. Internal to the engine.
#ifndef TARVIK_ENGINE_CONVERSION_H_
#define TARVIK_ENGINE_CONVERSION_H_

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/convert.h"
#include "engine/line_shapes.h"
#include "engine/messages.h"
#include "engine/output.h"
#include "engine/stream.h"
#include "engine/token.h"

// Where a decoding pass stands in its section.
enum DecodeState {
  HEADER_LINES = 0,  // no data line yet: lines are classified one by one
  DATA = 1,          // the section's data have begun (or the input ended
                     // with nothing read, or with bits waiting)
};

struct Conversion {
  Conversion(const char* input, const ConvertOptions& o, Reporter& to, Disk& d)
      : fileName(input), options(o), reporter(to), disk(d), streams(&d) {}

  // Ends the conversion with the failure `text`, after the stop alert when
  // `beep`, `why` giving the system's reason, under `caption`: first keeps
  // the bytes of a finished scratch output (KeepScratch, with its note),
  // then reports. Returns 1, the conversion's result.
  int Fail(const char* text, bool beep, Status why = Status(),
           const char* caption = kErrorCaption);
  // The decoded bytes of a scratch output whose pass has ended, which will
  // not replace the input now: they stay under the scratch name, or, when
  // another file has that name, under the temporary's own, which a note
  // names when `note`. Sets `kept` to where they are; does nothing without
  // such bytes, or when they are kept already. When they cannot be kept at
  // all (no name could be given them), `kept` stays empty, the note says
  // "Couldn't write output file." with the reason, and the result is why.
  Status KeepScratch(bool note);

  // Hands a message to the reporter under the caption "Error".
  void Warn(const char* text, bool beep) {
    reporter.Report({Reporter::kWarning, text, kErrorCaption, beep, 0});
  }
  void Note(const char* text, bool beep) {
    reporter.Report({Reporter::kNote, text, kErrorCaption, beep, 0});
  }

  // True when the output `name` in the current directory is the input
  // itself: the input path as typed, or another name of the same file
  // (which also covers names that differ in case on a file system that
  // ignores it).
  bool IsInput(const char* name) {
    return std::strcmp(name, fileName) == 0 || disk.SameFile(name, fileName);
  }

  // The path of the output `name` (a file name, or empty): in
  // options.dir when one is given.
  std::string OutputPath(const std::string& name) const {
    if (name.empty() || options.dir.empty()) return name;
    return options.dir + "/" + name;
  }

  // DECODE, at the start of every pass: the values that each pass begins
  // with. convert() calls it and nothing else resets them.
  void BeginPass() {
    quit = 0;
    printmsg = 1;
    base64_declared = 0;
    shift = 0;
    accum = 0;
    decode_state = HEADER_LINES;
  }

  // --- The whole call: set by convert() on entry.
  const char* const fileName;  // the input path as typed
  const ConvertOptions& options;
  Reporter& reporter;
  Disk& disk;
  StreamTable streams;    // every stream of the call; all closed when it ends
  Stream* fin = nullptr;  // the input, "r" to decode, "rb" to encode
  FileInfo input;         // what fin is, as it was opened

  // --- The whole call, DECODE: kept from one pass to the next.
  // The current section's output goes to the scratch file. convert() sets it
  // before the first pass; the decoder clears it at a header's name that is
  // not the input and sets it when the output chosen is the input.
  int replace_flag = 0;
  // A pass that had replace_flag set has ended (convert() sets it then): a
  // name equal to the input after it is one output too many.
  int perm_replace_flag = 0;
  // The current pass is the first; convert() clears it when that pass ends.
  int firsttime = 1;
  // The last Content-transfer-encoding line named no base64: the decoder
  // sets and clears it, nothing resets it between passes.
  int skipflag = 0;
  // A pass of this call opened the scratch output, which after the last
  // pass is to take the place of `replace_target`: the input, or a named
  // output that is the input under another name (a link to it). The decoder
  // sets both when it opens the scratch output, a temporary of this call's
  // own (Output), which takes the scratch name only when a failure keeps
  // its bytes.
  int scratch_written = 0;
  std::string replace_target;
  FileInfo target_entry;  // what the name replace_target itself was then
                          // (the file, or a link to it)
  Output scratch{streams, disk};
  std::string kept;  // where KeepScratch left the scratch output's bytes
  // DECODE: the lines of the input that are no part of an encoding; with
  // any of them the scratch output does not replace the input.
  TextWatch text;
  // DECODE: a pass of this call has opened an output (or written an empty
  // file); without one there was nothing to decode.
  int wrote = 0;

  // --- One pass. BeginPass() resets the first six; convert() closes fout
  // and clears dumname and cycle_flag when the pass ends.
  int quit = 0;      // DECODE: the pass ends after the current line
  int printmsg = 1;  // DECODE: the pass has not yet met its first data line
  // DECODE: a Content-transfer-encoding line of this pass named base64.
  int base64_declared = 0;
  uint32_t accum = 0;  // DECODE: the bits received; the low `shift` of them
  int shift = 0;       // are not yet written (0, 2, 4 or 6 between symbols)
  DecodeState decode_state = HEADER_LINES;
  // The pass's output: ENCODE, the encoded file, opened by convert(); DECODE,
  // opened by the decoder at the pass's first data line, the stream of
  // `named` or of `scratch`. nullptr: none.
  Stream* fout = nullptr;
  Output named{streams, disk};  // the pass's output when it has a name
  // DECODE: the name for the pass's output. convert() sets it to the input
  // path before the first pass; a header's name parameter replaces it.
  std::string dumname;
  // DECODE: the pass has read a line before it met the end of the input.
  int cycle_flag = 0;

  // --- One line.
  // DECODE: the line last read, ended by a NUL; it stays as it was when a
  // read delivers nothing. ENCODE: the output line being filled.
  char buf[80] = {};
  int index = 0;                        // ENCODE: the symbols in buf
  TOKEN token = {nullptr, 0, 0, NONE};  // DECODE: the tokenizer's place in buf
  // DECODE: the line last read was a piece of 79 characters without its LF,
  // so a lone LF read next is that line's end.
  int piece_open = 0;
};

// The single ENCODE pass: writes the header naming `c.fileName`, then every
// byte of `c.fin` as Base64 lines of 60 symbols, to `c.fout`. Stops early at
// a read error, which it leaves in c.fin's error indicator, or once c.fout
// has failed, which it leaves in c.fout's.
void encode_pass(Conversion& c);

// ENCODE in the layout kWrappedLines: options.header's text, when there is
// one, then every byte of `c.fin` as Base64 lines of options.width symbols,
// to `c.fout` (mode "wb"). Stops like encode_pass.
void encode_wrapped_pass(Conversion& c);

// One DECODE pass over `c.fin`, from where the pass before stopped. Returns
// 0 when the pass ended (the caller then checks c.fin for a read error), or
// 1 right after a failure that ends the conversion.
int decode_pass(Conversion& c);

#endif  // TARVIK_ENGINE_CONVERSION_H_
