// The process around the engine on POSIX systems: PrepareProcess, and the
// removal of the temporaries that are still live (engine/live_temps.cc),
// which a signal that ends the process does first.
#include "engine/process.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/live_temps.h"

namespace {

extern "C" void RemoveTempsAndDie(int sig) {
  MarkLiveTempsDying();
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

void RemoveLiveTemporaries() {
  ForEachLiveTemp([](int dir, const char* path) { unlinkat(dir, path, 0); });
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
