// Opening the mail, reading it as it was when opened, and copying an input
// that can be read only once.
//
// The margin a copy leaves free: the larger of 64 MiB and 5% of the file
// system. 64 MiB leave the other programs that share a small /tmp (often a
// tmpfs of a few hundred MiB) room to go on; on a large file system 5% is
// the share that ext4 keeps back for root by default, the level at which
// administrators already call it full. The room is looked at each time
// another 4 MiB have been copied (one fstatvfs for that much writing), and
// the copy goes on while the next 4 MiB would leave the margin free: one
// that runs on (standard input from /dev/zero) stops with the margin still
// free, and a copy of less than 4 MiB (any mail piped by hand) is never
// refused, even where the room is already below the margin.
#include "mail/mail_input.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// What a copy reads at once: what a pipe of standard input is made to hold
// (engine/posix_disk.cc), so that each read may take it whole.
const size_t kChunk = 1 << 20;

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

std::string mib(long long bytes) { return std::to_string(bytes >> 20); }

// The input as it was when opened: reads end at its size then, and a read
// that finds the end before it fails with ENODATA and records where in
// `*cut_at` (the lowest such offset): another program cut the file while it
// was read, and what the mail held past that point is lost. The mail is
// only read: writes and SetMode fail with EBADF.
class AsOpened : public File {
 public:
  AsOpened(std::unique_ptr<File> file, long long size,
           std::shared_ptr<long long> cut_at)
      : file_(std::move(file)), size_(size), cut_at_(std::move(cut_at)) {}

  long Read(void* p, size_t n) override {
    long got = ReadAt(p, n, place_);
    if (got > 0) place_ += got;
    return got;
  }

  long ReadAt(void* p, size_t n, long long offset) override {
    if (offset < 0) return Fail(EINVAL);
    if (offset >= size_) return 0;
    n = static_cast<size_t>(std::min<long long>(n, size_ - offset));
    long got = file_->ReadAt(p, n, offset);
    if (got == 0 && n > 0) {
      if (*cut_at_ < 0 || offset < *cut_at_) *cut_at_ = offset;
      return Fail(ENODATA);
    }
    return got;
  }

  long Write(const void*, size_t) override { return Fail(EBADF); }
  int Sync() override { return file_->Sync(); }
  int Info(FileInfo* info) override { return file_->Info(info); }
  int SetMode(mode_t, const FileInfo*) override { return Fail(EBADF); }
  int Close() override { return file_->Close(); }
  int FreeRoom(Room* room) override { return file_->FreeRoom(room); }
  int WaitForWriter() override { return file_->WaitForWriter(); }

 private:
  static int Fail(int error) {
    errno = error;
    return -1;
  }

  std::unique_ptr<File> file_;
  const long long size_;
  std::shared_ptr<long long> cut_at_;
  long long place_ = 0;  // of Read
};

}  // namespace

Status MailInput::Open(const char* path, Disk& disk,
                       const std::function<bool(long long)>& go_on) {
  std::unique_ptr<File> in;
  if (std::strcmp(path, "-") == 0) {
    what_ = "standard input";
    in.reset(disk.StandardInput());
    if (!in) return Status::Error(errno);
    if (in->Info(&info_) != 0) info_ = FileInfo();
    // A file given as standard input from its start ("- < mail") is read
    // as it is, by offset, as a file named is.
    if (info_.type == FileInfo::kRegular && in->Position() == 0) {
      size_ = info_.size;
      Keep(std::move(in));
      return Status();
    }
  } else {
    in.reset(disk.Open(path, Disk::READ));
    if (!in || in->Info(&info_) != 0) return Status::Error(errno);
    if (info_.type == FileInfo::kRegular) {
      size_ = info_.size;
      Keep(std::move(in));
      return Status();
    }
  }
  Status spooled;
  std::unique_ptr<File> copy = Spool(in.get(), disk, go_on, &spooled);
  in->Close();  // only read: a failed close loses nothing
  if (copy) Keep(std::move(copy));
  return spooled;
}

void MailInput::Keep(std::unique_ptr<File> file) {
  file_ = std::make_shared<AsOpened>(std::move(file), size_, cut_at_);
}

std::unique_ptr<File> MailInput::Spool(
    File* from, Disk& disk, const std::function<bool(long long)>& go_on,
    Status* status) {
  std::unique_ptr<File> copy;
  if (from->WaitForWriter() == 0) copy.reset(disk.CreateScratch());
  if (!copy) {
    *status = Status::Error(errno);
    return nullptr;
  }
  std::vector<char> buf(kChunk);
  long long size = 0;
  long long next_look = kRoomCheckStep;
  for (;;) {
    // Each step ends exactly where the room is looked at.
    long long want = std::min<long long>(kChunk, next_look - size);
    long n = from->Read(buf.data(), static_cast<size_t>(want));
    if (n < 0 && errno == EINTR) {
      if (!go_on || go_on(size)) continue;
      stopped_ = true;
      *status = Status::Error(EINTR);
      return nullptr;
    }
    if (n == 0) break;
    if (n < 0 || !write_all(copy.get(), buf.data(), static_cast<size_t>(n))) {
      *status = Status::Error(errno);
      return nullptr;
    }
    size += n;
    if (size < next_look) continue;
    next_look = size + kRoomCheckStep;
    File::Room room;
    if (copy->FreeRoom(&room) != 0) {
      *status = Status::Error(errno);
      return nullptr;
    }
    long long margin =
        std::max(kMinFreeMargin, room.total / 100 * kFreeMarginPercent);
    // Room for the next step, and the margin after it.
    if (room.free < margin + kRoomCheckStep) {
      failure_ = "Stopped reading " + std::string(what_) + " after " +
                 mib(size) + " MiB, to leave " + mib(margin) +
                 " MiB free in the directory of temporary files (TMPDIR).";
      *status = Status::Error(0);
      return nullptr;
    }
  }
  size_ = size;
  return copy;
}

std::string MailInput::failure() const {
  return failure_.empty() ? "Cannot read " + std::string(what_) + "."
                          : failure_;
}

std::string MailInput::CutReport() const {
  std::string text = what_;
  text[0] =
      static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text + " was cut while it was read: it ends at byte " +
         std::to_string(*cut_at_) + " of " + std::to_string(size_) +
         "; no part from there on was extracted.";
}
