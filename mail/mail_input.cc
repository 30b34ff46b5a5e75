// Opening the mail, and copying an input that can be read only once.
#include "mail/mail_input.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

const size_t kChunk = 64 * 1024;

// Writes all `n` bytes at `p` to `to`. False after a failure.
bool write_all(File* to, const char* p, size_t n) {
  while (n > 0) {
    long put = to->Write(p, n);
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

Status MailInput::Open(const char* path, Disk& disk) {
  if (std::strcmp(path, "-") == 0) {
    what_ = "standard input";
    std::unique_ptr<File> in(disk.StandardInput());
    if (!in) return Status::Error(errno);
    if (in->Info(&info_) != 0) info_ = FileInfo();
    Status spooled = Spool(in.get(), disk);
    in->Close();
    return spooled;
  }
  std::unique_ptr<File> in(disk.Open(path, Disk::READ));
  if (!in || in->Info(&info_) != 0) return Status::Error(errno);
  if (info_.type == FileInfo::kRegular) {
    size_ = info_.size;
    file_.reset(in.release());
    return Status();
  }
  Status spooled = Spool(in.get(), disk);
  in->Close();
  return spooled;
}

Status MailInput::Spool(File* from, Disk& disk) {
  std::unique_ptr<File> copy(disk.CreateScratch());
  if (!copy) return Status::Error(errno);
  std::vector<char> buf(kChunk);
  long long size = 0;
  for (;;) {
    long n = from->Read(buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0 || !write_all(copy.get(), buf.data(), static_cast<size_t>(n)))
      return Status::Error(errno);
    size += n;
  }
  size_ = size;
  file_.reset(copy.release());
  return Status();
}
