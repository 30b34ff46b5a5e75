// The order in which the files of a run take their names when its FILEs
// are converted many at a time (-j): a file takes a name only once no FILE
// before its own can still take one of the same stem, so that each name, and
// each "name (k).ext", goes to the file that a run of one FILE at a time
// gives it, and a file that replaces another replaces it in the same order.
// LandingOrder keeps what each FILE may name; OrderedDisk is the Disk of one
// FILE's conversion, whose naming calls wait for their turn.
#ifndef TARVIK_CLI_LANDING_ORDER_H_
#define TARVIK_CLI_LANDING_ORDER_H_

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/disk.h"

// The stem of a name as it lands: its last element, and without the " (k)"
// that a free alternative adds before its extension, so that "a (2).pdf"
// and "a.pdf" are one.
std::string LandingKey(const std::string& name);

// Whether the file `file` lies in the directory `dir` ("" for the current
// one) as `disk` finds them: whether a file written there could be it.
bool InDirectory(Disk& disk, const std::string& file, const std::string& dir);

class LandingOrder {
 public:
  // The FILEs 0 to `files` - 1, which start in that order.
  explicit LandingOrder(int files) : files_(files) {}

  // FILE `k` may name files of the keys `keys` (LandingKey) and no other.
  void Announce(int k, const std::set<std::string>& keys);
  // FILE `k` may name any file (which names it gives is known only once it
  // has been read).
  void AnnounceAny(int k);
  // Whether no FILE before `k` can still name a file of `key` now: each
  // has announced, and has ended or names none of that key.
  bool MayLand(int k, const std::string& key);
  // Waits until MayLand(k, key), or until the run is stopped (Stop): then
  // returns false, and the name is not to be taken. REQUIRES: every FILE
  // before `k` has started, so will announce (RunFiles starts them in
  // order); else the wait may never end.
  bool Await(int k, const std::string& key);
  // The run is over (Ctrl-C, or standard output taking no more): every
  // wait ends, and no name is taken from now on.
  void Stop();
  // FILE `k` has ended: it names nothing more. (A FILE that ends without
  // announcing names nothing.)
  void Done(int k);

 private:
  struct Entry {
    bool announced = false;
    bool any = false;
    bool done = false;
    std::set<std::string> keys;
  };
  // Whether FILE `j` keeps a later FILE from naming `key` now.
  bool Holds(const Entry& j, const std::string& key) const;

  // REQUIRES: mutex_ held.
  bool MayLandLocked(int k, const std::string& key) const;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Entry> files_;
  bool stopped_ = false;
};

// The Disk of FILE `k` of a run: `base`'s, each call that gives a name
// (a rename, a link, a file made by name) first waiting for its turn in
// `order`, and failing (EINTR) once the run is stopped. Neither is owned;
// both outlive it.
class OrderedDisk : public Disk {
 public:
  OrderedDisk(Disk& base, LandingOrder& order, int k)
      : base_(base), order_(order), k_(k) {}
  // A directory's disk that keeps the order too.
  OrderedDisk(std::unique_ptr<Disk> owned, LandingOrder& order, int k)
      : base_(*owned), owned_(std::move(owned)), order_(order), k_(k) {}

  Disk* OpenDirectory(const char* dir) override;
  File* Open(const char* path, Access access) override;
  File* CreateTemp(const char* near, std::string* path) override {
    return base_.CreateTemp(near, path);
  }
  File* CreateUnnamed(const char* near, mode_t mode) override {
    return base_.CreateUnnamed(near, mode);
  }
  int LinkUnnamed(File* file, const char* to) override {
    return Turn(to) ? base_.LinkUnnamed(file, to) : -1;
  }
  int LinkUnnamedTemp(File* file, const char* near,
                      std::string* path) override {
    return base_.LinkUnnamedTemp(file, near, path);
  }
  void KeepTemp(const char* path) override { base_.KeepTemp(path); }
  int Remove(const char* path) override { return base_.Remove(path); }
  int Rename(const char* from, const char* to) override {
    return Turn(to) ? base_.Rename(from, to) : -1;
  }
  int RenameNew(const char* from, const char* to) override {
    return Turn(to) ? base_.RenameNew(from, to) : -1;
  }
  int Link(const char* from, const char* to) override {
    return Turn(to) ? base_.Link(from, to) : -1;
  }
  bool Stat(const char* path, bool follow, FileInfo* info) override {
    return base_.Stat(path, follow, info);
  }
  int ReadLink(const char* path, std::string* target) override {
    return base_.ReadLink(path, target);
  }
  mode_t NewFileMode() override { return base_.NewFileMode(); }
  File* StandardOutput() override { return base_.StandardOutput(); }
  File* StandardInput() override { return base_.StandardInput(); }
  File* CreateScratch() override { return base_.CreateScratch(); }
  bool Writable(const char* path) override { return base_.Writable(path); }

 private:
  // Waits for the turn of the name `to`; false (errno EINTR) once stopped.
  bool Turn(const char* to);

  Disk& base_;
  std::unique_ptr<Disk> owned_;
  LandingOrder& order_;
  int k_;
};

#endif  // TARVIK_CLI_LANDING_ORDER_H_
