// The parts that GMime's parser finds in a mail and where their bodies lie,
// read from the mail itself or through its Skeleton (mail/skeleton.h), so
// that a test can check that both give the same.
#ifndef TARVIK_TESTS_SUPPORT_MIME_PARTS_H_
#define TARVIK_TESTS_SUPPORT_MIME_PARTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "mail/skeleton.h"

struct ParsedPart {
  int message;          // from 1, in an mbox
  std::string path;     // "1", "2.1", ...
  std::string headers;  // the part's header lines as GMime gives them
  int64_t start, end;   // its body's bounds in the mail; end -1: to the end

  bool operator==(const ParsedPart& o) const {
    return message == o.message && path == o.path && headers == o.headers &&
           start == o.start && end == o.end;
  }
};

// A part as one line, for a failure's message.
std::string describe(const ParsedPart& part);

// Parses `mail` (an mbox when `mbox`) with a persistent stream, as extract
// does, but from GMime's own memory stream: the mail itself when `skeleton`
// is nullptr, else the skeleton's text, whose bounds are taken back to the
// mail.
std::vector<ParsedPart> parse_parts(const std::string& mail, bool mbox,
                                    const Skeleton* skeleton);

#endif  // TARVIK_TESTS_SUPPORT_MIME_PARTS_H_
