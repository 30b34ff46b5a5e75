// Outputs through a temporary and one rename.
#include "engine/output.h"

#include <sys/stat.h>

#include <cassert>
#include <cerrno>

namespace {

// The mode of a file that replaces one of `mode`: the same permissions,
// never set-user-ID or set-group-ID, as the system clears them when a file
// is written (the new bytes are not what the bits were granted to).
mode_t replacing_mode(mode_t mode) { return mode & ~(S_ISUID | S_ISGID); }

}  // namespace

Status Output::OpenFor(const std::string& name, Stream::Mode mode) {
  if (name.empty()) return Status::Error(0);
  FileInfo now;
  keep_owner_ = false;
  mode_ = disk_.NewFileMode();
  if (disk_.Stat(name.c_str(), false, &now)) {
    if (now.type == FileInfo::kDirectory) return Status::Error(EISDIR);
    if (now.type == FileInfo::kOther) return Status::Error(0);
    if (now.type == FileInfo::kRegular) {
      // A file that may not be written is not replaced either.
      if (!disk_.Writable(name.c_str())) return Status::Error(EACCES);
      mode_ = replacing_mode(now.mode);
      owner_ = now;
      keep_owner_ = true;
    }
  }
  sync_ = false;
  return Start(name.c_str(), mode);
}

Status Output::OpenNew(const std::string& near, Stream::Mode mode) {
  mode_ = disk_.NewFileMode();
  keep_owner_ = false;
  sync_ = false;
  return Start(near.c_str(), mode);
}

Status Output::OpenReplacing(const FileInfo& like, Stream::Mode mode) {
  mode_ = replacing_mode(like.mode);
  owner_ = like;
  keep_owner_ = true;
  sync_ = true;
  return Start("", mode);
}

Status Output::Start(const char* near, Stream::Mode mode) {
  assert(!open());
  File* file = disk_.CreateTemp(near, &temp_);
  if (!file) {
    int error = errno;
    temp_.clear();
    return Status::Error(error);
  }
  stream_ = streams_.Adopt(file, mode);
  finished_ = false;
  if (stream_) return Status();
  // Without memory for its buffer (the stream table tells the caller).
  Discard();
  return Status::Error(0);
}

Status Output::Finish() {
  Stream* s = stream_;
  stream_ = nullptr;
  int error = 0;
  bool failed = s->Flush() != 0;
  if (!failed && sync_ && s->file()->Sync() != 0) {
    error = errno;
    failed = true;
  }
  if (!failed &&
      s->file()->SetMode(mode_, keep_owner_ ? &owner_ : nullptr) != 0) {
    error = errno;
    failed = true;
  }
  int stream_error = 0;
  if (streams_.Close(s, &stream_error) != 0) failed = true;
  if (!error) error = stream_error;
  if (failed) {
    Discard();
    return Status::Error(error);
  }
  finished_ = true;
  return Status();
}

Status Output::Land(const char* name) {
  if (disk_.Rename(temp_.c_str(), name) != 0) return Status::Error(errno);
  temp_.clear();
  finished_ = false;
  return Status();
}

Status Output::Keep(const char* name) {
  Status result;
  if (disk_.Link(temp_.c_str(), name) == 0) {
    disk_.Remove(temp_.c_str());
  } else {
    result = Status::Error(errno);
    disk_.KeepTemp(temp_.c_str());
  }
  temp_.clear();
  finished_ = false;
  return result;
}

Status Output::LandNew(const char* name) {
  FileInfo there;
  if (disk_.Stat(name, false, &there)) return Status::Error(EEXIST);
  if (disk_.Link(temp_.c_str(), name) == 0) {
    disk_.Remove(temp_.c_str());
    temp_.clear();
    finished_ = false;
    return Status();
  }
  // No hard links here (or the name was taken meanwhile).
  if (disk_.Stat(name, false, &there)) return Status::Error(EEXIST);
  return Land(name);
}

void Output::Discard() {
  if (stream_) {
    streams_.Close(stream_);
    stream_ = nullptr;
  }
  if (!temp_.empty()) disk_.Remove(temp_.c_str());
  temp_.clear();
  finished_ = false;
}
