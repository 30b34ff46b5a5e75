// convert: one conversion of one file, in either direction; the pass loop,
// the end of each pass, the decoded bytes taking the input's place, and
// what a failure keeps.
#include "engine/convert.h"

#include <cerrno>
#include <new>
#include <string>

#include "engine/conversion.h"
#include "engine/messages.h"

Status Conversion::KeepScratch(bool note) {
  if (!kept.empty() || !scratch.finished()) return Status();
  const std::string name = OutputPath(kScratchName);
  std::string own;
  Status keep = scratch.Keep(name.c_str(), &own);
  if (keep.ok()) {
    kept = name;
    return keep;
  }
  if (own.empty()) {
    // Not even a name of its own: the bytes are lost, and that is said.
    if (note)
      reporter.Report({Reporter::kNote, kMsgWriteFailed, kErrorCaption, false,
                       keep.os_error()});
    return keep;
  }
  kept = own;
  if (note) Note((kMsgKeptPrefix + kept + ".").c_str(), false);
  return Status();
}

int Conversion::Fail(const char* text, bool beep, Status why,
                     const char* caption) {
  Reporter::Message failure = {Reporter::kFailure, text, caption, beep,
                               why.os_error()};
  // A file that could not be opened for want of memory says so.
  if (streams.out_of_memory())
    failure = {Reporter::kFailure, kMsgNoMemory, kErrorCaption, true, 0};
  // Where the bytes cannot be kept, KeepScratch has said so in its note.
  static_cast<void>(KeepScratch(true));
  reporter.Report(failure);
  return 1;
}

namespace {

// The failures of convert itself, `why` giving the reason of each: each
// after the stop alert.
int fail(Conversion& c, const char* text, Status why,
         const char* caption = kErrorCaption) {
  return c.Fail(text, true, why, caption);
}

// The reason of a stream's error: the errno value of its first failure.
Status stream_error(const Stream* s) { return Status::Error(s->os_error()); }

// The conversion stopped at its reporter's request: its streams are closed
// and the outputs' temporaries removed as they go (~Output). A close that
// fails here loses nothing: what was written is thrown away, and the input
// was only read; so its result is not asked for.
int stopped(Conversion& c) {
  c.fout = nullptr;
  static_cast<void>(c.streams.CloseAll());
  return kConversionStopped;
}

// Closes every stream of the call; only the input is still open. A close
// that fails there is a read that failed.
int finish(Conversion& c) {
  Status why = stream_error(c.fin);
  if (c.streams.CloseAll() != 0) return fail(c, kMsgReadFailed, why);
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
  if (!file) return fail(c, kMsgNoOutput, Status::Error(errno));
  c.fout = c.streams.Adopt(file, output_mode(c));
  if (!c.fout) return fail(c, kMsgNoOutput, Status::Error(0));
  run_encode_pass(c);
  if (c.fin->Stopped()) return stopped(c);
  if (c.fin->Error()) return fail(c, kMsgReadFailed, stream_error(c.fin));
  Stream* out = c.fout;
  c.fout = nullptr;
  int error = 0;
  if (c.streams.Close(out, &error) != 0)
    return fail(c, kMsgWriteFailed, Status::Error(error));
  return finish(c);
}

int encode(Conversion& c, const std::string& path) {
  const char* fileOut = path.c_str();
  if (c.options.output == "-") return encode_to_standard_output(c);
  // A name the user gave is the user's choice; one made from the input's
  // name takes the rules of every name the engine makes.
  const bool named_by_user = !c.options.output.empty();
  Output out(c.streams, c.disk);
  Status opened;
  if (named_by_user)
    opened = out.OpenNamedByUser(path, c.input, output_mode(c));
  else if (FileInfo there;
           c.disk.Stat(fileOut, true, &there) && there.Same(c.input))
    // Writing the input onto itself would lose it if the run ended early.
    opened = Status::Error(0);
  else
    opened = out.OpenFor(fileOut, output_mode(c));
  if (!opened.ok()) return fail(c, kMsgNoOutput, opened);
  c.fout = out.stream();
  run_encode_pass(c);
  if (c.fin->Stopped()) return stopped(c);
  if (c.fin->Error()) return fail(c, kMsgReadFailed, stream_error(c.fin));
  c.fout = nullptr;
  Status landed = out.Finish();
  if (landed.ok()) landed = named_by_user ? out.LandNamed() : out.Land(fileOut);
  if (!landed.ok()) return fail(c, kMsgWriteFailed, landed);
  return finish(c);
}

// A pass that met no data line, in a section that declared Base64 and named
// a file (the encoding of an empty file), opens that file's output, which
// then lands empty. Returns 1 after a failure.
int open_empty_section(Conversion& c) {
  if (c.fout || c.decode_state != HEADER_LINES || !c.base64_declared ||
      c.dumname.empty() || c.IsInput(c.dumname.c_str()))
    return 0;
  Status opened = c.named.OpenFor(c.dumname, Stream::WRITE_BINARY);
  if (!opened.ok()) return c.Fail(kMsgNoOutput, false, opened);
  c.fout = c.named.stream();
  c.wrote = 1;
  return 0;
}

// Ends a pass's output: a named one takes its name; the scratch output
// waits, complete, for the end of the conversion.
int end_output(Conversion& c) {
  if (!c.fout) return 0;
  c.fout = nullptr;
  Status ended;
  if (c.named.open()) {
    ended = c.named.Finish();
    if (ended.ok()) ended = c.named.Land(c.dumname.c_str());
  } else {
    ended = c.scratch.Finish();
  }
  return ended.ok() ? 0 : fail(c, kMsgWriteFailed, ended);
}

// After the last pass: the decoded bytes replace the input, but only a
// regular file, and only the one that was read under the very name it had
// (not a link put there since): when the name has gone or names another
// file now, the bytes are kept instead.
int replace_input(Conversion& c) {
  FileInfo now, entry;
  const char* target = c.replace_target.c_str();
  // Refused (no reason) unless the name still names what was read.
  Status landed = Status::Error(0);
  if (c.input.type == FileInfo::kRegular && c.disk.Stat(target, true, &now) &&
      now.Same(c.input) && c.disk.Stat(target, false, &entry) &&
      entry.Same(c.target_entry) && entry.type == c.target_entry.type)
    landed = c.scratch.Land(target);
  if (landed.ok()) return 0;
  // The failure's text says where the bytes are.
  Status kept = c.KeepScratch(false);
  if (c.kept.empty()) return c.Fail(kMsgWriteFailed, true, kept);
  return c.Fail((kMsgReplaceFailedPrefix + c.kept + ".").c_str(), true, landed);
}

// After the last pass, when the input holds text beside the section that
// was to replace it: the input stays as it is, and the failure says where
// the decoded bytes are.
int keep_text(Conversion& c) {
  Status kept = c.KeepScratch(false);
  if (c.kept.empty()) return fail(c, kMsgWriteFailed, kept);
  return fail(c, (kMsgKeptPrefix + c.kept + ".").c_str(), Status());
}

int decode(Conversion& c, std::string* fileOut) {
  c.dumname = c.fileName;
  c.replace_flag = 1;
  do {
    c.BeginPass();
    if (decode_pass(c)) return 1;
    if (c.fin->Stopped()) return stopped(c);
    if (c.fin->Error()) return fail(c, kMsgReadFailed, stream_error(c.fin));
    if (open_empty_section(c) || end_output(c)) return 1;
    if (c.replace_flag) c.perm_replace_flag = 1;
    // The first pass's output, where its bytes are.
    if (c.firsttime)
      *fileOut = c.scratch_written ? c.replace_target : c.dumname;
    c.firsttime = 0;
    c.dumname.clear();
    c.cycle_flag = 0;
  } while (!c.fin->Eof());

  if (!c.wrote) return fail(c, kMsgNoBase64Data, Status());
  if (c.scratch_written) {
    if (c.text.text() || c.fin->HidesText()) return keep_text(c);
#ifdef _WIN32
    // Windows replaces no file that is open: the input, read to its end, is
    // closed before its name goes to the decoded bytes. A close that fails
    // is a read that failed, told after the replacement, as finish tells
    // it on Linux.
    Status why = stream_error(c.fin);
    c.fin = nullptr;
    bool closed = c.streams.CloseAll() == 0;
    if (replace_input(c)) return 1;
    return closed ? 0 : fail(c, kMsgReadFailed, why);
#else
    if (replace_input(c)) return 1;
#endif
  }
  return finish(c);
}

int run(Direction whattodo, const char* fileName, std::string* fileOut,
        const ConvertOptions& options, Reporter& reporter, Disk& disk) {
  Conversion c(fileName, options, reporter, disk);
  c.fin = c.streams.Open(fileName, whattodo == DECODE ? "r" : "rb");
  if (!c.fin || c.fin->file()->Info(&c.input) != 0)
    return fail(c, kMsgFileNotFound, Status::Error(errno), fileName);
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
    reporter.Report({Reporter::kFailure, kMsgNoMemory, kErrorCaption, true, 0});
    return 1;
  }
}
