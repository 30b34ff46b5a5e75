// The turns of names: one lock and one condition for the whole run, which
// every naming call of every FILE waits on.
#include "cli/landing_order.h"

#include <cctype>

std::string LandingKey(const std::string& name) {
  size_t slash = name.rfind('/');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // "stem (digits)" before the extension, or at the end.
  size_t dot = base.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = base.size();
  size_t close = dot;
  if (close < 4 || base[close - 1] != ')') return base;
  size_t open = base.rfind(" (", close - 1);
  if (open == std::string::npos || open + 2 >= close - 1) return base;
  for (size_t i = open + 2; i < close - 1; ++i)
    if (!std::isdigit(static_cast<unsigned char>(base[i]))) return base;
  return base.substr(0, open) + base.substr(dot);
}

bool LandingOrder::Holds(const Entry& j, const std::string& key) const {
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

void LandingOrder::Await(int k, const std::string& key) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] {
    for (int j = 0; j < k; ++j)
      if (Holds(files_[j], key)) return false;
    return true;
  });
}

void LandingOrder::Done(int k) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_[k].announced = true;
  files_[k].done = true;
  changed_.notify_all();
}

Disk* OrderedDisk::OpenDirectory(const char* dir) {
  std::unique_ptr<Disk> opened(base_.OpenDirectory(dir));
  if (!opened) return nullptr;
  return new OrderedDisk(std::move(opened), order_, k_);
}

File* OrderedDisk::Open(const char* path, Access access) {
  // Made by name: a file, or the mark of a name taken without a link.
  if (access == WRITE || access == CREATE_NEW)
    order_.Await(k_, LandingKey(path));
  return base_.Open(path, access);
}
