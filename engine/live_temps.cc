// The registry of the temporaries that this process made and has not yet
// renamed or removed (engine/live_temps.h), which both systems share: what
// removes them, on a signal (engine/process.cc) or a console's Ctrl-C
// (engine/win32_process.cc), reads it through ForEachLiveTemp.
#include "engine/live_temps.h"

#include <atomic>
#include <cstring>

namespace {

// The temporaries that this process made and has not yet renamed or
// removed, as made, so that a signal handler can remove them. It is the
// engine's one piece of process-wide state: a handler reaches nothing else.
// A thread claims a slot (claimed), fills its path and then marks it used,
// which is what a handler reads; the flags are lock-free atomics, which a
// handler may read and threads may share.
struct LiveTemps {
  static const int kSlots = 64;
  char path[kSlots][kLiveTempPathMax];
  int dir[kSlots];  // what each path is relative to
  std::atomic<bool> claimed[kSlots];
  std::atomic<bool> used[kSlots];
  // A handler is removing them and ending the process: a temporary that
  // a thread registers from now on is removed by that thread.
  std::atomic<bool> dying;
};
static_assert(std::atomic<bool>::is_always_lock_free,
              "a signal handler reads the flags");
LiveTemps live_temps;

}  // namespace

int FreeLiveTempSlot(size_t length) {
  if (length >= kLiveTempPathMax) return -1;
  for (int i = 0; i < LiveTemps::kSlots; ++i) {
    bool free = false;
    if (live_temps.claimed[i].compare_exchange_strong(free, true)) return i;
  }
  return -1;
}

void ReleaseLiveTempSlot(int slot) { live_temps.claimed[slot] = false; }

bool RegisterLiveTemp(int slot, int dir, const std::string& path) {
  std::memcpy(live_temps.path[slot], path.c_str(), path.size() + 1);
  live_temps.dir[slot] = dir;
  live_temps.used[slot].store(true, std::memory_order_release);
  return !live_temps.dying;
}

void MarkLiveTempsDying() { live_temps.dying = true; }

void ForgetLiveTemp(const char* path) {
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  if (std::strncmp(base, ".tarvik-", 8) != 0) return;
  for (int i = 0; i < LiveTemps::kSlots; ++i) {
    if (!live_temps.used[i].load(std::memory_order_acquire)) continue;
    const char* b = std::strrchr(live_temps.path[i], '/');
    if (std::strcmp(b ? b + 1 : live_temps.path[i], base) == 0) {
      live_temps.used[i] = false;
      live_temps.claimed[i] = false;
    }
  }
}

void ForEachLiveTemp(void (*remove)(int dir, const char* path)) {
  for (int i = 0; i < LiveTemps::kSlots; ++i)
    if (live_temps.used[i].load(std::memory_order_acquire))
      remove(live_temps.dir[i], live_temps.path[i]);
}
