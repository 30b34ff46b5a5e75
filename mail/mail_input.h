// MailInput: the mail that extract reads, opened through the Disk: a
// regular file as it is (standard input too, when it is one read from its
// start), a pipe or a device copied first into a scratch file (the parser
// reads by offset, which a pipe cannot give). Every read, of the copy too, goes
// through the Disk, and sees the input as it was when opened: its size then,
// and no byte past it.
#ifndef TARVIK_MAIL_MAIL_INPUT_H_
#define TARVIK_MAIL_MAIL_INPUT_H_

#include <functional>
#include <memory>
#include <string>

#include "engine/disk.h"
#include "engine/status.h"

class MailInput {
 public:
  // A copy stops once the file system of temporary files keeps less free
  // than the larger of these (mail/mail_input.cc says why).
  static constexpr long long kMinFreeMargin = 64LL << 20;
  static constexpr int kFreeMarginPercent = 5;
  // The bytes copied between two looks at the free room.
  static constexpr long long kRoomCheckStep = 4LL << 20;

  // Opens `path` ("-": standard input) through `disk`. Standard input that
  // is a regular file at its start is read as that file. A pipe (a FIFO
  // included, whose writer may come later: it is waited for, as a blocking
  // open would) or a device is copied to a scratch file, until its end or
  // until the free room where the copy lies falls below the margin above.
  // Fails when the input cannot be read, a directory included, or the copy
  // stops for room: then failure() is the text to report.
  // While a copy is made, `go_on` (when given) is told how many bytes are
  // copied after a signal interrupted a read that waited; when it answers
  // false the copy stops: Open fails (EINTR) and stopped() is true.
  Status Open(const char* path, Disk& disk,
              const std::function<bool(long long)>& go_on = nullptr);
  // A copy was stopped, as go_on asked.
  bool stopped() const { return stopped_; }

  // The mail, readable by offset (File::ReadAt) up to size(); shared with
  // the streams that read it. A read that meets the end before size()
  // fails with ENODATA: another program cut the input while it was read
  // (then cut() is true). REQUIRES: Open succeeded.
  const std::shared_ptr<File>& file() const { return file_; }
  long long size() const { return size_; }
  // What the input was when opened, and whether it is a regular file (of
  // which no output may take the place).
  const FileInfo& info() const { return info_; }
  bool regular() const { return info_.type == FileInfo::kRegular; }

  // What the input is in a message: "the file", "standard input".
  const char* what() const { return what_; }
  // After a failed Open: "Cannot read the file." (the Status gives the
  // system's reason), or why a copy stopped.
  std::string failure() const;

  // True once a read of file() has met the end of the input before size().
  bool cut() const { return *cut_at_ >= 0; }
  // The report of a cut input: where it ends, of how many bytes.
  // REQUIRES: cut().
  std::string CutReport() const;

 private:
  // Copies all that `from` gives into a scratch file of `disk` (see Open).
  // Returns the file, or nullptr with the reason in `*status`.
  std::unique_ptr<File> Spool(File* from, Disk& disk,
                              const std::function<bool(long long)>& go_on,
                              Status* status);
  // Makes file_ the input `file` as it is now, of size_ bytes.
  void Keep(std::unique_ptr<File> file);

  std::shared_ptr<File> file_;
  long long size_ = 0;
  FileInfo info_;
  const char* what_ = "the file";
  std::string failure_;  // a failure of Tarvik's own, else ""
  bool stopped_ = false;
  // The offset at which a read first found the end early; -1: none. Shared
  // with file_, which sets it.
  std::shared_ptr<long long> cut_at_ = std::make_shared<long long>(-1);
};

#endif  // TARVIK_MAIL_MAIL_INPUT_H_
