// FaultyDisk's files: the real ones, failing when their budget runs out.
#include "tests/support/faulty_disk.h"

#include <algorithm>
#include <cerrno>

namespace {

// Opens files through the real disk and wraps each in a FaultyFile, which passes calls on until a
// fault is due. The write budget is reached through a pointer to the disk's own counter, so all
// its files draw on the same bytes, while each file has its own copy of the read budget. Flags
// such as cut_reads and fail_sync are looked up at each call, but the close fault is fixed at
// opening. The disk must therefore outlive the calls made on its files.
class FaultyFile : public File {
 public:
  FaultyFile(File* real, long* write_budget, long read_budget, bool fail_close,
             FaultyDisk* disk, std::shared_ptr<int> open_files)
      : real_(real),
        write_budget_(write_budget),
        read_budget_(read_budget),
        read_limit_(read_budget),
        fail_close_(fail_close),
        disk_(disk),
        open_files_(std::move(open_files)) {
    ++*open_files_;
  }
  ~FaultyFile() override {
    // The count falls here and not in Close, so a file that is closed but never deleted still
    // counts as open.
    --*open_files_;
    delete real_;
  }

  long Read(void* p, size_t n) override {
    if (read_budget_ >= 0) {
      if (read_budget_ == 0) {
        if (disk_->cut_reads) return 0;
        errno = EIO;
        return -1;
      }
      // Cutting the request puts the fault at an exact byte: with a budget of 10, full reads of 8
      // give 8, then 2, then the fault.
      n = std::min<size_t>(n, static_cast<size_t>(read_budget_));
    }
    long got = real_->Read(p, n);
    if (got > 0 && read_budget_ >= 0) read_budget_ -= got;
    return got;
  }

  long ReadAt(void* p, size_t n, long long offset) override {
    // Nothing is used up here: the offset is held against a fixed limit, so bytes below it can be
    // read repeatedly. With a limit of 10, a read of 8 at offset 6 gets at most 4.
    if (read_limit_ >= 0 && (!disk_->fail_rereads_only || read_to_end_)) {
      if (offset >= read_limit_) {
        if (disk_->cut_reads) return 0;
        errno = EIO;
        return -1;
      }
      n = std::min<size_t>(n, static_cast<size_t>(read_limit_ - offset));
    }
    long got = real_->ReadAt(p, n, offset);
    // The end is met by a read that gives nothing, or one that reaches the
    // file's size (a reader that knows the size reads no further).
    if (n > 0 && !read_to_end_ && got >= 0) {
      FileInfo info;
      // Set after the read, so the read that meets the end is not itself limited by
      // fail_rereads_only. In a file of 100 bytes, 20 bytes got at offset 80 meet it.
      read_to_end_ =
          got == 0 || (real_->Info(&info) == 0 && offset + got >= info.size);
    }
    return got;
  }

  int Sync() override {
    ++disk_->syncs;
    if (!disk_->fail_sync) return real_->Sync();
    errno = EIO;
    return -1;
  }
  int Info(FileInfo* info) override { return real_->Info(info); }
  int FreeRoom(Room* room) override { return real_->FreeRoom(room); }
  int WaitForWriter() override { return real_->WaitForWriter(); }
  int WaitReadable(int timeout_ms) override {
    return real_->WaitReadable(timeout_ms);
  }
  int SetMode(mode_t mode, const FileInfo* owner) override {
    return real_->SetMode(mode, owner);
  }

  long Write(const void* p, size_t n) override {
    if (*write_budget_ >= 0) {
      if (*write_budget_ == 0) {
        errno = ENOSPC;
        return -1;
      }
      // The write that crosses the budget is a short one, not a failure: with 5 left, a write of 8
      // puts at most 5.
      n = std::min<size_t>(n, static_cast<size_t>(*write_budget_));
    }
    long put = real_->Write(p, n);
    if (put > 0 && *write_budget_ >= 0) *write_budget_ -= put;
    return put;
  }

  int Close() override {
    // The real file is closed first, so a reported failure leaves no descriptor open.
    int r = real_->Close();
    if (!fail_close_) return r;
    errno = EIO;
    return -1;
  }

 private:
  File* real_;
  long* write_budget_;
  long read_budget_;
  const long read_limit_;     // ReadAt fails at this offset (-1: never)
  bool read_to_end_ = false;  // a ReadAt has met the end
  bool fail_close_;
  FaultyDisk* disk_;
  std::shared_ptr<int> open_files_;
};

bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

File* FaultyDisk::Open(const char* path, Access access) {
  if (access != READ && on_open_write) on_open_write(path);
  File* f = real_.Open(path, access);
  if (!f) return nullptr;
  // Every path ends with the empty suffix, so without the check for it each file read would get
  // the read budget.
  bool bad = access == READ && !bad_read_suffix.empty() &&
             ends_with(path, bad_read_suffix);
  return new FaultyFile(f, &write_budget, bad ? read_budget : -1,
                        access == READ ? fail_read_close : fail_close, this,
                        open_files_);
}

File* FaultyDisk::StandardOutput() {
  File* f = real_.StandardOutput();
  if (!f) return nullptr;
  return new FaultyFile(f, &write_budget, -1, fail_close, this, open_files_);
}

File* FaultyDisk::StandardInput() {
  File* f = real_.StandardInput();
  if (!f) return nullptr;
  return new FaultyFile(f, &write_budget,
                        bad_read_suffix == "-" ? read_budget : -1,
                        fail_read_close, this, open_files_);
}

File* FaultyDisk::CreateScratch() {
  File* f = real_.CreateScratch();
  if (!f) return nullptr;
  return new FaultyFile(f, &write_budget, -1, fail_close, this, open_files_);
}

File* FaultyDisk::CreateTemp(const char* near, std::string* path) {
  if (on_open_write) on_open_write(near);
  if (temp_error) {
    // The hook has already run by now, but no temporary is made and `path` is left as it was.
    errno = temp_error;
    return nullptr;
  }
  File* f = real_.CreateTemp(near, path);
  if (!f) return nullptr;
  return new FaultyFile(f, &write_budget, -1, fail_close, this, open_files_);
}
