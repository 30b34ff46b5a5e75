// The process around the engine: PrepareProcess, and the temporaries that
// are still live, which a signal that ends the process removes first.
#include "engine/process.h"

#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "engine/live_temps.h"

namespace {

// The temporaries that this process made and has not yet renamed or
// removed, as made, so that a signal handler can remove them. It is the
// engine's one piece of process-wide state: a handler reaches nothing else.
// A thread claims a slot (claimed), fills its path and then marks it used,
// which is what a handler reads; the flags are lock-free atomics, which a
// handler may read and threads may share.
struct LiveTemps {
  static const int kSlots = 64;
  char path[kSlots][PATH_MAX];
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

extern "C" void RemoveTempsAndDie(int sig) {
  live_temps.dying = true;
  RemoveLiveTemporaries();
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

TempSignalsBlocked::TempSignalsBlocked() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
  pthread_sigmask(SIG_BLOCK, &set, &old_);
}

TempSignalsBlocked::~TempSignalsBlocked() {
  pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

int FreeLiveTempSlot(size_t length) {
  if (length >= PATH_MAX) return -1;
  for (int i = 0; i < LiveTemps::kSlots; ++i) {
    bool free = false;
    if (live_temps.claimed[i].compare_exchange_strong(free, true)) return i;
  }
  return -1;
}

void ReleaseLiveTempSlot(int slot) { live_temps.claimed[slot] = false; }

void RegisterLiveTemp(int slot, int dir, const std::string& path) {
  std::memcpy(live_temps.path[slot], path.c_str(), path.size() + 1);
  live_temps.dir[slot] = dir;
  live_temps.used[slot].store(true, std::memory_order_release);
  // Registered after a handler looked: its own thread removes it.
  if (live_temps.dying) unlinkat(dir, live_temps.path[slot], 0);
}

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

void RemoveLiveTemporaries() {
  for (int i = 0; i < LiveTemps::kSlots; ++i)
    if (live_temps.used[i].load(std::memory_order_acquire))
      unlinkat(live_temps.dir[i], live_temps.path[i], 0);
}

void PrepareProcess() {
  // The buffers of each file's streams (256 KiB) come from the heap and are
  // used again by the next file, not mapped and unmapped for each: a small
  // file cost two more system calls and the faults of fresh pages.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  // Descriptors 0 to 2 stay taken, so that no output file becomes one.
  // Without a usable /dev/null, the root directory: nothing can be written
  // to it.
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF)
      if (::open("/dev/null", O_RDWR) < 0 &&
          ::open("/", O_RDONLY | O_DIRECTORY) < 0)
        break;
  // A closed pipe and the file size limit are write errors, not deaths.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = RemoveTempsAndDie;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old;
    // A signal that the caller's parent ignores stays ignored.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      continue;
    sigaction(sig, &sa, nullptr);
  }
}
