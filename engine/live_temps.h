// The temporaries that this process made and has not yet renamed or removed,
// as PosixDisk (Win32Disk on Windows) registers them, so that the signal
// handler of PrepareProcess (engine/process.h), or on Windows its console
// handler, and RemoveLiveTemporaries can remove them. Internal to the
// engine: the disks are their one user; engine/live_temps.cc holds them,
// engine/process.cc (engine/win32_process.cc) removes them.
#ifndef TARVIK_ENGINE_LIVE_TEMPS_H_
#define TARVIK_ENGINE_LIVE_TEMPS_H_

#ifndef _WIN32
#include <limits.h>
#include <signal.h>
#endif

#include <cstddef>
#include <string>

// The longest path of a temporary that the registry holds, with its NUL.
#ifdef _WIN32
// Windows' PATH_MAX (260) is the limit of its ANSI calls only: the wide ones
// that Win32Disk uses take longer paths.
const size_t kLiveTempPathMax = 4096;
#else
const size_t kLiveTempPathMax = PATH_MAX;
#endif

// Blocks the signals that remove temporaries (SIGINT, SIGTERM, SIGHUP) in
// this thread for its lifetime, so that none comes between making a
// temporary and registering it; the mask before it is restored when it
// ends. (A signal handled by another thread meanwhile is met by
// RegisterLiveTemp.) On Windows, where a console's Ctrl-C runs its handler
// on a thread of its own, it holds the lock that the handler takes before
// it removes the temporaries.
class TempSignalsBlocked {
 public:
  TempSignalsBlocked();
  ~TempSignalsBlocked();
  TempSignalsBlocked(const TempSignalsBlocked&) = delete;
  TempSignalsBlocked& operator=(const TempSignalsBlocked&) = delete;

 private:
#ifndef _WIN32
  sigset_t old_;
#endif
};

// Claims a free slot for a temporary whose path has `length` bytes, for this
// thread; -1 when all are taken or the path is too long to be held: then the
// temporary is not to be made, since a signal could not remove it. The slot
// is this thread's until RegisterLiveTemp fills it (ForgetLiveTemp frees it
// then), or ReleaseLiveTempSlot gives it back. REQUIRES: the signals are
// blocked (TempSignalsBlocked) from here until RegisterLiveTemp.
int FreeLiveTempSlot(size_t length);

// Gives back `slot`, claimed and never registered: no temporary was made.
void ReleaseLiveTempSlot(int slot);

// Registers the temporary `path`, relative to the directory descriptor
// `dir` (AT_FDCWD: the current directory, which a conversion does not
// change; on Windows always the current directory, and `dir` unused), in
// `slot`, from FreeLiveTempSlot with path.size(). REQUIRES: the
// signals are still blocked; `dir` stays open while the temporary is live.
// Returns false when a handler has begun to remove the temporaries
// (MarkLiveTempsDying) and may have passed this slot: the caller removes
// the temporary itself.
bool RegisterLiveTemp(int slot, int dir, const std::string& path);

// A handler is about to remove the temporaries and end the process: a
// temporary registered from now on is its maker's to remove.
void MarkLiveTempsDying();

// Forgets `path` if it is a live temporary: it has been renamed or removed,
// or is to stay. Any other path is left alone.
void ForgetLiveTemp(const char* path);

// Calls `remove` with the directory and the path of each live temporary.
// Safe in a signal handler when `remove` is: it allocates nothing and takes
// no lock.
void ForEachLiveTemp(void (*remove)(int dir, const char* path));

#endif  // TARVIK_ENGINE_LIVE_TEMPS_H_
