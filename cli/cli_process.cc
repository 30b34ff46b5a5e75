// PrepareCliProcess: the engine's PrepareProcess and the terminate handler
// that ends a run out of memory cleanly.
#include "cli/cli_process.h"

#include <unistd.h>

#include <exception>

#include "engine/process.h"

namespace {

// Memory so short that an exception cannot even be made ends the run here,
// as does a std::bad_alloc that nothing caught: its temporaries go, and it
// fails with the message. Nothing here allocates.
[[noreturn]] void OutOfMemory() {
  RemoveLiveTemporaries();
  static const char kLine[] = "tarvik-cli: Not enough memory.\n";
  ssize_t ignored = write(STDERR_FILENO, kLine, sizeof kLine - 1);
  (void)ignored;
  _exit(1);
}

}  // namespace

void PrepareCliProcess() {
  PrepareProcess();
  std::set_terminate(OutOfMemory);
}
