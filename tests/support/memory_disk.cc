// MemoryDisk: inodes held by the directories that name them and by the
// files open on them, and a path walk that follows the kernel's.
#include "tests/support/memory_disk.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>

// A file of any type. A directory's entries own what they name; its parent
// is weak so that the tree holds no cycle.
struct MemoryDisk::Node {
  FileInfo::Type type;
  ino_t ino;
  mode_t mode;
  uid_t uid;
  gid_t gid;
  std::string bytes;  // a regular file's or a pipe's bytes; a link's target
  // Held by the reads and writes of the bytes, which one thread may write
  // while another reads (a scratch file being filled).
  std::mutex bytes_lock;
  bool takes_writes = false;  // a kOther file: a device (MakeDevice)
  std::map<std::string, std::shared_ptr<Node>> entries;  // a directory's
  std::weak_ptr<Node> parent;                            // a directory's
};

struct MemoryDisk::Place {
  std::shared_ptr<Node> dir;
  std::string name;
  std::shared_ptr<Node> node;
  bool slash = false;  // the path ends with "/"
};

namespace {

using Node = MemoryDisk::Node;

const dev_t kDevice = 0x7a;
// The links that one path may lead through, as Linux allows.
const int kMaxLinks = 40;

// The elements of `path` between its slashes, put before those of `*rest`.
void Split(const std::string& path, std::deque<std::string>* rest) {
  std::deque<std::string> elements;
  size_t at = 0;
  while (at < path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    if (end > at) elements.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  rest->insert(rest->begin(), elements.begin(), elements.end());
}

// True for a last element that names a directory by where it is, which no
// call may create, remove or rename.
bool IsDot(const std::string& name) {
  return name.empty() || name == "." || name == "..";
}

void Fill(const Node& node, FileInfo* info) {
  info->type = node.type;
  info->dev = kDevice;
  info->ino = node.ino;
  info->mode = node.mode;
  info->uid = node.uid;
  info->gid = node.gid;
  info->size = node.type == FileInfo::kRegular
                   ? static_cast<long long>(node.bytes.size())
                   : -1;
}

// A file opened on a node. A regular file is read and written at `*place`
// and read anywhere by ReadAt; a pipe (kOther) reads its bytes from `*place`
// on and is written at its end. `place` is shared where descriptors share
// one, as standard input's do.
class MemoryFile : public File {
 public:
  MemoryFile(std::shared_ptr<Node> node, std::shared_ptr<long long> place,
             bool read, bool write, std::shared_ptr<int> open_files,
             std::shared_ptr<File::Room> room)
      : node_(std::move(node)),
        place_(std::move(place)),
        read_(read),
        write_(write),
        open_files_(std::move(open_files)),
        room_(std::move(room)) {
    ++*open_files_;
  }
  ~MemoryFile() override { --*open_files_; }

  long Read(void* p, size_t n) override {
    if (!Usable(read_)) return -1;
    long got = Copy(p, n, *place_);
    *place_ += got;
    return got;
  }

  long ReadAt(void* p, size_t n, long long offset) override {
    if (!Usable(read_)) return -1;
    if (node_->type != FileInfo::kRegular) return Fail(ESPIPE);
    if (offset < 0) return Fail(EINVAL);
    return Copy(p, n, offset);
  }

  long Write(const void* p, size_t n) override {
    if (!Usable(write_)) return -1;
    std::lock_guard<std::mutex> lock(node_->bytes_lock);
    std::string& bytes = node_->bytes;
    if (node_->type != FileInfo::kRegular) {
      bytes.append(static_cast<const char*>(p), n);
      return static_cast<long>(n);
    }
    size_t at = static_cast<size_t>(*place_);
    // What the file grows by comes out of the room; a write past it puts
    // what fits, then fails as on a full disk.
    size_t grows = at + n > bytes.size() ? at + n - bytes.size() : 0;
    if (static_cast<long long>(grows) > room_->free) {
      size_t over = grows - static_cast<size_t>(room_->free);
      if (over >= n) return Fail(ENOSPC);
      n -= over;
      grows -= over;
    }
    room_->free -= static_cast<long long>(grows);
    if (bytes.size() < at + n) bytes.resize(at + n);
    std::memcpy(&bytes[at], p, n);
    *place_ += static_cast<long long>(n);
    return static_cast<long>(n);
  }

  int Sync() override { return Usable(true) ? 0 : -1; }

  int Info(FileInfo* info) override {
    if (!Usable(true)) return -1;
    std::lock_guard<std::mutex> lock(node_->bytes_lock);
    Fill(*node_, info);
    return 0;
  }

  int SetMode(mode_t mode, const FileInfo*) override {
    if (!Usable(true)) return -1;
    node_->mode = mode & 07777;
    return 0;
  }

  int Close() override {
    if (!Usable(true)) return -1;
    closed_ = true;
    return 0;
  }

  int FreeRoom(Room* room) override {
    if (!Usable(true)) return -1;
    *room = *room_;
    return 0;
  }

  // A pipe's bytes are all there: its writer has come and gone.
  int WaitForWriter() override { return Usable(true) ? 0 : -1; }

 private:
  static long Fail(int error) {
    errno = error;
    return -1;
  }
  // True when the file is open for what `allowed` says; else EBADF.
  bool Usable(bool allowed) {
    if (closed_ || !allowed) Fail(EBADF);
    return !closed_ && allowed;
  }
  // Copies up to `n` bytes from `offset` on into `p`; returns how many.
  long Copy(void* p, size_t n, long long offset) {
    std::lock_guard<std::mutex> lock(node_->bytes_lock);
    const std::string& bytes = node_->bytes;
    if (offset >= static_cast<long long>(bytes.size())) return 0;
    size_t got = std::min(n, bytes.size() - static_cast<size_t>(offset));
    std::memcpy(p, bytes.data() + offset, got);
    return static_cast<long>(got);
  }

  std::shared_ptr<Node> node_;
  std::shared_ptr<long long> place_;
  const bool read_;
  const bool write_;
  bool closed_ = false;
  std::shared_ptr<int> open_files_;
  std::shared_ptr<File::Room> room_;  // the disk's, shared by its files
};

template <typename T>
T Failure(int error, T result) {
  errno = error;
  return result;
}

}  // namespace

#ifdef _WIN32
// Windows knows no owners by number (engine/disk.h).
uid_t getuid() { return 0; }
gid_t getgid() { return 0; }
#endif

MemoryDisk::MemoryDisk()
    : uid_(::getuid()),
      gid_(::getgid()),
      standard_input_place_(std::make_shared<long long>(0)),
      open_files_(std::make_shared<int>(0)) {
  root_dir_ = NewNode(FileInfo::kDirectory, 0755);
  root_dir_->parent = root_dir_;
  cwd_ = root_dir_;
  standard_output_ = NewNode(FileInfo::kOther, 0600);
  standard_input_ = NewNode(FileInfo::kOther, 0600);
}

std::shared_ptr<Node> MemoryDisk::NewNode(FileInfo::Type type, mode_t mode) {
  std::shared_ptr<Node> node = std::make_shared<Node>();
  node->type = type;
  node->ino = next_ino_++;
  node->mode = mode & 07777;
  node->uid = uid_;
  node->gid = gid_;
  return node;
}

bool MemoryDisk::Permits(const Node& node, mode_t bits) const {
  return root_ || node.type == FileInfo::kDirectory || (node.mode & bits);
}

bool MemoryDisk::Walk(const char* path, bool follow, Place* place) {
  const std::string whole = path;
  if (whole.empty()) return Failure(ENOENT, false);
  place->slash = whole.back() == '/';
  std::deque<std::string> rest;
  Split(whole, &rest);
  std::shared_ptr<Node> dir = whole[0] == '/' ? root_dir_ : cwd_;
  int links = 0;
  while (!rest.empty()) {
    std::string name = std::move(rest.front());
    rest.pop_front();
    std::shared_ptr<Node> next;
    if (name == ".") {
      next = dir;
    } else if (name == "..") {
      next = dir->parent.lock();
      if (!next) return Failure(ENOENT, false);  // a directory removed
    } else {
      auto it = dir->entries.find(name);
      if (it != dir->entries.end()) next = it->second;
    }
    bool last = rest.empty();
    if (next && next->type == FileInfo::kSymlink &&
        (!last || follow || place->slash)) {
      if (++links > kMaxLinks) return Failure(ELOOP, false);
      // The link's target goes on from the directory that holds the link.
      Split(next->bytes, &rest);
      if (next->bytes[0] == '/') dir = root_dir_;
      continue;
    }
    if (last) {
      place->dir = dir;
      place->name = name;
      place->node = next;
      return true;
    }
    if (!next) return Failure(ENOENT, false);
    if (next->type != FileInfo::kDirectory) return Failure(ENOTDIR, false);
    dir = next;
  }
  // The root itself, or a link that leads to it.
  place->dir = dir;
  place->name.clear();
  place->node = dir;
  return true;
}

File* MemoryDisk::OpenNode(const std::shared_ptr<Node>& node, bool read,
                           bool write) {
  return new MemoryFile(node, std::make_shared<long long>(0), read, write,
                        open_files_, room_);
}

File* MemoryDisk::Open(const char* path, Access access) {
  Place at;
  if (!Walk(path, access != CREATE_NEW, &at)) return nullptr;
  const std::shared_ptr<Node>& node = at.node;
  if (node && at.slash && node->type != FileInfo::kDirectory)
    return Failure<File*>(ENOTDIR, nullptr);
  if (access == READ) {
    if (!node) return Failure<File*>(ENOENT, nullptr);
    if (node->type == FileInfo::kDirectory)
      return Failure<File*>(EISDIR, nullptr);
    if (!Permits(*node, 0400)) return Failure<File*>(EACCES, nullptr);
    return OpenNode(node, true, false);
  }
  if (node) {
    if (access == CREATE_NEW) return Failure<File*>(EEXIST, nullptr);
    if (node->type == FileInfo::kDirectory)
      return Failure<File*>(EISDIR, nullptr);
    if (node->type == FileInfo::kOther && !node->takes_writes)
      return Failure<File*>(ENXIO, nullptr);
    if (!Permits(*node, 0200)) return Failure<File*>(EACCES, nullptr);
    // As O_TRUNC, which a device ignores.
    if (access == WRITE && node->type == FileInfo::kRegular)
      node->bytes.clear();
    return OpenNode(node, false, true);
  }
  if (access == WRITE_IN_PLACE) return Failure<File*>(ENOENT, nullptr);
  if (at.slash) return Failure<File*>(EISDIR, nullptr);
  std::shared_ptr<Node> made = NewNode(FileInfo::kRegular, 0666 & ~umask_);
  at.dir->entries[at.name] = made;
  return OpenNode(made, false, true);
}

File* MemoryDisk::CreateTemp(const char* near, std::string* path) {
  static const char kSymbols[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const char* slash = std::strrchr(near, '/');
  const std::string dir = slash ? std::string(near, slash + 1 - near) : "";
  std::shared_ptr<Node> holder = cwd_;
  if (!dir.empty()) {
    Place at;
    if (!Walk(dir.c_str(), true, &at)) return nullptr;
    if (!at.node) return Failure<File*>(ENOENT, nullptr);
    if (at.node->type != FileInfo::kDirectory)
      return Failure<File*>(ENOTDIR, nullptr);
    holder = at.node;
  }
  for (;;) {
    std::string name = ".tarvik-";
    unsigned long n = next_temp_++;
    for (int i = 0; i < 6; ++i, n /= 62) name += kSymbols[n % 62];
    if (holder->entries.count(name)) continue;  // taken, as mkostemp retries
    std::shared_ptr<Node> made = NewNode(FileInfo::kRegular, 0600);
    holder->entries[name] = made;
    *path = dir + name;
    return OpenNode(made, true, true);
  }
}

void MemoryDisk::KeepTemp(const char*) {}

int MemoryDisk::Remove(const char* path) {
  Place at;
  if (!Walk(path, false, &at)) return -1;
  if (!at.node) return Failure(ENOENT, -1);
  if (at.slash && at.node->type != FileInfo::kDirectory)
    return Failure(ENOTDIR, -1);
  if (at.node->type == FileInfo::kDirectory) return Failure(EISDIR, -1);
  at.dir->entries.erase(at.name);
  return 0;
}

int MemoryDisk::Rename(const char* from, const char* to) {
  Place a, b;
  if (!Walk(from, false, &a) || !Walk(to, false, &b)) return -1;
  if (!a.node) return Failure(ENOENT, -1);
  if (IsDot(a.name) || IsDot(b.name)) return Failure(EBUSY, -1);
  const bool moves_dir = a.node->type == FileInfo::kDirectory;
  if (!moves_dir && (a.slash || b.slash)) return Failure(ENOTDIR, -1);
  if (b.node == a.node) return 0;  // two names of one file: both stay
  if (b.node) {
    const bool onto_dir = b.node->type == FileInfo::kDirectory;
    if (moves_dir && !onto_dir) return Failure(ENOTDIR, -1);
    if (!moves_dir && onto_dir) return Failure(EISDIR, -1);
    if (onto_dir && !b.node->entries.empty()) return Failure(ENOTEMPTY, -1);
  }
  if (moves_dir) {
    // A directory cannot go inside itself.
    for (std::shared_ptr<Node> d = b.dir; d; d = d->parent.lock()) {
      if (d == a.node) return Failure(EINVAL, -1);
      if (d == root_dir_) break;
    }
    a.node->parent = b.dir;
  }
  std::shared_ptr<Node> node = a.node;
  a.dir->entries.erase(a.name);
  b.dir->entries[b.name] = node;
  return 0;
}

int MemoryDisk::RenameNew(const char* from, const char* to) {
  Place b;
  if (!Walk(to, false, &b)) return -1;
  if (b.node) return Failure(EEXIST, -1);
  return Rename(from, to);
}

int MemoryDisk::Link(const char* from, const char* to) {
  Place a, b;
  if (!Walk(from, false, &a)) return -1;
  if (!a.node) return Failure(ENOENT, -1);
  if (a.slash && a.node->type != FileInfo::kDirectory)
    return Failure(ENOTDIR, -1);
  if (a.node->type == FileInfo::kDirectory) return Failure(EPERM, -1);
  if (!Walk(to, false, &b)) return -1;
  if (b.node || IsDot(b.name)) return Failure(EEXIST, -1);
  if (b.slash) return Failure(ENOENT, -1);
  b.dir->entries[b.name] = a.node;
  return 0;
}

bool MemoryDisk::Stat(const char* path, bool follow, FileInfo* info) {
  Place at;
  if (!Walk(path, follow, &at)) return false;
  if (!at.node) return Failure(ENOENT, false);
  if (at.slash && at.node->type != FileInfo::kDirectory)
    return Failure(ENOTDIR, false);
  Fill(*at.node, info);
  return true;
}

int MemoryDisk::ReadLink(const char* path, std::string* target) {
  Place at;
  if (!Walk(path, false, &at)) return -1;
  if (!at.node) return Failure(ENOENT, -1);
  if (at.slash || at.node->type != FileInfo::kSymlink)
    return Failure(EINVAL, -1);
  *target = at.node->bytes;
  return 0;
}

mode_t MemoryDisk::NewFileMode() { return 0666 & ~umask_; }

File* MemoryDisk::StandardOutput() {
  return new MemoryFile(standard_output_, std::make_shared<long long>(0), false,
                        true, open_files_, room_);
}

File* MemoryDisk::StandardInput() {
  return new MemoryFile(standard_input_, standard_input_place_, true, false,
                        open_files_, room_);
}

File* MemoryDisk::CreateScratch() {
  return OpenNode(NewNode(FileInfo::kRegular, 0600), true, true);
}

bool MemoryDisk::Writable(const char* path) {
  Place at;
  return Walk(path, true, &at) && at.node && Permits(*at.node, 0200);
}

int MemoryDisk::MakeNode(const std::string& path,
                         const std::shared_ptr<Node>& node) {
  Place at;
  if (!Walk(path.c_str(), false, &at)) return -1;
  if (at.node || IsDot(at.name)) return Failure(EEXIST, -1);
  const bool dir = node->type == FileInfo::kDirectory;
  if (at.slash && !dir) return Failure(ENOENT, -1);
  if (dir) node->parent = at.dir;
  at.dir->entries[at.name] = node;
  return 0;
}

int MemoryDisk::MakeDir(const std::string& path, mode_t mode) {
  return MakeNode(path, NewNode(FileInfo::kDirectory, mode & ~umask_));
}

int MemoryDisk::MakeSymlink(const std::string& target,
                            const std::string& path) {
  if (target.empty()) return Failure(ENOENT, -1);
  std::shared_ptr<Node> link = NewNode(FileInfo::kSymlink, 0777);
  link->bytes = target;
  return MakeNode(path, link);
}

int MemoryDisk::MakeFifo(const std::string& path) {
  return MakeNode(path, NewNode(FileInfo::kOther, 0644 & ~umask_));
}

int MemoryDisk::MakeDevice(const std::string& path) {
  std::shared_ptr<Node> device = NewNode(FileInfo::kOther, 0666);
  device->takes_writes = true;
  return MakeNode(path, device);
}

int MemoryDisk::ChangeDir(const std::string& path) {
  Place at;
  if (!Walk(path.c_str(), true, &at)) return -1;
  if (!at.node) return Failure(ENOENT, -1);
  if (at.node->type != FileInfo::kDirectory) return Failure(ENOTDIR, -1);
  cwd_ = at.node;
  return 0;
}

int MemoryDisk::ChangeMode(const std::string& path, mode_t mode) {
  Place at;
  if (!Walk(path.c_str(), true, &at)) return -1;
  if (!at.node) return Failure(ENOENT, -1);
  if (at.slash && at.node->type != FileInfo::kDirectory)
    return Failure(ENOTDIR, -1);
  at.node->mode = mode & 07777;
  return 0;
}

int MemoryDisk::WriteFile(const std::string& path, const std::string& bytes) {
  std::unique_ptr<File> f(Open(path.c_str(), WRITE));
  if (!f) return -1;
  f->Write(bytes.data(), bytes.size());  // a memory file takes every byte
  return f->Close();
}

int MemoryDisk::ReadFile(const std::string& path, std::string* bytes) {
  std::unique_ptr<File> f(Open(path.c_str(), READ));
  if (!f) return -1;
  bytes->clear();
  char chunk[4096];
  long got;
  while ((got = f->Read(chunk, sizeof chunk)) > 0) bytes->append(chunk, got);
  return f->Close();
}

bool MemoryDisk::Exists(const std::string& path) {
  Place at;
  return Walk(path.c_str(), false, &at) && at.node;
}

std::vector<std::string> MemoryDisk::List(const std::string& dir) {
  std::vector<std::string> names;
  Place at;
  if (Walk(dir.c_str(), true, &at) && at.node &&
      at.node->type == FileInfo::kDirectory)
    for (const auto& e : at.node->entries) names.push_back(e.first);
  return names;  // a map's keys come sorted
}

void MemoryDisk::set_standard_input(const std::string& bytes) {
  standard_input_->bytes = bytes;
  *standard_input_place_ = 0;
}

const std::string& MemoryDisk::standard_output() const {
  return standard_output_->bytes;
}
