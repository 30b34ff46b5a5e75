// extract's lines: text fields or JSON objects (nlohmann/json), and the
// writes of --stdout.
#include "cli/extract_lines.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>

namespace {

// A pipe's buffer: a write of more waits until the reader has taken it
// all, a write of this much goes at once into an empty pipe.
const size_t kPiece = 64 * 1024;
// What goes into a file at once, as the engine writes its files.
const size_t kBlock = 256 * 1024;

}  // namespace

std::string ExtractLines::Json(const PartListing& p) const {
  auto or_null = [](const std::string& s) {
    return s.empty() ? nlohmann::ordered_json(nullptr)
                     : nlohmann::ordered_json(s);
  };
  nlohmann::ordered_json j = {
      {"mail", file_},
      {"message", p.message},
      {"part", p.path},
      {"type", p.type},
      {"encoding", p.encoding},
      {"size", p.size},
      {"disposition", or_null(p.disposition)},
      {"content_id", or_null(p.content_id)},
      {"name", or_null(p.name)},
  };
  if (!p.file.empty()) j["path"] = p.file;
  // A FILE argument need not be UTF-8; what is not shows as U+FFFD.
  return j.dump(-1, ' ', false,
                nlohmann::ordered_json::error_handler_t::replace);
}

void ExtractLines::Wrote(const PartListing& part) {
  ++told_;
  if (json_)
    lines_->Record(Json(part));
  else if (!part.file.empty())
    lines_->Out(part.file);
}

void ExtractLines::Listed(const PartListing& p) {
  ++told_;
  if (json_) {
    lines_->Record(Json(p));
    return;
  }
  auto field = [](const std::string& s) { return s.empty() ? "-" : s; };
  lines_->List({std::to_string(p.message), p.path, p.type, p.encoding,
                std::to_string(p.size), field(p.disposition),
                field(p.content_id), field(p.name)});
}

bool StandardOutputSink::Take(const void* p, size_t n) {
  if (failed_) return false;
  if (to_file_ < 0) {
    struct stat st;
    to_file_ = ::fstat(1, &st) == 0 && S_ISREG(st.st_mode);
  }
  const char* bytes = static_cast<const char*>(p);
  if (!to_file_) return Write(bytes, n);
  // Large writes cost a file less; a pipe's reader waits for none.
  block_.append(bytes, n);
  return block_.size() < kBlock || Flush();
}

bool StandardOutputSink::Flush() {
  if (failed_ || block_.empty()) return !failed_;
  bool ok = Write(block_.data(), block_.size());
  block_.clear();
  return ok;
}

bool StandardOutputSink::Write(const char* at, size_t n) {
  while (n > 0) {
    ssize_t wrote = ::write(1, at, std::min(n, to_file_ ? n : kPiece));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking standard output, left so by the process before:
      // wait until it takes more.
      pollfd out = {1, POLLOUT, 0};
      ::poll(&out, 1, -1);
      continue;
    }
    if (wrote <= 0) {
      failed_ = true;
      lines_->OutputFailed(wrote < 0 ? errno : ENOSPC);
      return false;
    }
    at += wrote;
    n -= static_cast<size_t>(wrote);
  }
  return true;
}
