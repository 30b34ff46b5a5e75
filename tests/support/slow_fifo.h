// SlowFifo: a FIFO fed a block of 4 KiB every 5 ms, for as long as it
// lives, so that a conversion reading it runs long enough to be watched
// and stopped; header-only.
#ifndef TARVIK_TESTS_SUPPORT_SLOW_FIFO_H_
#define TARVIK_TESTS_SUPPORT_SLOW_FIFO_H_

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

class SlowFifo {
 public:
  // Makes the FIFO `path` (relative to the current directory) and starts
  // feeding it. ok() tells whether it could be made.
  explicit SlowFifo(const std::string& path) {
    if (mkfifo(path.c_str(), 0600) != 0) return;
    // Never without a writer; a full pipe makes the feeder wait, not block.
    fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK);
    if (fd_ < 0) return;
    feeder_ = std::thread([this] {
      std::string block(1 << 12, 'f');
      while (feeding_) {
        if (write(fd_, block.data(), block.size()) < 0 && errno != EAGAIN)
          break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  ~SlowFifo() {
    feeding_ = false;
    if (feeder_.joinable()) feeder_.join();
    if (fd_ >= 0) close(fd_);
  }
  SlowFifo(const SlowFifo&) = delete;
  SlowFifo& operator=(const SlowFifo&) = delete;

  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::atomic<bool> feeding_{true};
  std::thread feeder_;
};

#endif  // TARVIK_TESTS_SUPPORT_SLOW_FIFO_H_
