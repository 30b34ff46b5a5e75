// convert: one conversion of one file, in either direction; the pass loop,
// the end of each pass, and the scratch file taking the input's place.
#include "engine/convert.h"

#include <cstring>

#include "engine/conversion.h"
#include "engine/messages.h"

namespace {

// The failures of convert itself: each after the stop alert.
int fail(Conversion& c, const char* text, const char* caption = kErrorCaption) {
  c.reporter.Report(Reporter::kFailure, text, caption, true);
  return 1;
}

// Closes every stream of the call; only the input is still open. A close
// that fails there is a read that failed.
int finish(Conversion& c) {
  if (c.streams.CloseAll() != 0) return fail(c, kMsgReadFailed);
  return 0;
}

// Closes the pass's output. A close that fails is a write that failed.
int close_output(Conversion& c) {
  Stream* out = c.fout;
  c.fout = nullptr;
  if (out && c.streams.Close(out) != 0) return fail(c, kMsgWriteFailed);
  return 0;
}

int encode(Conversion& c, const char* fileOut) {
  // Writing the input onto itself would empty it before it is read.
  if (!c.disk.SameFile(fileOut, c.fileName))
    c.fout = c.streams.Open(fileOut, "w");
  if (!c.fout) return fail(c, kMsgNoOutput);
  encode_pass(c);
  if (c.fin->Error()) return fail(c, kMsgReadFailed);
  if (close_output(c)) return 1;
  return finish(c);
}

int decode(Conversion& c, char* fileOut) {
  c.dumname = c.fileName;
  c.replace_flag = 1;
  do {
    c.BeginPass();
    if (decode_pass(c)) return 1;
    if (c.fin->Error()) return fail(c, kMsgReadFailed);

    if (close_output(c)) return 1;
    if (c.replace_flag) {
      // A pass that met no data wrote nothing: a scratch file there now was
      // left from before this call. It is removed unless it is the input
      // itself; failing to remove it changes nothing, since only a scratch
      // file written by this call replaces the input.
      if (c.decode_state != DATA && !c.perm_replace_flag &&
          !c.disk.SameFile(kScratchName, c.fileName))
        c.disk.Remove(kScratchName);
      c.perm_replace_flag = 1;
    }
    // The first pass's output, where its bytes are.
    if (c.firsttime) {
      const std::string& out = c.scratch_written ? c.replace_target : c.dumname;
      std::memcpy(fileOut, out.c_str(), out.size() + 1);
    }
    c.firsttime = 0;
    c.dumname.clear();
    c.cycle_flag = 0;
  } while (!c.fin->Eof());

  // Only a regular file is replaced: not a pipe or a device read as the
  // input, and not an input that has gone meanwhile.
  const char* target = c.replace_target.c_str();
  if (c.perm_replace_flag && c.scratch_written &&
      (!c.disk.IsRegularFile(target) ||
       c.disk.Rename(kScratchName, target) != 0))
    return fail(c, kMsgReplaceFailed);
  return finish(c);
}

}  // namespace

int convert(Direction whattodo, const char* fileName, char* fileOut,
            Reporter& reporter, Disk& disk) {
  Conversion c(fileName, reporter, disk);
  c.fin = c.streams.Open(fileName, whattodo == DECODE ? "r" : "rb");
  if (!c.fin) return fail(c, kMsgFileNotFound, fileName);
  return whattodo == ENCODE ? encode(c, fileOut) : decode(c, fileOut);
}
