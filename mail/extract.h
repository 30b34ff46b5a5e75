// extract: every attachment of today's mail written as a file of its own,
// named as the mail names it, the mail itself never changed. The input is
// a message (CR LF or LF line ends), an mbox file of many, a MIME entity
// without message headers, a file in Tarvik's own encoded format, or a bare
// Base64 text. GMime parses the structure and decodes the names (RFC 2047,
// RFC 2231, folded headers); the engine decodes Base64 and writes every
// file whole (engine/output.h).
#ifndef TARVIK_MAIL_EXTRACT_H_
#define TARVIK_MAIL_EXTRACT_H_

#include <string>

#include "engine/disk.h"
#include "engine/reporter.h"

struct ExtractOptions {
  std::string dir = ".";   // where the files go
  bool list = false;       // list the parts, write nothing
  bool overwrite = false;  // replace a file of the same name (else: a free
                           // name "name (1).ext", "name (2).ext", ...)
};

// What --list shows of one part.
struct PartListing {
  int message = 1;       // the message in the input, from 1
  std::string path;      // the part's place in its message: "1", "2.1", ...
  std::string type;      // its content type, "image/png"
  std::string encoding;  // its transfer encoding, "base64"
  std::string name;      // the file it gives; "" for a text body, which
                         // is not written
  long long size = 0;    // of its body as it stands in the mail, in bytes
};

// What an extraction tells besides its reports.
class ExtractListener {
 public:
  virtual ~ExtractListener() {}
  // A file has been written, under `path` (in the output directory).
  virtual void Wrote(const std::string& path) = 0;
  // With ExtractOptions::list: one part.
  virtual void Listed(const PartListing& part) = 0;
};

// Extracts the attachments of `input` (a path, or "-": standard input)
// into options.dir. Reports name the input in their caption: a failure
// when the input cannot be read or a file cannot be written (the other
// parts are still written), a warning when a part's data are damaged or
// end early (the file holds what could be decoded). Returns 0, or 1 after
// a failure.
int extract(const char* input, const ExtractOptions& options,
            Reporter& reporter, ExtractListener& listener, Disk& disk);

#endif  // TARVIK_MAIL_EXTRACT_H_
