// PrepareCliProcess: the engine's PrepareProcess, the terminate handler that
// ends a run out of memory cleanly, and the handler that ends it cleanly
// when a library gives up.
#include "cli/cli_process.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <initializer_list>

#include "engine/process.h"

namespace {

// The SIGINT that asks to stop: it is the handler's only state, which it
// can reach only so.
volatile sig_atomic_t interrupted = 0;

extern "C" void AskToStop(int sig) {
  if (interrupted) {
    RemoveLiveTemporaries();
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  interrupted = 1;
}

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
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = LibraryGaveUp;
  // Nothing else runs beside it; should it fail itself, the signal kills.
  sigfillset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGABRT, SIGTRAP}) sigaction(sig, &sa, nullptr);
}

void StopConversionsOnInterrupt() {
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
}

bool Interrupted() { return interrupted != 0; }

void PrepareCliProcess() {
  PrepareProcess();
  std::set_terminate(OutOfMemory);
  EndLibraryFailuresCleanly();
}
