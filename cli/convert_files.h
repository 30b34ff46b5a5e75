// The encode and decode verbs of tarvik-cli: each FILE of the command line
// converted in turn, as the window's button would convert it, with the
// command line's options.
#ifndef TARVIK_CLI_CONVERT_FILES_H_
#define TARVIK_CLI_CONVERT_FILES_H_

#include "cli/command_line.h"
#include "engine/convert.h"

// Converts line.files in order (REQUIRES: line.verb is kEncode or
// kDecode): each report a line on standard error naming its FILE, each
// completion a line on standard output. `format` gives the encoding's
// format (its layout, width, crlf and header); the rest of the options come
// from `line`. Returns the exit status: kInterrupted when a SIGINT stopped
// the run (StopConversionsOnInterrupt: the FILE being converted has no
// output, the progress line is erased, the FILEs after it are not
// converted), else 1 after a failure (or when, without --force, two FILEs
// would give one encoded name: then nothing is written), else 3 after a
// warning, else 0.
int ConvertFiles(const CommandLine& line, const ConvertOptions& format);

// The exit status of a run that SIGINT stopped, as a shell gives one that
// the signal killed.
const int kInterrupted = 130;

// The encoding's format that `line` asks for: the classic one, or --raw
// with its width and line ends.
ConvertOptions FormatOf(const CommandLine& line);

#endif  // TARVIK_CLI_CONVERT_FILES_H_
