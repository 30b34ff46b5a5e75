// convert: one conversion of one file, in either direction; the pass loop,
// the end of each pass, the decoded bytes taking the input's place, and
// what a failure keeps.
#include "engine/convert.h"

#include <cerrno>
#include <new>
#include <string>

#include "engine/conversion.h"
#include "engine/messages.h"

void Conversion::KeepScratch(bool note) {
  if (!kept.empty() || !scratch.finished()) return;
  const std::string own = scratch.temp_path();
  const std::string name = OutputPath(kScratchName);
  if (scratch.Keep(name.c_str()) == 0) {
    kept = name;
    return;
  }
  kept = own;
  if (note) Note((kMsgKeptPrefix + kept + ".").c_str(), false);
}

int Conversion::Fail(const char* text, bool beep, const char* caption,
                     int error) {
  // A file that could not be opened for want of memory says so.
  if (streams.out_of_memory()) {
    text = kMsgNoMemory;
    caption = kErrorCaption;
    beep = true;
    error = 0;
  }
  KeepScratch(true);
  reporter.Report(Reporter::kFailure, text, caption, beep, error);
  return 1;
}

namespace {

// The failures of convert itself, `error` the errno value behind each: each
// after the stop alert.
int fail(Conversion& c, const char* text, int error,
         const char* caption = kErrorCaption) {
  return c.Fail(text, true, caption, error);
}

// Closes every stream of the call; only the input is still open. A close
// that fails there is a read that failed.
int finish(Conversion& c) {
  int error = c.fin->os_error();
  if (c.streams.CloseAll() != 0) return fail(c, kMsgReadFailed, error);
  return 0;
}

// The encoded file's mode: the classic file is text ("w" makes its CR LF);
// wrapped lines carry their own line ends.
Stream::Mode output_mode(const Conversion& c) {
  return c.options.layout == ConvertOptions::kClassic ? Stream::WRITE_TEXT
                                                      : Stream::WRITE_BINARY;
}

// The ENCODE pass of the options' layout.
void run_encode_pass(Conversion& c) {
  if (c.options.layout == ConvertOptions::kClassic)
    encode_pass(c);
  else
    encode_wrapped_pass(c);
}

// The encoding onto standard output, which is written as it goes.
int encode_to_standard_output(Conversion& c) {
  File* file = c.disk.StandardOutput();
  if (!file) return fail(c, kMsgNoOutput, errno);
  c.fout = c.streams.Adopt(file, output_mode(c));
  if (!c.fout) return fail(c, kMsgNoOutput, 0);
  run_encode_pass(c);
  if (c.fin->Error()) return fail(c, kMsgReadFailed, c.fin->os_error());
  Stream* out = c.fout;
  c.fout = nullptr;
  int error = 0;
  if (c.streams.Close(out, &error) != 0) return fail(c, kMsgWriteFailed, error);
  return finish(c);
}

int encode(Conversion& c, const std::string& path) {
  const char* fileOut = path.c_str();
  if (c.options.output == "-") return encode_to_standard_output(c);
  Output out(c.streams, c.disk);
  // Writing the input onto itself would lose it if the run ended early.
  if (!c.disk.SameFile(fileOut, c.fileName) &&
      out.OpenFor(fileOut, output_mode(c)))
    c.fout = out.stream();
  if (!c.fout) return fail(c, kMsgNoOutput, out.os_error());
  run_encode_pass(c);
  if (c.fin->Error()) return fail(c, kMsgReadFailed, c.fin->os_error());
  c.fout = nullptr;
  if (out.Finish() != 0 || out.Land(fileOut) != 0)
    return fail(c, kMsgWriteFailed, out.os_error());
  return finish(c);
}

// A pass that met no data line, in a section that declared Base64 and named
// a file (the encoding of an empty file), opens that file's output, which
// then lands empty. Returns 1 after a failure.
int open_empty_section(Conversion& c) {
  if (c.fout || c.decode_state != HEADER_LINES || !c.base64_declared ||
      c.dumname.empty() || c.IsInput(c.dumname.c_str()))
    return 0;
  if (!c.named.OpenFor(c.dumname, Stream::WRITE_BINARY))
    return c.Fail(kMsgNoOutput, false, kErrorCaption, c.named.os_error());
  c.fout = c.named.stream();
  c.wrote = 1;
  return 0;
}

// Ends a pass's output: a named one takes its name; the scratch output
// waits, complete, for the end of the conversion.
int end_output(Conversion& c) {
  if (!c.fout) return 0;
  c.fout = nullptr;
  if (c.named.open()) {
    if (c.named.Finish() != 0 || c.named.Land(c.dumname.c_str()) != 0)
      return fail(c, kMsgWriteFailed, c.named.os_error());
  } else if (c.scratch.Finish() != 0) {
    return fail(c, kMsgWriteFailed, c.scratch.os_error());
  }
  return 0;
}

// After the last pass: the decoded bytes replace the input, but only a
// regular file, and only the one that was read under the very name it had
// (not a link put there since): when the name has gone or names another
// file now, the bytes are kept instead.
int replace_input(Conversion& c) {
  FileInfo now, entry;
  const char* target = c.replace_target.c_str();
  if (c.input.type == FileInfo::kRegular && c.disk.Stat(target, true, &now) &&
      now.Same(c.input) && c.disk.Stat(target, false, &entry) &&
      entry.Same(c.target_entry) && entry.type == c.target_entry.type &&
      c.scratch.Land(target) == 0)
    return 0;
  // The failure's text says where the bytes are.
  int error = c.scratch.os_error();
  c.KeepScratch(false);
  return c.Fail((kMsgReplaceFailedPrefix + c.kept + ".").c_str(), true,
                kErrorCaption, error);
}

// After the last pass, when the input holds text beside the section that
// was to replace it: the input stays as it is, and the failure says where
// the decoded bytes are.
int keep_text(Conversion& c) {
  c.KeepScratch(false);
  return fail(c, (kMsgKeptPrefix + c.kept + ".").c_str(), 0);
}

int decode(Conversion& c, std::string* fileOut) {
  c.dumname = c.fileName;
  c.replace_flag = 1;
  do {
    c.BeginPass();
    if (decode_pass(c)) return 1;
    if (c.fin->Error()) return fail(c, kMsgReadFailed, c.fin->os_error());
    if (open_empty_section(c) || end_output(c)) return 1;
    if (c.replace_flag) c.perm_replace_flag = 1;
    // The first pass's output, where its bytes are.
    if (c.firsttime) *fileOut = c.scratch_written ? c.replace_target : c.dumname;
    c.firsttime = 0;
    c.dumname.clear();
    c.cycle_flag = 0;
  } while (!c.fin->Eof());

  if (!c.wrote) return fail(c, kMsgNoBase64Data, 0);
  if (c.scratch_written) {
    if (c.text.text() || c.fin->HidesText()) return keep_text(c);
    if (replace_input(c)) return 1;
  }
  return finish(c);
}

int run(Direction whattodo, const char* fileName, std::string* fileOut,
        const ConvertOptions& options, Reporter& reporter, Disk& disk) {
  Conversion c(fileName, options, reporter, disk);
  c.fin = c.streams.Open(fileName, whattodo == DECODE ? "r" : "rb");
  if (!c.fin || c.fin->file()->Info(&c.input) != 0)
    return fail(c, kMsgFileNotFound, errno, fileName);
  c.fin->WatchReads(&reporter, c.input.size);
  return whattodo == ENCODE ? encode(c, *fileOut) : decode(c, fileOut);
}

}  // namespace

int convert(Direction whattodo, const char* fileName, std::string* fileOut,
            Reporter& reporter, Disk& disk, const ConvertOptions& options) {
  // The streams' buffers, the large allocations, fail without exceptions
  // (Conversion::Fail); should a small one fail, the conversion's files are
  // closed and its temporaries removed on the way out.
  try {
    return run(whattodo, fileName, fileOut, options, reporter, disk);
  } catch (const std::bad_alloc&) {
    reporter.Report(Reporter::kFailure, kMsgNoMemory, kErrorCaption, true, 0);
    return 1;
  }
}
