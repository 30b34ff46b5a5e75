// The header of the MIME message that `tarvik-cli encode --mail` writes:
// one part, the file as an attachment under its whole name, its content
// type guessed from the shared MIME database, its body Base64 in lines of
// 76 symbols with CR LF line ends (engine/convert.h does the body).
#ifndef TARVIK_MAIL_MAIL_HEADER_H_
#define TARVIK_MAIL_MAIL_HEADER_H_

#include <string>

#include "engine/convert.h"

// Line width and line ends of a mail's Base64 body (RFC 2045).
const int kMailLineSymbols = 76;

class MailHeader : public EncodingHeader {
 public:
  MailHeader();

  const char* Extension() const override { return ".eml"; }

  // "MIME-Version: 1.0", then Content-Type with the type guessed from `name`
  // and `head` (application/octet-stream when nothing is known) and its
  // name= parameter, Content-Disposition: attachment with filename=, and
  // Content-Transfer-Encoding: base64, each line ended by CR LF, then the
  // blank line. Both parameters hold `name` whole, RFC 2231 encoded when it
  // is not ASCII or too long for one line; a name that is not UTF-8 has its
  // stray bytes replaced by U+FFFD, and control characters become "_" so
  // that a name cannot break a header line. Throws std::bad_alloc when
  // memory runs short (guess_mime_type), which convert reports as
  // "Not enough memory.".
  std::string Text(const std::string& name, const unsigned char* head,
                   size_t n) const override;
};

// The MIME type that the shared MIME database gives a file of the name
// `name` whose first `n` bytes are `head`: "image/png", "text/plain", ...;
// "application/octet-stream" when it knows nothing better, for a message or
// a multipart (which cannot be Base64 encoded), and for a text whose first
// bytes hold a CR (whose line ends a reader could change). Throws
// std::bad_alloc, as its allocations may, when memory is too short for the
// database to be read safely.
std::string guess_mime_type(const std::string& name, const unsigned char* head,
                            size_t n);

#endif  // TARVIK_MAIL_MAIL_HEADER_H_
