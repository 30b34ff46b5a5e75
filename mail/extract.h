// extract: every attachment of today's mail written as a file of its own,
// named as the mail names it, the mail itself never changed. The input is
// a message (CR LF or LF line ends), an mbox file of many, a MIME entity
// without message headers, a file in Tarvik's own encoded format, or a bare
// Base64 text. GMime parses the structure and decodes the names (RFC 2047,
// RFC 2231, folded headers); the engine decodes Base64 and writes every
// file whole (engine/output.h). The options choose the parts (--part,
// --type, --name), list them instead, write forwarded messages and the text
// too, or give the bytes to a sink instead of files.
#ifndef TARVIK_MAIL_EXTRACT_H_
#define TARVIK_MAIL_EXTRACT_H_

#include <string>

#include "engine/convert.h"
#include "engine/disk.h"
#include "engine/reporter.h"
#include "mail/mime_extensions.h"
#include "mail/part_selection.h"

// extract's results besides 0 and 1 (a failure).
const int kExtractStopped = kConversionStopped;
const int kExtractNotOneFile = 4;

// Where the bytes of the chosen parts go instead of files (--stdout).
class PartSink {
 public:
  virtual ~PartSink() {}
  // Takes the next `n` bytes of the current part. Returns false when they
  // could not be taken: the sink has told why, and the extraction ends at
  // once, with nothing more reported.
  virtual bool Take(const void* p, size_t n) = 0;
};

struct ExtractOptions {
  std::string dir = ".";    // where the files go
  bool list = false;        // list the parts, write nothing
  bool names_only = false;  // with list: nothing decoded, every size 0
  bool overwrite = false;   // replace a file of the same name (else: a free
                            // name "name (1).ext", "name (2).ext", ...)
  bool messages = false;    // also write each attached or forwarded message
                            // whole, as NAME.eml
  bool text = false;        // also write the message's own text bodies
  PartSelection choose;     // the parts extracted or listed
  // Not owned. When set, the chosen parts' bytes go to it, one part after
  // the other, and no file is written; with nothing chosen the mail must
  // hold exactly one file to write (extract returns 2 otherwise).
  PartSink* sink = nullptr;
  // Not owned. The shared MIME database for the names of parts without
  // one, read once for all the extractions of a process; when null, an
  // extraction reads it for itself (about half a millisecond).
  MimeExtensions* extensions = nullptr;
};

// What --list shows of one file of a part, and what is told of each file
// written.
struct PartListing {
  int message = 1;          // the message in the input, from 1
  std::string path;         // the part's place in its message: "1", "2.1"
  std::string type;         // its content type, "image/png"
  std::string encoding;     // its transfer encoding, "base64"
  long long size = 0;       // of the file: the bytes its body decodes to
  std::string disposition;  // "attachment", "inline", ...; "" for none
  std::string content_id;   // without its angle brackets; "" for none
  std::string name;         // the file it gives; "" for a text body that
                            // is not written
  std::string file;         // the path written; "" when only listed
};

// What an extraction tells besides its reports.
class ExtractListener {
 public:
  virtual ~ExtractListener() {}
  // A file has been written, under `part.file` (in the output directory);
  // or, with ExtractOptions::sink, its bytes went there (`part.file` "").
  virtual void Wrote(const PartListing& part) = 0;
  // With ExtractOptions::list: one file of a part, or a text body.
  virtual void Listed(const PartListing& part) = 0;
};

// Extracts the attachments of `input` (a path, or "-": standard input)
// into options.dir. Reports name the input in their caption: a failure
// when the input cannot be read or a file cannot be written (the other
// parts are still written), a warning when a part's data are damaged or
// end early (the file holds what could be decoded). Returns 0, 1 after a
// failure, kExtractNotOneFile when options.sink is set, nothing is chosen
// and the mail holds no file or more than one (reported as a failure;
// nothing written), or kExtractStopped when the reporter's Progress asked
// to stop: the file being written is removed, the files written before it
// stay, and nothing more is reported.
int extract(const char* input, const ExtractOptions& options,
            Reporter& reporter, ExtractListener& listener, Disk& disk);

#endif  // TARVIK_MAIL_EXTRACT_H_
