// Outputs through a temporary and one rename.
#include "engine/output.h"

#include <cassert>
#include <cerrno>

bool Output::OpenFor(const std::string& name, Stream::Mode mode) {
  os_error_ = 0;
  if (name.empty()) return false;
  FileInfo now;
  keep_owner_ = false;
  mode_ = disk_.NewFileMode();
  if (disk_.Stat(name.c_str(), false, &now)) {
    if (now.type == FileInfo::kDirectory) os_error_ = EISDIR;
    if (now.type == FileInfo::kDirectory || now.type == FileInfo::kOther)
      return false;
    if (now.type == FileInfo::kRegular) {
      // A file that may not be written is not replaced either.
      if (!disk_.Writable(name.c_str())) {
        os_error_ = EACCES;
        return false;
      }
      mode_ = now.mode;
      owner_ = now;
      keep_owner_ = true;
    }
  }
  sync_ = false;
  return Start(name.c_str(), mode);
}

bool Output::OpenNew(const std::string& near, Stream::Mode mode) {
  mode_ = disk_.NewFileMode();
  keep_owner_ = false;
  sync_ = false;
  return Start(near.c_str(), mode);
}

bool Output::OpenReplacing(const FileInfo& like, Stream::Mode mode) {
  mode_ = like.mode;
  owner_ = like;
  keep_owner_ = true;
  sync_ = true;
  return Start("", mode);
}

bool Output::Start(const char* near, Stream::Mode mode) {
  assert(!open());
  os_error_ = 0;
  File* file = disk_.CreateTemp(near, &temp_);
  if (!file) {
    os_error_ = errno;
    temp_.clear();
    return false;
  }
  stream_ = streams_.Adopt(file, mode);
  finished_ = false;
  if (!stream_) Discard();
  return stream_ != nullptr;
}

int Output::Finish() {
  Stream* s = stream_;
  stream_ = nullptr;
  os_error_ = 0;
  int result = s->Flush();
  if (result == 0 && sync_ && s->file()->Sync() != 0) {
    os_error_ = errno;
    result = -1;
  }
  if (result == 0 &&
      s->file()->SetMode(mode_, keep_owner_ ? &owner_ : nullptr) != 0) {
    os_error_ = errno;
    result = -1;
  }
  int stream_error = 0;
  if (streams_.Close(s, &stream_error) != 0) result = -1;
  if (!os_error_) os_error_ = stream_error;
  if (result != 0) {
    Discard();
    return -1;
  }
  finished_ = true;
  return 0;
}

int Output::Land(const char* name) {
  if (disk_.Rename(temp_.c_str(), name) != 0) {
    os_error_ = errno;
    return -1;
  }
  temp_.clear();
  finished_ = false;
  return 0;
}

int Output::Keep(const char* name) {
  int result = 0;
  if (disk_.Link(temp_.c_str(), name) == 0) {
    disk_.Remove(temp_.c_str());
  } else {
    disk_.KeepTemp(temp_.c_str());
    result = -1;
  }
  temp_.clear();
  finished_ = false;
  return result;
}

int Output::LandNew(const char* name) {
  FileInfo there;
  if (disk_.Stat(name, false, &there)) return -1;
  if (disk_.Link(temp_.c_str(), name) == 0) {
    disk_.Remove(temp_.c_str());
    temp_.clear();
    finished_ = false;
    return 0;
  }
  // No hard links here (or the name was taken meanwhile).
  if (disk_.Stat(name, false, &there)) return -1;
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
