// code_main: one conversion of one file, in either direction; the pass loop,
// the end of each pass, and the scratch file taking the input's place.
#include <cstring>

#include "engine/conversion.h"
#include "engine/messages.h"
#include "platform/message_box.h"
#include "shell/tarvik_window.h"

namespace {

int fail(TMyWindow& w, const char* text, const char* caption) {
  MessageBeep(MB_ICONHAND);
  MessageBox(w.HWindow, text, caption, MB_ICONHAND);
  return 1;
}

}  // namespace

int TMyWindow::code_main(int whatToDo, const char* fileName, char* fileOut) {
  Conversion c;
  c.whattodo = whatToDo ? ENCODE : DECODE;
  c.fileName = fileName;
  c.streams = &streams_;
  Disk* disk = streams_.disk();

  c.fin = streams_.Open(fileName, c.whattodo == DECODE ? "r" : "rb");
  if (!c.fin) return fail(*this, kMsgFileNotFound, fileName);

  if (c.whattodo == ENCODE) {
    // Writing the input onto itself would empty it before it is read.
    if (!disk->SameFile(fileOut, fileName)) c.fout = streams_.Open(fileOut, "w");
    if (!c.fout) {
      fail(*this, kMsgNoOutput, kErrorCaption);
      streams_.CloseAll();
      return 1;
    }
  } else {
    c.dumname = fileName;
    c.replace_flag = 1;
  }

  do {
    c.quit = 0;
    c.printmsg = 1;
    if (c.whattodo == ENCODE) {
      encode_pass(c);
    } else {
      c.shift = 0;
      c.accum = 0;
      c.decode_state = 0;
      if (decode_pass(*this, c)) return 1;
    }
    if (c.fin->Error()) return fail(*this, kMsgReadFailed, kErrorCaption);

    if (c.fout) {
      Stream* out = c.fout;
      c.fout = nullptr;
      if (streams_.Close(out) != 0)
        return fail(*this, kMsgWriteFailed, kErrorCaption);
    }
    if (c.replace_flag) {
      // A pass that met no data wrote nothing: a scratch file there now was
      // left from before this call. It is removed unless it is the input
      // itself; failing to remove it changes nothing, since only a scratch
      // file written by this call replaces the input.
      if (c.whattodo == DECODE && c.decode_state <= 0 && !c.perm_replace_flag &&
          !disk->SameFile(kScratchName, fileName))
        disk->Remove(kScratchName);
      c.perm_replace_flag = 1;
    }
    // The first pass's output, where its bytes are.
    if (c.firsttime && c.whattodo == DECODE) {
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
      (!disk->IsRegularFile(target) || disk->Rename(kScratchName, target) != 0))
    return fail(*this, kMsgReplaceFailed, kErrorCaption);

  // Only the input is still open.
  if (streams_.CloseAll() != 0)
    return fail(*this, kMsgReadFailed, kErrorCaption);
  return 0;
}
