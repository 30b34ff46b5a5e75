// Telling a mail message or an mbox from other text by its first bytes: the
// window asks before it decodes one.
#include <string>

#include <gtest/gtest.h>

#include "mail/looks_like_mail.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(LooksLikeMail, HeaderBlocksWithAMessageField) {
  const struct {
    const char* what;
    std::string head;
    bool mail;
  } cases[] = {
      {"an mbox", "From alice@example.org Mon Dec  1 10:00:00 2025\n", true},
      {"a message", "From: alice@example.org\r\nTo: bob\r\n\r\nHi\r\n", true},
      {"fields in any case, after others",
       "Received: from x\n\tby y\nX-Spam: no\nmessage-id: <1@x>\n\nbody\n",
       true},
      {"MIME-Version alone",
       "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n", true},
      {"a header block cut short", "Received: from x\nSubject: hi", true},
      // Tarvik's own files, a saved part, bare Base64: no mail.
      {"a classic encoded file",
       "Content-Type: text/plain; charset=US-ASCII; name=A.TXT\r\n"
       "Content-transfer-encoding: base64\r\n\r\nQUJD\r\n",
       false},
      {"a saved part",
       "Content-Type: image/png\nContent-Transfer-Encoding: base64\n\n"
       "From: not a field of a header\n",
       false},
      {"bare Base64", "QUJDREVG\nR0hJ\n", false},
      {"a letter", "Dear Bob,\nSubject: ours\n", false},
      {"a blank line first", "\nFrom: alice\n", false},
      {"a fold before any field", " Subject: hi\n", false},
      {"a field name with a blank", "Dear Bob: hi\nFrom: x\n", false},
      {"From without its blank", "From:alice\n", true},
      {"Fromage", "Fromage\n", false},
      {"nothing", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.mail, LooksLikeMail(c.head.data(), c.head.size())) << c.what;
}

class FileLooksLikeMailTest : public TempDirTest {};

TEST_F(FileLooksLikeMailTest, OnlyRegularFilesAreRead) {
  FaultyDisk disk;
  WriteFile("letter.eml", "Subject: hi\n\nHello\n");
  EXPECT_TRUE(FileLooksLikeMail(disk, "letter.eml"));
  EXPECT_FALSE(FileLooksLikeMail(disk, "nosuch.eml"));
  EXPECT_FALSE(FileLooksLikeMail(disk, "."));
  // A pipe is never opened: opening it could wait for a writer.
  ASSERT_EQ(0, mkfifo("fifo", 0600));
  EXPECT_FALSE(FileLooksLikeMail(disk, "fifo"));
  EXPECT_EQ(0, disk.open_files());
}

}  // namespace
