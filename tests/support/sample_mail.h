// A small mail of today for the window's tests: From, To, Subject, a text
// body, then attachments in Base64, in a multipart/mixed of boundary "b1".
#ifndef TARVIK_TESTS_SUPPORT_SAMPLE_MAIL_H_
#define TARVIK_TESTS_SUPPORT_SAMPLE_MAIL_H_

#include <string>
#include <vector>

// The mail whose parts after its text body are `parts` (from Attachment).
inline std::string MailOf(const std::vector<std::string>& parts) {
  std::string mail =
      "From: Alice <alice@example.org>\r\nTo: bob@example.org\r\n"
      "Subject: the report\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
      "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
      "Hello Bob, here they are.\r\n\r\n";
  for (const std::string& p : parts) mail += "--b1\r\n" + p;
  return mail + "--b1--\r\n";
}

// A part of type `type` and file name `name` whose data are `base64`.
inline std::string Attachment(const std::string& type, const std::string& name,
                              const std::string& base64) {
  return "Content-Type: " + type + "; name=\"" + name +
         "\"\r\nContent-Disposition: attachment; filename=\"" + name +
         "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64 + "\r\n";
}

// The header of a message whose body is a multipart/mixed of boundary "b".
inline const std::string kMixedHead =
    "From: a@example.org\nMIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=b\n\n";

// The mail with report.pdf (kSamplePdf) and photo.jpg (kSampleJpeg).
inline const std::string kSamplePdf = "%PDF-1.4 tiny";
inline const std::string kSampleJpeg("\xff\xd8\xff\xe0\x00\x10JF", 8);
inline const std::string kSampleMail =
    MailOf({Attachment("application/pdf", "report.pdf", "JVBERi0xLjQgdGlueQ=="),
            Attachment("image/jpeg", "photo.jpg", "/9j/4AAQSkY=")});

#endif  // TARVIK_TESTS_SUPPORT_SAMPLE_MAIL_H_
