// The file name that a part of a hostile or old mail gives: a small mail
// parsed by GMime, its one part named by part_file_name, as the walk does.
#include <gmime/gmime.h>

#include <string>

#include <gtest/gtest.h>

#include "mail/encoded_words.h"
#include "mail/gmime_ptr.h"

namespace {

const char kBad[] = "\xef\xbf\xbd";  // U+FFFD, for bytes that are no UTF-8

// The name part_file_name gives the one part of a mail with `headers`.
std::string NameOf(const std::string& headers) {
  InitGMime();
  const std::string mail = "MIME-Version: 1.0\n" + headers +
                           "\nContent-Transfer-Encoding: base64\n\nQUJD\n";
  GPtr<GMimeStream> stream(
      g_mime_stream_mem_new_with_buffer(mail.data(), mail.size()));
  GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  GPtr<GMimeMessage> message(
      g_mime_parser_construct_message(parser.get(), nullptr));
  GMimeObject* body =
      message ? g_mime_message_get_mime_part(message.get()) : nullptr;
  if (!body || !GMIME_IS_PART(body)) {
    ADD_FAILURE() << "no part in " << headers;
    return "";
  }
  return part_file_name(body);
}

const char kOctets[] = "Content-Type: application/octet-stream\n";

struct Case {
  std::string headers;
  std::string name;
};

void ExpectNames(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; ++i)
    EXPECT_EQ(cases[i].name, NameOf(cases[i].headers)) << cases[i].headers;
}

// Regression: GMime took every backslash in a quoted name for a quoting
// one, so that "C:\Users\x\plan.pdf" became "C:Usersxplan.pdf".
TEST(PartFileName, ABackslashQuotesOnlyAQuoteOrABackslash) {
  const Case cases[] = {
      {"Content-Type: application/pdf; name=\"C:\\Users\\x\\plan.pdf\"",
       "plan.pdf"},
      {std::string(kOctets) + "Content-Disposition: attachment;\n"
                              " filename=\"C:\\Users\\x\\plan.pdf\"",
       "plan.pdf"},
      {std::string(kOctets) +
           "Content-Disposition: attachment; filename=\"\\\\srv\\share\\a b"
           ".doc\"; size=3",
       "a b.doc"},
      // What the classic quoting means stays: \" and \\.
      {std::string(kOctets) + "Content-Disposition: attachment; "
                              "filename=\"C:\\\\Users\\\\x\\\\report.pdf\"",
       "report.pdf"},
      {std::string(kOctets) +
           "Content-Disposition: attachment; filename=\"say \\\"hi\\\".txt\"",
       "say \"hi\".txt"},
      // Encoded words and raw Latin-1 beside the backslash.
      {std::string(kOctets) +
           "Content-Disposition: attachment; "
           "filename=\"D:\\tmp\\=?utf-8?Q?Gr=C3=BC=C3=9Fe?=.txt\"",
       "Gr\xc3\xbc\xc3\x9f"
       "e.txt"},
      {std::string(kOctets) +
           "Content-Disposition: attachment; filename=\"D:\\tmp\\r\xe9sum\xe9"
           ".txt\"",
       "r\xc3\xa9sum\xc3\xa9.txt"},
      // Outside quotes a backslash was always kept.
      {std::string(kOctets) +
           "Content-Disposition: attachment; filename=C:\\Users\\plan.pdf",
       "plan.pdf"},
  };
  ExpectNames(cases, sizeof cases / sizeof cases[0]);
}

// Regression: C1 controls (CSI, U+009B, is an escape on some terminals)
// stayed in names, in RFC 2231, RFC 2047 and raw UTF-8 alike.
TEST(PartFileName, NoC1Controls) {
  const Case cases[] = {
      {std::string(kOctets) +
           "Content-Disposition: attachment; filename*=utf-8''a%C2%9B31mb.txt",
       "a31mb.txt"},
      {std::string(kOctets) + "Content-Disposition: attachment; "
                              "filename=\"=?utf-8?Q?a=C2=9B=C2=85b.txt?=\"",
       "ab.txt"},
      {std::string(kOctets) +
           "Content-Disposition: attachment; filename=\"a\xc2\x9b"
           "b.txt\"",
       "ab.txt"},
  };
  ExpectNames(cases, sizeof cases / sizeof cases[0]);
}

// Regression: a NUL ended the name where it stood, so that
// "evil.exe%00.txt" became "evil.exe"; it is removed like every control.
TEST(PartFileName, ANulIsRemovedNeverAnEnd) {
  const Case cases[] = {
      {std::string(kOctets) +
           "Content-Disposition: attachment; filename*=utf-8''evil.exe%00.txt",
       "evil.exe.txt"},
      {std::string(kOctets) +
           "Content-Disposition: attachment;\n filename*0*=utf-8''evil.exe%00;"
           "\n filename*1=\".txt\"",
       "evil.exe.txt"},
      {std::string(kOctets) + "Content-Disposition: attachment; "
                              "filename*=iso-8859-1'en'%E9vil.exe%00.txt",
       "\xc3\xa9vil.exe.txt"},
      {std::string(kOctets) + "Content-Disposition: attachment; "
                              "filename=\"=?utf-8?Q?evil.exe=00.txt?=\"",
       "evil.exe.txt"},
      {std::string(kOctets) + "Content-Disposition: attachment; "
                              "filename=\"=?utf-8?B?ZXZpbC5leGUALnR4dA==?=\"",
       "evil.exe.txt"},
  };
  ExpectNames(cases, sizeof cases / sizeof cases[0]);
}

// Regression: bytes that are no UTF-8, from RFC 2231 or an unknown charset,
// reached the disk as they were.
TEST(PartFileName, ValidUtf8) {
  const std::string bad = kBad;
  const Case cases[] = {
      {std::string(kOctets) +
           "Content-Disposition: attachment; filename*=utf-8''a%FF%FEb.txt",
       "a" + bad + bad + "b.txt"},
      {std::string(kOctets) + "Content-Disposition: attachment; "
                              "filename*=x-unknown''a%FFb%C3%A9.txt",
       "a" + bad + "b\xc3\xa9.txt"},
      {std::string(kOctets) + "Content-Disposition: attachment; "
                              "filename=\"=?x-unknown?Q?a=FFb=C3=A9.txt?=\"",
       "a" + bad + "b\xc3\xa9.txt"},
      {std::string(kOctets) + "Content-Disposition: attachment; "
                              "filename=\"=?utf-8?Q?a=E6=97.txt?=\"",
       "a" + bad + ".txt"},
      // A charset that is known is converted.
      {std::string(kOctets) +
           "Content-Disposition: attachment; filename*=iso-8859-1''r%E9sum%E9"
           ".pdf",
       "r\xc3\xa9sum\xc3\xa9.pdf"},
      {"Content-Type: text/plain; name=\"=?koi8-r?B?8NLJ18XU?=.txt\"",
       "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.txt"},
  };
  ExpectNames(cases, sizeof cases / sizeof cases[0]);
}

// Regression: a character split across two encoded words became "???";
// the words' bytes are joined before their charset is converted.
TEST(PartFileName, AdjacentWordsOfOneCharsetAreJoined) {
  const std::string nihon = "\xe6\x97\xa5\xe6\x9c\xac.txt";  // 日本.txt
  const Case cases[] = {
      {std::string(kOctets) +
           "Content-Disposition: attachment; "
           "filename=\"=?utf-8?B?5pc=?= =?utf-8?B?peacrC50eHQ=?=\"",
       nihon},
      {std::string(kOctets) +
           "Content-Disposition: attachment;\n"
           " filename=\"=?UTF-8?B?5pc=?=\n =?utf-8?Q?=A5=E6=9C=AC.txt?=\"",
       nihon},
      {std::string(kOctets) +
           "Content-Disposition: attachment; "
           "filename==?utf-8?B?5pc=?= =?utf-8?B?peacrC50eHQ=?=",
       nihon},
      {"Content-Type: text/plain; name=\"=?utf-8?B?5pc=?= "
       "=?utf-8?B?peacrC50eHQ=?=\"",
       nihon},
      // Two Base64 words, the first ending in padding, both kept.
      {std::string(kOctets) +
           "Content-Disposition: attachment; "
           "filename=\"=?utf-8?B?YQ==?= =?utf-8?B?Yi50eHQ=?=\"",
       "ab.txt"},
      // Words of two charsets: each converted from its own, the blank
      // between them dropped.
      {std::string(kOctets) +
           "Content-Disposition: attachment; "
           "filename=\"=?utf-8?Q?a?= =?iso-8859-1?Q?=E9.txt?=\"",
       "a\xc3\xa9.txt"},
      // Blanks that stand between no two words are text.
      {std::string(kOctets) + "Content-Disposition: attachment; "
                              "filename=\"x =?utf-8?Q?a?= y.txt\"",
       "x a y.txt"},
  };
  ExpectNames(cases, sizeof cases / sizeof cases[0]);
}

// Regression: a damaged word was dropped with the "." after it, so that
// "=?utf-8?B?!!!*bad?=.txt" became "_txt"; it stays as it was written.
TEST(PartFileName, ADamagedWordStaysAsWritten) {
  const Case cases[] = {
      {std::string(kOctets) + "Content-Disposition: attachment; "
                              "filename=\"=?utf-8?B?!!!*bad?=.txt\"",
       "=?utf-8?B?!!!*bad?=.txt"},
      {std::string(kOctets) + "Content-Disposition: attachment; "
                              "filename=\"=?utf-8?Q?a=ZZ?= =?utf-8?Q?b?=.txt\"",
       "=?utf-8?Q?a=ZZ?= b.txt"},
      {std::string(kOctets) + "Content-Disposition: attachment; "
                              "filename=\"=?utf-8?B?YWJjZ?=.txt\"",
       "=?utf-8?B?YWJjZ?=.txt"},
  };
  ExpectNames(cases, sizeof cases / sizeof cases[0]);
}

// The names that were right before stay so.
TEST(PartFileName, TheUsualNames) {
  const Case cases[] = {
      {"Content-Type: application/pdf; name=\"old.pdf\"\n"
       "Content-Disposition: attachment; filename=\"new.pdf\"",
       "new.pdf"},
      {"Content-Type: application/pdf; name=\"only-type.pdf\"",
       "only-type.pdf"},
      {"Content-Type: application/pdf; name=\"fallback.pdf\"\n"
       "Content-Disposition: attachment",
       "fallback.pdf"},
      {std::string(kOctets) +
           "Content-Disposition: attachment; filename=plain-token.bin",
       "plain-token.bin"},
      {std::string(kOctets) +
           "Content-Disposition: attachment;\n filename*0*=utf-8''%C3;\n "
           "filename*1*=%9Cbersetzung.odt",
       "\xc3\x9c"
       "bersetzung.odt"},
      {std::string(kOctets) +
           "Content-Disposition: attachment; filename=\"a very long name "
           "that\n wraps.dat\"",
       "a very long name that wraps.dat"},
      {std::string(kOctets) + "Content-Disposition: attachment; "
                              "filename=\"=?utf-8?Q?evil=07=0D=0Aname=2Esh?=\"",
       "evilname.sh"},
      {std::string(kOctets) +
           "Content-Disposition: attachment; filename*=utf-8''..%2F.ssh%2Fkey",
       "key"},
      {kOctets, ""},
  };
  ExpectNames(cases, sizeof cases / sizeof cases[0]);
}

}  // namespace
