// The process around the engine: what a program that runs conversions sets
// up first, so that its surroundings cannot corrupt or kill a conversion.
#ifndef TARVIK_ENGINE_PROCESS_H_
#define TARVIK_ENGINE_PROCESS_H_

// Opens /dev/null on any of the descriptors 0 to 2 that is closed, so that
// no output file takes one of them; ignores SIGPIPE and SIGXFSZ, so that a
// closed pipe and the file size limit are write errors with their message;
// and makes SIGINT, SIGTERM and SIGHUP remove the temporaries that
// PosixDisk::CreateTemp made and that are still live before the process
// ends by the signal. On Windows (engine/win32_process.cc): a console's
// Ctrl-C, Ctrl-Break or close removes them before the process ends, and no
// dialog of the system stops a run. Call it once, first in main.
void PrepareProcess();

// Removes the temporaries that PosixDisk::CreateTemp (Win32Disk's) made and
// that are still live. Safe in a signal handler, and where nothing else may be
// allocated (a terminate handler: memory so short that not even an exception
// could be made).
void RemoveLiveTemporaries();

#endif  // TARVIK_ENGINE_PROCESS_H_
