// extract's lines: text fields or JSON objects (nlohmann/json), and the
// writes of --stdout.
#include "cli/extract_lines.h"

#include <cerrno>
#include <nlohmann/json.hpp>

namespace {

// What is written at once, as the engine writes its files (the File writes
// a pipe in the pieces that suit it).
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
  block_.append(static_cast<const char*>(p), n);
  return block_.size() < kBlock || Flush();
}

bool StandardOutputSink::Flush() {
  if (failed_ || block_.empty()) return !failed_;
  int error = out_ ? 0 : EBADF;
  for (size_t at = 0; !error && at < block_.size();) {
    long wrote = out_->Write(block_.data() + at, block_.size() - at);
    if (wrote <= 0)
      error = wrote < 0 ? errno : ENOSPC;
    else
      at += static_cast<size_t>(wrote);
  }
  block_.clear();
  if (error) {
    failed_ = true;
    lines_->OutputFailed(error);
  }
  return !failed_;
}
