// The Disk's default directory view: relative paths joined to the
// directory's own path.
#include <cerrno>
#include <string>

#include "engine/disk.h"

namespace {

// Every relative path is taken as `dir`/path on the disk `base`.
class JoinedDisk : public Disk {
 public:
  // `base` is held by reference, `dir` is copied. The calls for files without a name are not
  // overridden, so CreateUnnamed fails here with EOPNOTSUPP.
  JoinedDisk(Disk& base, const std::string& dir) : base_(base), dir_(dir) {}

  File* Open(const char* path, Access access) override {
    return base_.Open(In(path).c_str(), access);
  }
  File* CreateTemp(const char* near, std::string* path) override {
    // The base disk's path lands here first, so `*path` stays untouched when no file was made.
    std::string made;
    File* f = base_.CreateTemp(In(near).c_str(), &made);
    // The temporary's path as this disk names it.
    if (f) *path = Out(made);
    return f;
  }
  // In puts back the prefix that Out took off, so the base disk gets the name its own CreateTemp
  // gave.
  void KeepTemp(const char* path) override { base_.KeepTemp(In(path).c_str()); }
  int Remove(const char* path) override {
    return base_.Remove(In(path).c_str());
  }
  int Rename(const char* from, const char* to) override {
    return base_.Rename(In(from).c_str(), In(to).c_str());
  }
  int RenameNew(const char* from, const char* to) override {
    return base_.RenameNew(In(from).c_str(), In(to).c_str());
  }
  int Link(const char* from, const char* to) override {
    return base_.Link(In(from).c_str(), In(to).c_str());
  }
  bool Stat(const char* path, bool follow, FileInfo* info) override {
    return base_.Stat(In(path).c_str(), follow, info);
  }
  int ReadLink(const char* path, std::string* target) override {
    return base_.ReadLink(In(path).c_str(), target);
  }
  mode_t NewFileMode() override { return base_.NewFileMode(); }
  File* StandardOutput() override { return base_.StandardOutput(); }
  File* StandardInput() override { return base_.StandardInput(); }
  File* CreateScratch() override { return base_.CreateScratch(); }
  bool Writable(const char* path) override {
    return base_.Writable(In(path).c_str());
  }

 private:
  // With dir_ "out/", "a.txt" becomes "out/a.txt" while "/tmp/a" stays. An empty path gives dir_
  // itself; null is not allowed, as the first character is read.
  std::string In(const char* path) const {
    return path[0] == '/' ? path : dir_ + path;
  }
  std::string Out(const std::string& path) const {
    return path.compare(0, dir_.size(), dir_) == 0 ? path.substr(dir_.size())
                                                   : path;
  }

  Disk& base_;
  std::string dir_;  // with a "/" at its end
};

}  // namespace

Disk* Disk::OpenDirectory(const char* dir) {
  FileInfo info;
  // Links are followed, so a link to a directory passes too.
  if (!Stat(dir, true, &info)) return nullptr;
  if (info.type != FileInfo::kDirectory) {
    // Stat succeeded, so errno does not tell the reason yet.
    errno = ENOTDIR;
    return nullptr;
  }
  std::string d = dir;
  // In only concatenates: without the slash, "out" and "a" would make "outa".
  if (d.empty() || d.back() != '/') d += '/';
  return new JoinedDisk(*this, d);
}
