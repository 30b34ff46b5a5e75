// The process of each program of tarvik-cli, set up before anything else:
// the engine's surroundings (engine/process.h), and the last resort when
// memory runs so short that an exception escapes main.
#ifndef TARVIK_CLI_CLI_PROCESS_H_
#define TARVIK_CLI_CLI_PROCESS_H_

// PrepareProcess (engine/process.h); then an exception that escapes main,
// or one that could not even be made, ends the run: the live temporaries
// are removed, "tarvik-cli: Not enough memory." goes to standard error, and
// the exit status is 1. Nothing but an allocation throws in tarvik-cli, so
// that is what ran out. Call once, first in main.
void PrepareCliProcess();

#endif  // TARVIK_CLI_CLI_PROCESS_H_
