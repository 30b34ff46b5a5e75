// The process of each program of tarvik-cli, set up before anything else:
// the engine's surroundings (engine/process.h), and the last resorts when
// memory runs so short that an exception escapes main or a library gives up.
#ifndef TARVIK_CLI_CLI_PROCESS_H_
#define TARVIK_CLI_CLI_PROCESS_H_

// PrepareProcess (engine/process.h); then an exception that escapes main,
// or one that could not even be made, ends the run: the live temporaries
// are removed, "tarvik-cli: Not enough memory." goes to standard error, and
// the exit status is 1. Nothing but an allocation throws in tarvik-cli, so
// that is what ran out. And EndLibraryFailuresCleanly. Call once, first in
// main.
void PrepareCliProcess();

// From now on the first SIGINT (Ctrl-C) asks the conversion under way to
// stop: Interrupted() turns true, and the conversions' reporter (Lines)
// answers its next Progress with false, so that the engine removes what it
// was writing and returns kConversionStopped. A second SIGINT ends the run
// at once as PrepareProcess has it: the live temporaries removed, killed by
// the signal. A SIGINT that the parent had ignored stays ignored. Only for
// runs whose every conversion listens to Progress (encode, decode).
void StopConversionsOnInterrupt();

// A SIGINT came since StopConversionsOnInterrupt; false without it.
bool Interrupted();

// A library that gives up by abort() or a trap (SIGABRT, SIGTRAP: GLib's
// when its own allocations fail) ends the run as memory that runs out
// does, after the library's own line: the live temporaries are removed,
// "tarvik-cli: Stopped by a fatal error in a library." goes to standard
// error, and the exit status is 1, never the signal. Safe before main,
// before any library's constructor has run (which GLib's can abort).
void EndLibraryFailuresCleanly();

#endif  // TARVIK_CLI_CLI_PROCESS_H_
