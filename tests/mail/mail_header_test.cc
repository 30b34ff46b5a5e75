// The header of encode --mail, line for line, for the names that need care.
#include <string>

#include <gtest/gtest.h>

#include "mail/mail_header.h"

namespace {

const unsigned char kPdf[] = "%PDF-1.4\n";

TEST(MailHeader, NamesWholeQuotedOrEncoded) {
  const struct {
    std::string name;
    std::string parameters;  // of Content-Type, then of Content-Disposition
  } cases[] = {
      {"report 2023.pdf",
       "; name=\"report 2023.pdf\"\r\n|; filename=\"report 2023.pdf\"\r\n"},
      {"a\"b\\c.pdf", "; name=\"a\\\"b\\\\c.pdf\"\r\n|; filename=\"a\\\"b\\\\c.pdf\"\r\n"},
      // Before, a line break in the name went into the header as it was.
      {"two\nlines\r.pdf",
       "; name=two_lines_.pdf\r\n|; filename=two_lines_.pdf\r\n"},
      {"caf\xc3\xa9.pdf",
       "; name*=UTF-8''caf%C3%A9.pdf\r\n|"
       "; filename*=UTF-8''caf%C3%A9.pdf\r\n"},
      // Too long for one line: RFC 2231 continuations.
      {std::string(70, 'y') + " \xc3\xbc.pdf",
       ";\r\n\tname*0*=UTF-8''" + std::string(61, 'y') +
           ";\r\n\tname*1*=yyyyyyyyy%20%C3%BC.pdf\r\n|;\r\n"
           "\tfilename*0*=UTF-8''" +
           std::string(57, 'y') +
           ";\r\n\tfilename*1*=yyyyyyyyyyyyy%20%C3%BC.pdf\r\n"},
      // Not UTF-8: the stray byte becomes U+FFFD.
      {"caf\xe9.pdf",
       "; name*=UTF-8''caf%EF%BF%BD.pdf\r\n|"
       "; filename*=UTF-8''caf%EF%BF%BD.pdf\r\n"},
  };
  MailHeader header;
  for (const auto& c : cases) {
    size_t bar = c.parameters.find('|');
    std::string want = "MIME-Version: 1.0\r\nContent-Type: application/pdf" +
                       c.parameters.substr(0, bar) +
                       "Content-Disposition: attachment" +
                       c.parameters.substr(bar + 1) +
                       "Content-Transfer-Encoding: base64\r\n\r\n";
    EXPECT_EQ(want, header.Text(c.name, kPdf, sizeof kPdf - 1)) << c.name;
  }
}

TEST(MailHeader, TypeFromTheNameOrTheBytes) {
  const unsigned char png[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
  const unsigned char zeros[16] = {};
  EXPECT_EQ("image/png", guess_mime_type("picture", png, sizeof png - 1));
  EXPECT_EQ("image/jpeg", guess_mime_type("photo.jpg", nullptr, 0));
  EXPECT_EQ("text/plain", guess_mime_type("stdin", kPdf + 1, 3));
  EXPECT_EQ("application/octet-stream",
            guess_mime_type("data", zeros, sizeof zeros));
  // The database's type of an empty file means nothing to a mail program.
  EXPECT_EQ("application/octet-stream",
            guess_mime_type("empty.bin", nullptr, 0));
  // Before, a mail encoded as message/rfc822 in Base64, which readers took
  // for a message and gave no file back from.
  const unsigned char mail[] = "From: a\nTo: b\nSubject: c\n\nbody\n";
  EXPECT_EQ("application/octet-stream",
            guess_mime_type("saved.eml", mail, sizeof mail - 1));
  EXPECT_EQ("application/octet-stream",
            guess_mime_type("noext", mail, sizeof mail - 1));
  // Before, munpack gave a text with CR LF line ends back with LF.
  const unsigned char crlf[] = "one\r\ntwo\r\n";
  EXPECT_EQ("application/octet-stream",
            guess_mime_type("notes.txt", crlf, sizeof crlf - 1));
  EXPECT_EQ("text/plain", guess_mime_type("notes.txt", crlf + 5, 3));
}

}  // namespace
