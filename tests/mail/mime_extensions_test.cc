// The extensions that MimeExtensions reads from the shared MIME database:
// the installed one for the types that mail carries, and small databases
// in a temporary directory for its rules.
#include "mail/mime_extensions.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mail/output_names.h"
#include "tests/support/memory_disk.h"
#include "tests/support/temp_dir.h"

namespace {

struct Case {
  const char* type;
  const char* ext;
};

TEST(MimeExtensions, TheInstalledDatabaseGivesTheUsualExtensions) {
  const Case cases[] = {
      {"text/plain", ".txt"},
      {"text/html", ".html"},
      // globs2 lists *.jpeg, *.jpe, *.jpg at one weight; the main one is
      // the first of image/jpeg.xml.
      {"image/jpeg", ".jpg"},
      {"IMAGE/JPEG", ".jpg"},
      {"image/pjpeg", ".jpg"},  // an alias
      {"image/png", ".png"},
      {"application/pdf", ".pdf"},
      {"application/x-pdf", ".pdf"},  // an alias
      {"text/csv", ".csv"},
      {"application/vnd.openxmlformats-officedocument.wordprocessingml"
       ".document",
       ".docx"},
      // The database's main extension of text/calendar is *.vcs, listed
      // before *.ics in its definition.
      {"text/calendar", ".vcs"},
      {"message/rfc822", ".eml"},
      {"application/zip", ".zip"},
      {"application/octet-stream", ".bin"},  // no glob of its own
      {"application/x-tarvik-unknown", ".bin"},
      {"", ".bin"},
  };
  MimeExtensions extensions;
  for (const Case& c : cases)
    EXPECT_EQ(c.ext, extensions.For(c.type)) << c.type;
}

// Before, a hand table of 8 types gave .bin to the rest.
TEST(MimeExtensions, OutputNamesNameANamelessPartByTheDatabase) {
  MemoryDisk disk;
  OutputNames names(".", false, disk);
  EXPECT_EQ("part-1.csv", names.Next("", "text/csv"));
  EXPECT_EQ("own.txt", names.Next("own.txt", "text/csv"));
  EXPECT_EQ("part-3.bin", names.Next("", "application/octet-stream"));
}

// Small databases: DIR/mime/globs2, aliases and TYPE.xml files under the
// temporary directory, one DIR per name given.
class FakeDatabase : public TempDirTest {
 protected:
  // Writes `bytes` to `dir`/mime/`file`, making the directories.
  void Put(const std::string& dir, const std::string& file,
           const std::string& bytes) {
    std::string path = dir_ + "/" + dir;
    mkdir(path.c_str(), 0700);
    path += "/mime";
    mkdir(path.c_str(), 0700);
    size_t slash = file.rfind('/');
    if (slash != std::string::npos)
      mkdir((path + "/" + file.substr(0, slash)).c_str(), 0700);
    WriteFile(path + "/" + file, bytes);
  }
  // The extension of `type` in the database of `dirs`, most important
  // first.
  std::string For(const std::string& type,
                  const std::vector<std::string>& dirs = {"system"}) {
    std::vector<std::string> paths;
    for (const std::string& d : dirs) paths.push_back(dir_ + "/" + d);
    MimeExtensions extensions(paths);
    return extensions.For(type);
  }
};

TEST_F(FakeDatabase, TheHighestWeightWinsThenTheFirstListed) {
  Put("system", "globs2",
      "# comment\n"
      "80:a/heavy:*.high\n"
      "60:a/heavy:*.mid\n"
      "50:a/equal:*.one\n"
      "50:a/heavy:*.low\n"
      "50:a/equal:*.two\n");
  EXPECT_EQ(".high", For("a/heavy"));
  EXPECT_EQ(".one", For("a/equal"));
}

// Before, the first of globs2 won a tie: image/jpeg came out as .jpeg.
TEST_F(FakeDatabase, ATieGoesToTheFirstGlobOfTheTypesOwnFile) {
  Put("system", "globs2",
      "50:image/jpeg:*.jpeg\n50:image/jpeg:*.jpg\n40:image/jpeg:*.jfif\n"
      "50:a/Mixed.Case:*.one\n50:a/Mixed.Case:*.two\n");
  Put("system", "image/jpeg.xml",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<mime-type xmlns=\"http://www.freedesktop.org/standards/"
      "shared-mime-info\" type=\"image/jpeg\">\n"
      "  <comment xml:lang=\"de\">JPEG-Bild</comment>\n"
      "  <glob pattern=\"*.jfif\" weight=\"40\"/>\n"
      "  <glob pattern=\"*.jpg\"/>\n"
      "  <glob pattern=\"*.jpeg\"/>\n"
      "</mime-type>\n");
  // update-mime-database names the file in small letters, and writes a glob
  // that is not case-sensitive in small letters to globs2, which stays the
  // answer.
  Put("system", "a/mixed.case.xml",
      "<mime-type type=\"a/Mixed.Case\"><glob pattern=\"*.TWO\"/>"
      "<glob pattern=\"*.one\"/></mime-type>");
  EXPECT_EQ(".jpg", For("image/jpeg"));
  EXPECT_EQ(".two", For("a/mixed.case"));
}

TEST_F(FakeDatabase, ADamagedTypeFileLeavesTheOrderOfGlobs2) {
  Put("system", "globs2", "50:a/b:*.first\n50:a/b:*.second\n");
  Put("system", "a/b.xml", "<mime-type><glob pattern=\"*.second\"/><glob");
  EXPECT_EQ(".first", For("a/b"));
}

TEST_F(FakeDatabase, OnlyAPlainExtensionIsTaken) {
  Put("system", "globs2",
      "90:a/b:*.[ch]\n"
      "90:a/b:*.x?\n"
      "90:a/b:*.a*b\n"
      "90:a/b:*.a/b\n"
      "90:a/b:*.\n"
      "90:a/b:README\n"
      "90:a/b:*.tab\there\n"
      "90:a/b:*." +
          std::string(40, 'l') +
          "\n"
          "50:a/b:*.C:cs\n");
  // The case of the glob stays, whatever the case of the type.
  EXPECT_EQ(".C", For("A/B"));
}

TEST_F(FakeDatabase, AnAliasIsTheTypeItNames) {
  Put("system", "globs2", "50:application/pdf:*.pdf\n");
  Put("system", "aliases", "application/x-pdf application/pdf\n");
  EXPECT_EQ(".pdf", For("Application/X-PDF"));
}

TEST_F(FakeDatabase, TheUserDirectoryDefinesATypeFirst) {
  Put("user", "globs2",
      "50:a/b:*.user\n"
      "0:c/d:__NOGLOBS__\n");
  Put("user", "aliases", "x/old a/b\n");
  Put("system", "globs2",
      "90:a/b:*.system\n"
      "50:c/d:*.cd\n"
      "50:e/f:*.ef\n");
  Put("system", "aliases", "x/old e/f\n");
  const std::vector<std::string> dirs = {"user", "missing", "system"};
  EXPECT_EQ(".user", For("a/b", dirs));
  EXPECT_EQ(".bin", For("c/d", dirs));  // its globs deleted for the user
  EXPECT_EQ(".ef", For("e/f", dirs));
  EXPECT_EQ(".user", For("x/old", dirs));
}

TEST_F(FakeDatabase, DamagedLinesAreSkipped) {
  // A huge line is dropped whole, however good its start.
  std::string huge = "50:h/h:*.h:" + std::string(1 << 20, 'h') + "\n";
  Put("system", "globs2",
      "garbage\n"
      "50\n"
      "50:a/b\n"
      ":a/b:*.x\n"
      "5x:a/b:*.x\n"
      "99999999999:a/b:*.x\n"
      "50:ab:*.x\n"
      "50:../..:*.x\n"
      "50:a/b:\n" +
          std::string("50:a/\0b:*.x\n", 12) + huge +
          "\n\n"
          "50:ok/ok:*.ok");  // no newline at the end
  Put("system", "aliases", "lonely\n x/y a/b\nx/z\n" + huge);
  EXPECT_EQ(".ok", For("ok/ok"));
  EXPECT_EQ(".bin", For("a/b"));
  EXPECT_EQ(".bin", For(std::string("a/\0b", 4)));
  EXPECT_EQ(".bin", For("h/h"));
  EXPECT_EQ(".bin", For("x/y"));
}

TEST_F(FakeDatabase, NoDatabaseGivesBin) {
  EXPECT_EQ(".bin", For("text/plain", {"missing"}));
  EXPECT_EQ(".bin", For("text/plain", {}));
  // A directory and a FIFO where globs2 belongs: neither read nor waited for.
  Put("dir", "globs2/x", "");
  EXPECT_EQ(".bin", For("text/plain", {"dir"}));
  Put("fifo", "aliases", "");
  ASSERT_EQ(0, mkfifo((dir_ + "/fifo/mime/globs2").c_str(), 0600));
  EXPECT_EQ(".bin", For("text/plain", {"fifo"}));
}

}  // namespace
