// A GMime stream over a File of the engine's Disk, read by offset (ReadAt),
// so that GMime's parser and the part bodies it gives read the mail through
// the Disk like every other read of Tarvik's, faults injected in tests
// included. Substreams (a part's body) share the File.
#ifndef TARVIK_MAIL_FILE_STREAM_H_
#define TARVIK_MAIL_FILE_STREAM_H_

#include <gmime/gmime.h>

#include <memory>

#include "engine/disk.h"

// A new stream reading `file` (of `size` bytes) from offset 0 to its end.
// The stream and its substreams keep `file` alive. A failed read returns
// -1 with errno set, and the stream is not at its end then; errno is also
// kept, for TakeFileStreamError. The caller owns the returned reference.
GMimeStream* NewFileStream(std::shared_ptr<File> file, long long size);

// The errno value of the last read of `stream`, or of any stream sharing its
// file (its substreams, the stream it is one of), that failed since the
// last call; 0 when none failed. REQUIRES: a stream made by NewFileStream,
// or a substream of one.
int TakeFileStreamError(GMimeStream* stream);

#endif  // TARVIK_MAIL_FILE_STREAM_H_
