// PrepareCliProcess: the engine's PrepareProcess, the terminate handler that
// ends a run out of memory cleanly, and the handler that ends it cleanly
// when a library gives up. On Windows a console's Ctrl-C comes to a handler
// on a thread of its own instead of a signal.
#include "cli/cli_process.h"

#include <signal.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cstring>
#include <exception>
#include <initializer_list>

#include "engine/process.h"

namespace {

// The SIGINT that asks to stop: it is the handler's only state, which it
// can reach only so.
volatile sig_atomic_t interrupted = 0;

#ifdef _WIN32
// The first Ctrl-C asks to stop; a later one, or Ctrl-Break, goes on to the
// engine's handler (PrepareProcess), which removes the live temporaries,
// and then to the system's, which ends the process.
BOOL WINAPI AskToStop(DWORD event) {
  if (event != CTRL_C_EVENT || interrupted) return FALSE;
  interrupted = 1;
  return TRUE;
}
#else
extern "C" void AskToStop(int sig) {
  if (interrupted) {
    RemoveLiveTemporaries();
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  interrupted = 1;
}
#endif

// Writes `line` whole on standard error, as a signal handler may.
template <size_t N>
void WriteLine(const char (&line)[N]) {
  ssize_t ignored = write(STDERR_FILENO, line, N - 1);
  (void)ignored;
}

// Memory so short that an exception cannot even be made ends the run here,
// as does a std::bad_alloc that nothing caught: its temporaries go, and it
// fails with the message. Nothing here allocates.
[[noreturn]] void OutOfMemory() {
  RemoveLiveTemporaries();
  WriteLine("tarvik-cli: Not enough memory.\n");
  _exit(1);
}

// A library that gives up ends the run here, after its own line that says
// why: GLib aborts when its allocations fail (g_malloc through g_error traps,
// GSlice and its mutexes call abort()), as glibc does on a damaged heap.
// The temporaries go and the run fails like any other. Only what a signal
// handler may call.
extern "C" void LibraryGaveUp(int) {
  RemoveLiveTemporaries();
  WriteLine("tarvik-cli: Stopped by a fatal error in a library.\n");
  _exit(1);
}

}  // namespace

void EndLibraryFailuresCleanly() {
#ifdef _WIN32
  // Windows has no sigaction, and no SIGTRAP: abort() alone, whose handler
  // signal() sets for once.
  signal(SIGABRT, LibraryGaveUp);
#else
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = LibraryGaveUp;
  // Nothing else runs beside it; should it fail itself, the signal kills.
  sigfillset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGABRT, SIGTRAP}) sigaction(sig, &sa, nullptr);
#endif
}

void StopConversionsOnInterrupt() {
#ifdef _WIN32
  // A console that its parent made ignore Ctrl-C never calls the handler.
  SetConsoleCtrlHandler(AskToStop, TRUE);
#else
  struct sigaction old;
  if (sigaction(SIGINT, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
    return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = AskToStop;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a read that waits for a pipe or a terminal returns
  // (EINTR), so that a conversion waiting for its input stops too; writes
  // are made again, and the engine stops at its next block.
  sa.sa_flags = 0;
  sigaction(SIGINT, &sa, nullptr);
#endif
}

bool Interrupted() { return interrupted != 0; }

void PrepareCliProcess() {
  PrepareProcess();
  std::set_terminate(OutOfMemory);
  EndLibraryFailuresCleanly();
}
