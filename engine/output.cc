// Outputs through a temporary and one rename, and the outputs that the
// user names, which may also be written in place.
#include "engine/output.h"

#include <cassert>
#include <cerrno>
#include <memory>
#include <new>

namespace {

// The mode of a file that replaces one of `mode`: the same permissions,
// never set-user-ID or set-group-ID, as the system clears them when a file
// is written (the new bytes are not what the bits were granted to): S_ISUID
// and S_ISGID, 04000 and 02000 on every POSIX system, and on Windows, which
// has neither, a mode of Tarvik's own.
mode_t replacing_mode(mode_t mode) { return mode & ~06000; }

// True when `error` says that the file system cannot do the call at all
// (no rename without replacing, no hard links), not that it failed.
bool cannot_do(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == EPERM;
}

// What a copy of a file without a name into a temporary moves at once.
const size_t kCopyBlock = 256 * 1024;

// The links that one name may lead through, as Linux allows.
const int kMaxLinks = 40;

// The path that the links at the end of `name` lead to, into `*path`: the
// first element of the chain that is no link (`name` itself when it is
// none), which need not exist. A link's relative text goes on from the
// directory that holds the link.
Status follow_links(Disk& disk, const std::string& name, std::string* path) {
  std::string at = name;
  for (int links = 0;; ++links) {
    FileInfo entry;
    if (!disk.Stat(at.c_str(), false, &entry) ||
        entry.type != FileInfo::kSymlink) {
      *path = at;
      return Status();
    }
    if (links == kMaxLinks) return Status::Error(ELOOP);
    std::string text;
    if (disk.ReadLink(at.c_str(), &text) != 0) return Status::Error(errno);
    if (text.empty()) return Status::Error(ENOENT);
    size_t slash = at.rfind('/');
    if (text[0] != '/' && slash != std::string::npos)
      text = at.substr(0, slash + 1) + text;
    at = text;
  }
}

}  // namespace

Status Output::OpenNamedByUser(const std::string& name, const FileInfo& input,
                               Stream::Mode mode) {
  if (name.empty()) return Status::Error(0);
  FileInfo now;
  const bool exists = disk_.Stat(name.c_str(), true, &now);
  // The input is never replaced by its own encoding, nor fed it.
  if (exists && now.Same(input)) return Status::Error(0);
  if (exists && now.type == FileInfo::kOther)
    return OpenInPlace(name, input, mode);
  std::string target;
  Status followed = follow_links(disk_, name, &target);
  if (!followed.ok()) return followed;
  // The links' text must lead where the kernel's walk led: a /proc link's
  // text may name a file that is gone, or none at all.
  FileInfo there;
  const bool found = disk_.Stat(target.c_str(), false, &there);
  if (found != exists || (found && !there.Same(now))) return Status::Error(0);
  Status opened = OpenFor(target, mode);
  if (opened.ok()) target_ = target;
  return opened;
}

Status Output::OpenInPlace(const std::string& name, const FileInfo& input,
                           Stream::Mode mode) {
  assert(!open());
  File* file = disk_.Open(name.c_str(), Disk::WRITE_IN_PLACE);
  if (!file) return Status::Error(errno);
  // Another file may have taken the name since it was looked at: only a
  // special file that is not the input is written in place.
  FileInfo opened;
  Status refused;
  if (file->Info(&opened) != 0)
    refused = Status::Error(errno);
  else if (opened.type != FileInfo::kOther || opened.Same(input))
    refused = Status::Error(0);
  if (!refused.ok()) {
    delete file;  // closes it; nothing was written
    return refused;
  }
  stream_ = streams_.Adopt(file, mode);
  // Without memory for its buffer (the stream table tells the caller).
  if (!stream_) return Status::Error(0);
  in_place_ = true;
  sync_ = false;  // a device may not sync (EINVAL), and replaces nothing
  finished_ = false;
  return Status();
}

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
  // A file without a name leaves nothing behind however the process ends,
  // and needs no name to be registered or removed.
  File* file = disk_.CreateUnnamed(near, mode_);
  if (file) {
    unnamed_ = true;
  } else {
    file = disk_.CreateTemp(near, &temp_);
    if (!file) {
      int error = errno;
      temp_.clear();
      return Status::Error(error);
    }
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
  // A file written in place keeps the mode and owner it has; a file without
  // a name was made with a new file's mode.
  const bool set_mode =
      !in_place_ && (!unnamed_ || keep_owner_ || mode_ != disk_.NewFileMode());
  if (!failed && set_mode &&
      s->file()->SetMode(mode_, keep_owner_ ? &owner_ : nullptr) != 0) {
    error = errno;
    failed = true;
  }
  if (!failed && unnamed_) {
    finished_stream_ = s;  // closed once it has a name
    finished_ = true;
    return Status();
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
  if (unnamed_) {
    // Where the name is free a link lands the file; else it takes a
    // temporary name, and the rename replaces what has the name.
    if (disk_.LinkUnnamed(finished_stream_->file(), name) == 0)
      return CloseNamed(name);
    if (errno != EEXIST && !cannot_do(errno)) return Status::Error(errno);
    Status named = NameUnnamed(name);
    if (!named.ok()) return named;
  }
  if (disk_.Rename(temp_.c_str(), name) != 0) return Status::Error(errno);
  return Landed();
}

Status Output::NameUnnamed(const char* near) {
  if (disk_.LinkUnnamedTemp(finished_stream_->file(), near, &temp_) != 0) {
    temp_.clear();
    // A file system without links: the bytes go into a temporary of the
    // classic kind.
    if (cannot_do(errno)) return CopyToTemp(near);
    return Status::Error(errno);
  }
  int error = 0;
  int closed = streams_.Close(finished_stream_, &error);
  finished_stream_ = nullptr;
  unnamed_ = false;
  if (closed != 0) {
    Discard();
    return Status::Error(error);
  }
  return Status();
}

Status Output::CopyToTemp(const char* near) {
  File* from = finished_stream_->file();
  std::unique_ptr<File> to(disk_.CreateTemp(near, &temp_));
  if (!to) {
    temp_.clear();
    return Status::Error(errno);
  }
  std::unique_ptr<char[]> buf(new (std::nothrow) char[kCopyBlock]);
  int error = buf ? 0 : ENOMEM;
  for (long long at = 0; !error;) {
    long n = from->ReadAt(buf.get(), kCopyBlock, at);
    if (n < 0) error = errno;
    if (n <= 0) break;
    for (long done = 0; !error && done < n;) {
      long put = to->Write(buf.get() + done, static_cast<size_t>(n - done));
      if (put <= 0)
        error = put < 0 ? errno : ENOSPC;
      else
        done += put;
    }
    at += n;
  }
  if (!error && to->SetMode(mode_, keep_owner_ ? &owner_ : nullptr) != 0)
    error = errno;
  if (!error && sync_ && to->Sync() != 0) error = errno;
  if (to->Close() != 0 && !error) error = errno;
  to.reset();
  streams_.Close(finished_stream_);  // gone, without a name
  finished_stream_ = nullptr;
  unnamed_ = false;
  if (error) {
    Discard();
    return Status::Error(error);
  }
  return Status();
}

Status Output::CloseNamed(const char* name) {
  int error = 0;
  int closed = streams_.Close(finished_stream_, &error);
  finished_stream_ = nullptr;
  if (closed != 0) {
    // What the close could not write out must not stand under the name.
    disk_.Remove(name);
    Discard();
    return Status::Error(error);
  }
  return Landed();
}

Status Output::LandNamed() {
  if (in_place_) return Landed();
  return Land(target_.c_str());
}

Status Output::Keep(const char* name, std::string* own) {
  Status result = LandNew(name);
  if (!result.ok()) {
    // A file without a name takes one of its own to stay under.
    if (unnamed_) {
      Status named = NameUnnamed(name);
      if (!named.ok()) return named;
    }
    if (temp_.empty()) return result;  // nothing left to keep
    *own = temp_;
    disk_.KeepTemp(temp_.c_str());
    temp_.clear();
    finished_ = false;
  }
  return result;
}

Status Output::LandNew(const char* name) {
  if (unnamed_) {
    // A link never replaces; a name that is taken is EEXIST.
    if (disk_.LinkUnnamed(finished_stream_->file(), name) == 0)
      return CloseNamed(name);
    if (!cannot_do(errno)) return Status::Error(errno);
    // No links on this file system: the ways below, from a temporary of
    // the classic kind.
    Status copied = CopyToTemp(name);
    if (!copied.ok()) return copied;
  }
  // In one step where the file system renames without replacing.
  if (disk_.RenameNew(temp_.c_str(), name) == 0) return Landed();
  if (!cannot_do(errno)) return Status::Error(errno);
  // Else in one step where it has hard links.
  if (disk_.Link(temp_.c_str(), name) == 0) {
    disk_.Remove(temp_.c_str());
    return Landed();
  }
  if (!cannot_do(errno)) return Status::Error(errno);
  // Else the name is first made as an empty file of this output's, which
  // fails when the name is taken, and then replaced.
  File* mark = disk_.Open(name, Disk::CREATE_NEW);
  if (!mark) return Status::Error(errno);
  mark->Close();
  delete mark;
  if (disk_.Rename(temp_.c_str(), name) != 0) {
    int error = errno;
    disk_.Remove(name);
    return Status::Error(error);
  }
  return Landed();
}

Status Output::Landed() {
  temp_.clear();
  finished_ = false;
  in_place_ = false;
  unnamed_ = false;
  return Status();
}

void Output::Discard() {
  if (stream_) {
    streams_.Close(stream_);
    stream_ = nullptr;
  }
  if (finished_stream_) {  // without a name, it is gone once closed
    streams_.Close(finished_stream_);
    finished_stream_ = nullptr;
  }
  unnamed_ = false;
  if (!temp_.empty()) disk_.Remove(temp_.c_str());
  temp_.clear();
  finished_ = false;
  in_place_ = false;
}
