// RunFiles: the FILEs of a run converted one at a time, or N at a time in
// threads (-j N), with the same files and the same lines either way: each
// FILE's lines printed together, in the order of the FILEs, and each name
// taken in that order (cli/landing_order.h).
#ifndef TARVIK_CLI_PARALLEL_FILES_H_
#define TARVIK_CLI_PARALLEL_FILES_H_

#include <functional>
#include <string>
#include <vector>

#include "cli/landing_order.h"
#include "cli/lines.h"
#include "engine/disk.h"

// What one FILE's conversion is given: its number (from 0), the Lines to
// report to, the Disk to work on, and with many at a time the order in
// which to announce the names it may take (nullptr: one at a time, nothing
// to announce). Returns false to end the run after this FILE (standard
// output taken no more, a SIGINT): the FILEs after it are not converted.
using ConvertOne =
    std::function<bool(int k, Lines& lines, Disk& disk, LandingOrder* order)>;

// The most FILEs converted at a time, whatever -j asks.
const long kMaxJobs = 64;

// The number of threads for `jobs` as -j gives it: 0 for each processor;
// at most kMaxJobs.
int JobsFor(int jobs);

// Converts the FILEs `files` (0 to size - 1) with `convert`: in turn on `lines`
// and `disk` when `jobs` is 1 (or there is one FILE), else in `jobs`
// threads, each FILE on Lines of its own whose lines `lines` replays in
// order (no progress line), and on an OrderedDisk over `disk`, which must
// be safe for threads (SystemDisk, its umask read already). FILEs start in
// their order.
void RunFiles(const std::vector<std::string>& files, int jobs, Lines& lines,
              Disk& disk, const ConvertOne& convert, bool quiet);

#endif  // TARVIK_CLI_PARALLEL_FILES_H_
