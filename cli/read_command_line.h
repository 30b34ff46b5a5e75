// What both programs of tarvik-cli do with their command line before a verb
// runs: read it, answering --help, --version and a usage error themselves,
// and check the directory that -C names.
#ifndef TARVIK_CLI_READ_COMMAND_LINE_H_
#define TARVIK_CLI_READ_COMMAND_LINE_H_

#include <string>

#include "engine/disk.h"

#include "cli/command_line.h"

// Prints "tarvik-cli: ERROR" and the hint to --help on standard error.
// Returns 2, the exit status of a usage error.
int UsageError(const std::string& error);

// True when `dir` ("" : the current directory) is a directory on `disk`;
// otherwise prints "tarvik-cli: DIR: Cannot write into this directory.
// (REASON)".
bool OutputDirectoryOk(Disk& disk, const std::string& dir);

// Parses the program's arguments into `*line`. Returns -1 when its verb is
// to run; otherwise the exit status, after printing the usage error, or the
// help or the version that was asked for (0, or 1 when standard output
// could not be written).
int ReadCommandLine(int argc, char** argv, CommandLine* line);

#endif  // TARVIK_CLI_READ_COMMAND_LINE_H_
