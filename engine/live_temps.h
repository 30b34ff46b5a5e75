// The temporaries that this process made and has not yet renamed or removed,
// as PosixDisk registers them, so that the signal handler of PrepareProcess
// (engine/process.h) and RemoveLiveTemporaries can remove them. Internal to
// the engine: PosixDisk is their one user; engine/process.cc holds them.
#ifndef TARVIK_ENGINE_LIVE_TEMPS_H_
#define TARVIK_ENGINE_LIVE_TEMPS_H_

#include <signal.h>

#include <cstddef>
#include <string>

// Blocks the signals that remove temporaries (SIGINT, SIGTERM, SIGHUP) in
// this thread for its lifetime, so that none comes between making a
// temporary and registering it; the mask before it is restored when it
// ends. (A signal handled by another thread meanwhile is met by
// RegisterLiveTemp.)
class TempSignalsBlocked {
 public:
  TempSignalsBlocked();
  ~TempSignalsBlocked();
  TempSignalsBlocked(const TempSignalsBlocked&) = delete;
  TempSignalsBlocked& operator=(const TempSignalsBlocked&) = delete;

 private:
  sigset_t old_;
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
// change), in `slot`, from FreeLiveTempSlot with path.size(). REQUIRES: the
// signals are still blocked; `dir` stays open while the temporary is live.
void RegisterLiveTemp(int slot, int dir, const std::string& path);

// Forgets `path` if it is a live temporary: it has been renamed or removed,
// or is to stay. Any other path is left alone.
void ForgetLiveTemp(const char* path);

#endif  // TARVIK_ENGINE_LIVE_TEMPS_H_
