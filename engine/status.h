// Status: the result of an operation of the engine or the mail layer that
// can fail, carrying the reason a failure of the system gives, so that the
// message reporting it can name it (leveldb's Status with its PosixError,
// reduced to what Tarvik needs). The Disk below it speaks as the system
// calls do (-1 or nullptr, and errno); everything above it returns Status.
#ifndef TARVIK_ENGINE_STATUS_H_
#define TARVIK_ENGINE_STATUS_H_

class [[nodiscard]] Status {
 public:
  // Success.
  Status() = default;
  // A failure, `os_error` the errno value of the system call behind it, or
  // 0 when the refusal was Tarvik's own (a FIFO at an output's name).
  static Status Error(int os_error) { return Status(true, os_error); }

  bool ok() const { return !failed_; }
  // The errno value behind a failure; 0 on success or for a refusal of
  // Tarvik's own.
  int os_error() const { return os_error_; }

 private:
  Status(bool failed, int os_error) : failed_(failed), os_error_(os_error) {}

  bool failed_ = false;
  int os_error_ = 0;
};

#endif  // TARVIK_ENGINE_STATUS_H_
