// The turns of names: one lock and one condition for the whole run, which
// every naming call of every FILE waits on.
#include "cli/landing_order.h"

#include <cctype>
#include <cerrno>

// A FILE announces the keys it may name, and a later FILE wanting one of them sleeps in Await
// until every earlier FILE has announced and is either done or does not claim that key.
// OrderedDisk puts this wait before the calls that give a name, with LandingKey turning the path
// into the key. Each change to the shared entries is made under mutex_ and wakes all waiters,
// which then test again.
std::string LandingKey(const std::string& name) {
  size_t slash = name.rfind('/');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // "stem (digits)" before the extension, or at the end.
  size_t dot = base.rfind('.');
  // A leading dot starts no extension, so ".x (2)" is searched to its end and gives ".x".
  if (dot == std::string::npos || dot == 0) dot = base.size();
  size_t close = dot;
  if (close < 4 || base[close - 1] != ')') return base;
  size_t open = base.rfind(" (", close - 1);
  // Empty parentheses are no number: "a ().pdf" stays as it is.
  if (open == std::string::npos || open + 2 >= close - 1) return base;
  for (size_t i = open + 2; i < close - 1; ++i)
    if (!std::isdigit(static_cast<unsigned char>(base[i]))) return base;
  // For "a (2).pdf", open is 1 and dot is 5, which leaves "a" and ".pdf".
  return base.substr(0, open) + base.substr(dot);
}

// Compares what Stat finds, not the spelling of the paths; false when either directory cannot be
// read.
bool InDirectory(Disk& disk, const std::string& file, const std::string& dir) {
  size_t slash = file.rfind('/');
  std::string parent = slash == std::string::npos ? "."
                       : slash == 0               ? "/"
                                                  : file.substr(0, slash);
  FileInfo a, b;
  return disk.Stat(parent.c_str(), true, &a) &&
         disk.Stat(dir.empty() ? "." : dir.c_str(), true, &b) && a.Same(b);
}

bool LandingOrder::Holds(const Entry& j, const std::string& key) const {
  // Before its announcement a FILE holds every key, as its names are still unknown.
  return !j.announced || (!j.done && (j.any || j.keys.count(key) > 0));
}

void LandingOrder::Announce(int k, const std::set<std::string>& keys) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_[k].announced = true;
  files_[k].keys = keys;
  changed_.notify_all();
}

void LandingOrder::AnnounceAny(int k) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_[k].announced = true;
  files_[k].any = true;
  changed_.notify_all();
}

bool LandingOrder::MayLandLocked(int k, const std::string& key) const {
  for (int j = 0; j < k; ++j)
    if (Holds(files_[j], key)) return false;
  return true;
}

bool LandingOrder::MayLand(int k, const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  return MayLandLocked(k, key);
}

bool LandingOrder::Await(int k, const std::string& key) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || MayLandLocked(k, key); });
  // Once stopped, this is false even if the turn has come.
  return !stopped_;
}

void LandingOrder::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}

void LandingOrder::Done(int k) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Without this, a FILE that ended unannounced would hold every later one forever.
  files_[k].announced = true;
  files_[k].done = true;
  changed_.notify_all();
}

Disk* OrderedDisk::OpenDirectory(const char* dir) {
  std::unique_ptr<Disk> opened(base_.OpenDirectory(dir));
  if (!opened) return nullptr;
  // The same order_ and k_ go along, so names given through the opened directory wait too.
  return new OrderedDisk(std::move(opened), order_, k_);
}

bool OrderedDisk::Turn(const char* to) {
  if (order_.Await(k_, LandingKey(to))) return true;
  errno = EINTR;
  return false;
}

File* OrderedDisk::Open(const char* path, Access access) {
  // Made by name: a file, or the mark of a name taken without a link.
  if ((access == WRITE || access == CREATE_NEW) && !Turn(path)) return nullptr;
  return base_.Open(path, access);
}
