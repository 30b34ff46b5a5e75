// ExtractReports: how an extraction's messages leave it: each through the
// Reporter with its kind, under the input's name as the caption; failures
// are remembered for the result, and progress is told of the input's size.
#ifndef TARVIK_MAIL_EXTRACT_REPORTS_H_
#define TARVIK_MAIL_EXTRACT_REPORTS_H_

#include <string>

#include "engine/reporter.h"
#include "engine/status.h"

class ExtractReports {
 public:
  // Reports to `reporter` under the caption `input` (both outlive this).
  ExtractReports(Reporter& reporter, const char* input)
      : reporter_(reporter), input_(input) {}

  // A failure, `why` giving the system's reason. The other parts are still
  // extracted.
  void Fail(const std::string& text, Status why = Status()) {
    reporter_.Report(
        {Reporter::kFailure, text.c_str(), input_, false, why.os_error()});
    failed_ = true;
  }
  // A file may be short.
  void Warn(const std::string& text) {
    reporter_.Report({Reporter::kWarning, text.c_str(), input_, false, 0});
  }
  // The bodies have been read up to `at` in the input, of `size` bytes.
  // Returns false once the reporter asks the extraction to stop; it is
  // asked no more then, and stopped() stays true.
  bool Progress(long long at) {
    if (!stopped_ && !reporter_.Progress(at, size_)) stopped_ = true;
    return !stopped_;
  }
  bool stopped() const { return stopped_; }

  void set_size(long long size) { size_ = size; }
  bool failed() const { return failed_; }

 private:
  Reporter& reporter_;
  const char* input_;
  long long size_ = -1;
  bool failed_ = false;
  bool stopped_ = false;
};

#endif  // TARVIK_MAIL_EXTRACT_REPORTS_H_
