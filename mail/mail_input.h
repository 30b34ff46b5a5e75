// MailInput: the mail that extract reads, opened through the Disk: a
// regular file as it is, standard input ("-"), a pipe or a device copied
// first into a scratch file (the parser reads by offset, which a pipe
// cannot give). Every read, of the copy too, goes through the Disk.
#ifndef TARVIK_MAIL_MAIL_INPUT_H_
#define TARVIK_MAIL_MAIL_INPUT_H_

#include <memory>
#include <string>

#include "engine/disk.h"
#include "engine/status.h"

class MailInput {
 public:
  // Opens `path` ("-": standard input) through `disk`. Fails when it cannot
  // be read, a directory included: then what() names what could not be
  // read ("the file", "standard input").
  Status Open(const char* path, Disk& disk);

  // The mail, readable by offset (File::ReadAt); shared with the streams
  // that read it. REQUIRES: Open returned true.
  const std::shared_ptr<File>& file() const { return file_; }
  long long size() const { return size_; }
  // What the input was when opened, and whether it is a regular file (of
  // which no output may take the place).
  const FileInfo& info() const { return info_; }
  bool regular() const { return info_.type == FileInfo::kRegular; }

  const char* what() const { return what_; }

 private:
  // Copies all that `from` gives into a scratch file of `disk`, which
  // becomes file_.
  Status Spool(File* from, Disk& disk);

  std::shared_ptr<File> file_;
  long long size_ = 0;
  FileInfo info_;
  const char* what_ = "the file";
};

#endif  // TARVIK_MAIL_MAIL_INPUT_H_
