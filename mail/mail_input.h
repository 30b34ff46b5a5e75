// MailInput: the mail that extract reads, opened through the Disk: a
// regular file as it is (standard input too, when it is one read from its
// start); a pipe or a device copied into a scratch file as it arrives, by a
// thread of its own, while the mail is read by offset from the copy (the
// parser reads by offset, which a pipe cannot give): a read of bytes that
// have not arrived yet waits for them. Every read, of the copy too, goes
// through the Disk, and sees the input as it was when opened: its size then,
// and no byte past it.
#ifndef TARVIK_MAIL_MAIL_INPUT_H_
#define TARVIK_MAIL_MAIL_INPUT_H_

#include <functional>
#include <memory>
#include <string>
#include <thread>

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
  // open would) or a device is copied to a scratch file as it arrives,
  // until its end or until the free room where the copy lies falls below
  // the margin above (read beside its writing, as Disk::CreateScratch
  // allows PosixDisk's); Open returns once the copy has begun. Fails when the
  // input cannot be opened (a directory named), or no scratch file can be
  // made: then failure() is the text to report. Standard input that cannot
  // be read (a directory) fails the copy instead (arrival()).
  // Reads of the copy tell `go_on` (when given), every 50 ms while they go
  // on, the offset they read or wait for; when it answers false the read
  // fails with EINTR, every later read too, and stopped() is true.
  Status Open(const char* path, Disk& disk,
              const std::function<bool(long long)>& go_on = nullptr);
  // Ends the copy, if one is still being made, and waits for its thread.
  ~MailInput();
  // A copy was stopped, as go_on asked.
  bool stopped() const;

  // The mail, readable by offset (File::ReadAt) up to size(); shared with
  // the streams that read it. A read that meets the end before size()
  // fails with ENODATA: another program cut the input while it was read
  // (then cut() is true). A read of a copy past what has arrived waits; past
  // where the copy failed it fails with ENODATA too (see arrival()), and
  // with EINTR once stopped. REQUIRES: Open succeeded.
  const std::shared_ptr<File>& file() const { return file_; }
  // The input's size: a copy's once all of it has arrived, -1 before.
  long long size() const;
  // Waits until all of a copy has arrived (at once for a file). Returns
  // arrival() then, or EINTR when go_on stopped the wait.
  Status AwaitArrival();
  // True once all of a copy has arrived, or its copy ended for a failure
  // (true for a file).
  bool arrived() const;
  // Why a copy ended before the input's end: the system's reason (EINTR
  // when stopped), or an error without one when it stopped for room; ok
  // while it goes on, and once it has all arrived. failure() is then the
  // text to report.
  Status arrival() const;
  // What the input was when opened, and whether it is a regular file (of
  // which no output may take the place).
  const FileInfo& info() const { return info_; }
  bool regular() const { return info_.type == FileInfo::kRegular; }

  // What the input is in a message: "the file", "standard input".
  const char* what() const { return what_; }
  // After a failed Open, or a copy that failed (arrival()): "Cannot read
  // the file." (the Status gives the system's reason), or why a copy
  // stopped.
  std::string failure() const;

  // True once a read of file() has met the end of the input before size().
  bool cut() const { return *cut_at_ >= 0; }
  // The report of a cut input: where it ends, of how many bytes.
  // REQUIRES: cut().
  std::string CutReport() const;

  // The copy of an input that can be read only once (mail/mail_input.cc).
  class Arrival;

 private:
  // Makes file_ the input `file` as it is now, of size_ bytes.
  void Keep(std::unique_ptr<File> file);

  std::shared_ptr<File> file_;
  long long size_ = 0;  // of a file
  FileInfo info_;
  const char* what_ = "the file";
  // The copy of a pipe or a device, and the thread that makes it; null
  // for a file.
  std::shared_ptr<Arrival> arrival_;
  std::thread copier_;
  // The offset at which a read first found the end early; -1: none. Shared
  // with file_, which sets it.
  std::shared_ptr<long long> cut_at_ = std::make_shared<long long>(-1);
};

#endif  // TARVIK_MAIL_MAIL_INPUT_H_
