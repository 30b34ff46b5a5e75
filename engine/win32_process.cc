// The process around the engine on Windows: PrepareProcess, and the removal
// of the temporaries that are still live (engine/live_temps.cc), which a
// console's Ctrl-C, Ctrl-Break or close does before the process ends.
// Windows has no signals of this kind: the console runs its handlers on a
// thread of its own, so the registry is guarded by a lock instead of a
// blocked mask.
#include <windows.h>

#include <mutex>

#include "engine/live_temps.h"
#include "engine/process.h"

namespace {

// Held while a temporary is made and registered, and by the console's
// handler while it removes them. Beside the registry, the process's one
// piece of state, since a console handler reaches nothing else.
std::mutex& TempsLock() {
  static std::mutex lock;
  return lock;
}

BOOL WINAPI RemoveTempsAndEnd(DWORD /*event*/) {
  std::lock_guard<std::mutex> held(TempsLock());
  RemoveLiveTemporaries();
  // The next handler, the system's, ends the process.
  return FALSE;
}

}  // namespace

TempSignalsBlocked::TempSignalsBlocked() { TempsLock().lock(); }

TempSignalsBlocked::~TempSignalsBlocked() { TempsLock().unlock(); }

void RemoveLiveTemporaries() {
  ForEachLiveTemp([](int /*dir*/, const char* path) {
    // No allocation: a path of the registry fits kLiveTempPathMax UTF-16
    // units.
    wchar_t wide[kLiveTempPathMax];
    if (MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, kLiveTempPathMax) > 0)
      DeleteFileW(wide);
  });
}

void PrepareProcess() {
  // No dialog of the system stops a run (a drive without its disk, a
  // failed open): the error reaches the caller.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // Windows' handles are no small numbers that a new file could take, and
  // a closed pipe is a write error (ERROR_NO_DATA) already: of the POSIX
  // setup only the removal of the temporaries has a counterpart.
  SetConsoleCtrlHandler(RemoveTempsAndEnd, TRUE);
}
