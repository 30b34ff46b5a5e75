// Opening the mail, reading it as it was when opened, and copying an input
// that can be read only once, as it arrives.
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
//
// The copy is made by a thread of its own, so that the mail is parsed and
// its parts written while the rest still arrives (mail/walk.h). That thread
// takes no signal (they reach the thread that reads the mail, as before),
// and looks every tenth of a second whether the copy is still wanted, so
// that an extraction that ends early never waits for a pipe's writer.
#include "mail/mail_input.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "mail/read_only_file.h"

namespace {

// What a copy reads at once: what a pipe of standard input is made to hold
// (engine/posix_disk.cc), so that each read may take it whole.
const size_t kChunk = 1 << 20;
// How long the copy's thread waits for its input before it looks again
// whether the copy is still wanted, and a read of the copy waits for bytes
// before it asks go_on.
const int kCopyLookMs = 100;
const auto kReadLook = std::chrono::milliseconds(50);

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
// was read, and what the mail held past that point is lost.
class AsOpened : public ReadOnlyFile {
 public:
  AsOpened(std::unique_ptr<File> file, long long size,
           std::shared_ptr<long long> cut_at)
      : file_(std::move(file)), size_(size), cut_at_(std::move(cut_at)) {}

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

  int Sync() override { return file_->Sync(); }
  int Info(FileInfo* info) override { return file_->Info(info); }
  int Close() override { return file_->Close(); }
  int FreeRoom(Room* room) override { return file_->FreeRoom(room); }
  int WaitForWriter() override { return file_->WaitForWriter(); }

 private:
  std::unique_ptr<File> file_;
  const long long size_;
  std::shared_ptr<long long> cut_at_;
};

}  // namespace

// The copy of an input that can be read only once, shared by the thread
// that makes it (Copy) and the reads of the mail (ReadAt, from any number
// of streams). `state_` guards what the copy has reached; the scratch file
// is written and read side by side, as Disk::CreateScratch allows: a read
// asks only for what was written before.
class MailInput::Arrival {
 public:
  Arrival(std::unique_ptr<File> from, std::unique_ptr<File> copy,
          const char* what, std::function<bool(long long)> go_on)
      : from_(std::move(from)),
        copy_(std::move(copy)),
        what_(what),
        go_on_(std::move(go_on)) {}

  // Copies the input to its end, a failure, or Unwanted(). The thread's.
  void Copy();

  // Reads of the copy: see MailInput::file().
  long ReadAt(void* p, size_t n, long long offset);
  int Info(FileInfo* info) { return copy_->Info(info); }
  // Waits for the copy's end. False when go_on stopped the wait.
  bool AwaitEnd() {
    std::unique_lock<std::mutex> lock(state_);
    return Await(&lock, -1);
  }
  // The copy is wanted no more: its thread ends soon.
  void Unwanted() {
    std::lock_guard<std::mutex> lock(state_);
    unwanted_ = true;
  }

  bool stopped() const {
    std::lock_guard<std::mutex> lock(state_);
    return stopped_;
  }
  // The size, once all has arrived; -1 before, and after a failure.
  long long size() const {
    std::lock_guard<std::mutex> lock(state_);
    return ended_ && !failed_ ? arrived_ : -1;
  }
  bool ended() const {
    std::lock_guard<std::mutex> lock(state_);
    return ended_;
  }
  Status why() const {
    std::lock_guard<std::mutex> lock(state_);
    return stopped_ ? Status::Error(EINTR) : failed_ ? why_ : Status();
  }
  std::string failure() const {
    std::lock_guard<std::mutex> lock(state_);
    return failure_;
  }

 private:
  // Waits, with `*lock` held, until byte `offset` has arrived (-1: the
  // end) or the copy has ended; asks go_on each time it has waited a
  // while. False once stopped.
  // go_on is asked at least every kReadLook while reads go on, whether
  // they wait or not: a pipe that never ends nor pauses (yes | ...) is
  // stopped too.
  bool Await(std::unique_lock<std::mutex>* lock, long long offset) {
    for (;;) {
      if (stopped_) return false;
      auto now = std::chrono::steady_clock::now();
      if (go_on_ && now - asked_ >= kReadLook) {
        asked_ = now;
        lock->unlock();
        bool go = go_on_(offset >= 0 ? offset : arrived_);
        lock->lock();
        if (!go) {
          stopped_ = unwanted_ = true;
          return false;
        }
      }
      if (ended_ || (offset >= 0 && offset < arrived_)) return true;
      arrivals_.wait_for(*lock, kReadLook);
    }
  }
  // The copy ends with `why` (and the text `text`, "" for the usual one).
  void End(Status why, std::string text = "") {
    std::lock_guard<std::mutex> lock(state_);
    ended_ = true;
    failed_ = !why.ok();
    why_ = why;
    failure_ = std::move(text);
    arrivals_.notify_all();
  }

  std::unique_ptr<File> from_;  // the thread's alone
  std::unique_ptr<File> copy_;
  const char* what_;
  const std::function<bool(long long)> go_on_;

  mutable std::mutex state_;
  std::condition_variable arrivals_;  // arrived_ grew, or the copy ended
  long long arrived_ = 0;             // bytes in copy_
  bool ended_ = false;
  bool failed_ = false;
  Status why_;
  std::string failure_;
  bool unwanted_ = false;
  bool stopped_ = false;
  // When go_on was last asked.
  std::chrono::steady_clock::time_point asked_ =
      std::chrono::steady_clock::now();
};

void MailInput::Arrival::Copy() {
  std::vector<char> buf(kChunk);
  long long size = 0;
  long long next_look = kRoomCheckStep;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(state_);
      if (unwanted_) break;
    }
    int ready = from_->WaitReadable(kCopyLookMs);
    if (ready == 0) continue;
    // Each step ends exactly where the room is looked at.
    long long want = std::min<long long>(kChunk, next_look - size);
    long n =
        ready < 0 ? -1 : from_->Read(buf.data(), static_cast<size_t>(want));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    if (n < 0 || !write_all(copy_.get(), buf.data(), static_cast<size_t>(n)))
      return End(Status::Error(errno));
    size += n;
    {
      std::lock_guard<std::mutex> lock(state_);
      arrived_ = size;
      arrivals_.notify_all();
    }
    if (size < next_look) continue;
    next_look = size + kRoomCheckStep;
    File::Room room;
    if (copy_->FreeRoom(&room) != 0) return End(Status::Error(errno));
    long long margin =
        std::max(kMinFreeMargin, room.total / 100 * kFreeMarginPercent);
    // Room for the next step, and the margin after it.
    if (room.free < margin + kRoomCheckStep)
      return End(Status::Error(0),
                 "Stopped reading " + std::string(what_) + " after " +
                     mib(size) + " MiB, to leave " + mib(margin) +
                     " MiB free in the directory of temporary files (TMPDIR).");
  }
  from_->Close();  // only read: a failed close loses nothing
  bool unwanted;
  {
    std::lock_guard<std::mutex> lock(state_);
    unwanted = unwanted_;
  }
  End(unwanted ? Status::Error(EINTR) : Status());
}

long MailInput::Arrival::ReadAt(void* p, size_t n, long long offset) {
  if (offset < 0) {
    errno = EINVAL;
    return -1;
  }
  long long have;
  {
    std::unique_lock<std::mutex> lock(state_);
    if (!Await(&lock, offset)) {
      errno = EINTR;
      return -1;
    }
    if (offset >= arrived_) {
      if (!failed_) return 0;
      // Past where the copy failed, which the extraction tells (arrival()).
      errno = ENODATA;
      return -1;
    }
    have = arrived_;
  }
  n = static_cast<size_t>(std::min<long long>(n, have - offset));
  return copy_->ReadAt(p, n, offset);
}

namespace {

// The copy as the mail: reads by offset wait for what has not arrived.
class ArrivingFile : public ReadOnlyFile {
 public:
  explicit ArrivingFile(std::shared_ptr<MailInput::Arrival> arrival)
      : arrival_(std::move(arrival)) {}

  long ReadAt(void* p, size_t n, long long offset) override {
    return arrival_->ReadAt(p, n, offset);
  }
  int Info(FileInfo* info) override { return arrival_->Info(info); }

 private:
  std::shared_ptr<MailInput::Arrival> arrival_;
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
  std::unique_ptr<File> copy;
  if (in->WaitForWriter() == 0) copy.reset(disk.CreateScratch());
  if (!copy) return Status::Error(errno);
  arrival_ =
      std::make_shared<Arrival>(std::move(in), std::move(copy), what_, go_on);
  file_ = std::make_shared<ArrivingFile>(arrival_);
  // The thread starts with every signal blocked, and keeps them so.
  // (pthread_sigmask fails only for a `how` it does not know.)
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  copier_ = std::thread([arrival = arrival_] { arrival->Copy(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return Status();
}

MailInput::~MailInput() {
  if (!copier_.joinable()) return;
  arrival_->Unwanted();
  copier_.join();
}

void MailInput::Keep(std::unique_ptr<File> file) {
  file_ = std::make_shared<AsOpened>(std::move(file), size_, cut_at_);
}

bool MailInput::stopped() const { return arrival_ && arrival_->stopped(); }

long long MailInput::size() const {
  return arrival_ ? arrival_->size() : size_;
}

Status MailInput::AwaitArrival() {
  if (!arrival_) return Status();
  return arrival_->AwaitEnd() ? arrival_->why() : Status::Error(EINTR);
}

bool MailInput::arrived() const { return !arrival_ || arrival_->ended(); }

Status MailInput::arrival() const {
  return arrival_ ? arrival_->why() : Status();
}

std::string MailInput::failure() const {
  std::string copy = arrival_ ? arrival_->failure() : "";
  return copy.empty() ? "Cannot read " + std::string(what_) + "." : copy;
}

std::string MailInput::CutReport() const {
  std::string text = what_;
  text[0] =
      static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text + " was cut while it was read: it ends at byte " +
         std::to_string(*cut_at_) + " of " + std::to_string(size_) +
         "; no part from there on was extracted.";
}
