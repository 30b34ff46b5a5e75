// Output: a file that the engine writes and that lands whole or not at all.
// Its bytes go to a new file without a name in the final name's directory
// (Disk::CreateUnnamed), or where the file system has none, to a hidden
// temporary beside the final name, readable by the owner only; once
// complete and written out, it takes the final name in one step: a link
// where the name is free, else a rename. So a failure, a full disk or a kill
// never leaves a partial file under the final name, the file that had the name
// before stays as it was until then, and nothing is written through a link.
// Only a name that the user gave for the output (encode -o) is taken as the
// user's choice (OpenNamedByUser): its links are followed, and a device,
// FIFO or socket there is written as it is.
#ifndef TARVIK_ENGINE_OUTPUT_H_
#define TARVIK_ENGINE_OUTPUT_H_

#include <string>

#include "engine/disk.h"
#include "engine/status.h"
#include "engine/stream.h"

class Output {
 public:
  Output(StreamTable& streams, Disk& disk) : streams_(streams), disk_(disk) {}
  // Removes the temporary unless it has taken a name.
  ~Output() { Discard(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Opens an output that is to take the name `name`. What `name` is now
  // decides the new file's mode: a regular file's mode (less set-user-ID and
  // set-group-ID), owner and group are kept; a link (whose target is never
  // touched) or nothing gives a new file's mode. An empty name, a directory, a
  // FIFO, a socket, a device or a regular file that the process may not write
  // is refused. Fails (nothing made) when refused (EISDIR for a directory,
  // EACCES for a file that may not be written, no reason for the rest) or when
  // the temporary cannot be made. REQUIRES: not open.
  Status OpenFor(const std::string& name, Stream::Mode mode);
  // Opens an output for the name `name` that the user gave, whatever it
  // names, refusing only the input `input` (by device and inode, however
  // it is reached). A link there is followed, through every link that
  // follows it: the file it leads to is replaced as OpenFor replaces one,
  // by a temporary in that file's directory, or made when nothing is there
  // (a dangling link); LandNamed gives it that file's name. A device, FIFO
  // or socket is opened and written as it is, with no temporary and
  // nothing renamed, never waiting for a FIFO's reader. Fails (nothing
  // made, nothing opened) as OpenFor does, with ENXIO for a FIFO without a
  // reader or a socket, ELOOP for too many links, and with no reason for
  // the input, or for a link whose text leads elsewhere than the link
  // itself (as a /proc link to a file that is gone). REQUIRES: not open.
  Status OpenNamedByUser(const std::string& name, const FileInfo& input,
                         Stream::Mode mode);
  // Opens an output beside `near` that is to land under a free name, as a
  // new file. REQUIRES: not open.
  Status OpenNew(const std::string& near, Stream::Mode mode);
  // Opens an output in the current directory whose bytes are to replace the
  // file `like` (the input): it gets its mode (less set-user-ID and
  // set-group-ID), owner and group, and it is
  // synced before it is closed. REQUIRES: not open.
  Status OpenReplacing(const FileInfo& like, Stream::Mode mode);

  bool open() const { return !temp_.empty() || in_place_ || unnamed_; }
  // The stream to write to; nullptr once finished (or never opened).
  Stream* stream() const { return stream_; }
  // The temporary's path while it is this output's; empty otherwise, and
  // for a file without a name.
  const std::string& temp_path() const { return temp_; }
  // The stream has been written out and closed without error, and the
  // temporary has not taken a name yet.
  bool finished() const { return finished_; }
  // Writes out what is buffered, syncs where the bytes replace a file,
  // gives the file its mode, and closes it (a file without a name once it
  // has one). When any of that failed, the temporary is removed. A file written
  // in place keeps its own mode and owner; what reached it before a failure
  // stays there. REQUIRES: open, unfinished.
  Status Finish();
  // Ends an output of OpenNamedByUser: the temporary takes the name that
  // the user's name led to, replacing what has it (on failure it stays, as
  // in Land); a file written in place has nothing more to do.
  // REQUIRES: finished, opened by OpenNamedByUser.
  Status LandNamed();
  // Gives the finished temporary the name `name`, replacing what has it.
  // On failure the temporary stays. REQUIRES: finished.
  Status Land(const char* name);
  // Gives the finished temporary the name `name` only if nothing has it
  // yet, as LandNew. On failure the temporary stays under a hidden name of
  // its own, for good, which `*own` receives; when that name could not be
  // given either, nothing stays, `*own` is left empty, and the result is
  // why. REQUIRES: finished.
  Status Keep(const char* name, std::string* own);
  // Gives the finished temporary the name `name` only if nothing has it,
  // never replacing a file, even one that another process lands at the
  // same moment: by a rename that does not replace where the file system
  // has it, else by a hard link, else by making the name an empty file of
  // its own first and then renaming onto it. Fails (EEXIST) when the name
  // is taken: the temporary stays this output's, for another name.
  // REQUIRES: finished.
  Status LandNew(const char* name);
  // Closes and removes the temporary, if there is one.
  void Discard();

 private:
  Status Start(const char* near, Stream::Mode mode);
  // OpenNamedByUser's way for a device, FIFO or socket at `name`.
  Status OpenInPlace(const std::string& name, const FileInfo& input,
                     Stream::Mode mode);
  // The temporary has taken its name: it is this output's no longer.
  Status Landed();
  // A file without a name: gives it a hidden temporary name (temp_) beside
  // `near`, so that it can be renamed or kept, and closes it.
  Status NameUnnamed(const char* near);
  // A file without a name on a file system that cannot link it: copies its
  // bytes into a temporary beside `near` (CreateTemp, with the mode it is
  // to have) and closes it; from then on the output is that temporary.
  Status CopyToTemp(const char* near);
  // Closes the finished file without a name once it has one; a failure
  // of the close removes `name` again.
  Status CloseNamed(const char* name);

  StreamTable& streams_;
  Disk& disk_;
  Stream* stream_ = nullptr;
  std::string temp_;
  mode_t mode_ = 0;          // the permission bits the file is to have
  bool keep_owner_ = false;  // and the owner and group of `owner_`
  FileInfo owner_;
  bool sync_ = false;
  bool finished_ = false;
  bool in_place_ = false;  // the stream writes the named file itself
  bool unnamed_ = false;   // the stream writes a file without a name yet
  Stream* finished_stream_ = nullptr;  // such a file, finished, still open
  std::string target_;                 // where LandNamed lands the temporary
};

#endif  // TARVIK_ENGINE_OUTPUT_H_
