// extract: the input opened through the Disk, told apart (bare Base64, an
// mbox, a message), walked part by part (mail/walk.h), and each part
// listed (mail/part_lister.h) or written (mail/part_writer.h).
#include "mail/extract.h"

#include <cerrno>
#include <memory>
#include <string>

#include "engine/alphabet.h"
#include "mail/encoded_words.h"
#include "mail/extract_reports.h"
#include "mail/mail_input.h"
#include "mail/names.h"
#include "mail/output_names.h"
#include "mail/part_lister.h"
#include "mail/part_writer.h"
#include "mail/skeleton.h"
#include "mail/walk.h"

namespace {

// A bare Base64 text: a first line of symbols only, in whole groups, long
// as Base64 lines are, or in a file named *.b64.
bool is_bare_base64(const std::string& first, const std::string& input) {
  bool b64_name =
      input.size() > 4 && lower(input.substr(input.size() - 4)) == ".b64";
  if (!(first.size() >= 4 && first.size() % 4 == 0 &&
        (first.size() >= 40 || b64_name)))
    return false;
  for (char c : first)
    if (!is_base64_data(static_cast<unsigned char>(c))) return false;
  return true;
}

// The name of the file that a bare Base64 text gives: its own name without
// ".b64", or with ".bin" added.
std::string bare_base64_name(const char* input) {
  std::string base = std::string(input) == "-" ? "stdin" : input;
  size_t slash = base.rfind('/');
  if (slash != std::string::npos) base.erase(0, slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0 && lower(base.substr(dot)) == ".b64")
    base.erase(dot);
  else
    base += ".bin";
  std::string name = safe_name(base);
  return name.empty() ? fallback_name(1, "application/octet-stream") : name;
}

class Extraction : public WalkVisitor {
 public:
  Extraction(const char* input, const ExtractOptions& o, Reporter& r,
             ExtractListener& l, Disk& d)
      : input_(input),
        options_(o),
        listener_(l),
        disk_(d),
        reports_(r, input) {}

  int Run();

  void Part(const WalkedPart& part) override {
    if (part.header_cut)
      reports_.Warn("The header of part " + Place(part.message, part.path) +
                    " was cut: it is longer than a mail's may be.");
    if (options_.list) {
      ListPart(part, *names_, listener_, reports_);
      return;
    }
    writer_->Write(part, mbox_);
    if (part.header_truncated && !writer_->last().empty()) {
      reports_.Warn(writer_->last() +
                    " may be short: the mail ends inside its header.");
      writer_->ClearLast();  // told
    }
  }

  void MessageEnd(const MessageEnding& end) override {
    // The message ends before its last boundary: its last part is cut,
    // unless the mail ends in the header of a part after it.
    if (end.header_truncated)
      reports_.Warn(
          "The mail ends inside a part's header: that part was not "
          "extracted.");
    else if (end.truncated && !writer_->last().empty())
      reports_.Warn(writer_->last() +
                    " may be short: the mail ends inside it.");
    if (end.too_deep)
      reports_.Warn(
          "Parts nested deeper than the parser follows were not extracted.");
    if (end.parts_cut)
      reports_.Warn("The parts after part " + Place(end.message, end.last) +
                    " were not extracted: a message has " +
                    std::to_string(Skeleton::kMaxParts) + " at most.");
    writer_->ClearLast();
  }

 private:
  void BareBase64(const MailInput& in);
  // A part's place as messages give it: "2.1", or "2.1 of message 3" in an
  // mbox.
  std::string Place(int message, const std::string& path) const {
    return mbox_ ? path + " of message " + std::to_string(message) : path;
  }

  const char* input_;
  const ExtractOptions& options_;
  ExtractListener& listener_;
  Disk& disk_;
  ExtractReports reports_;
  // The output directory, held from the start, wherever it moves, and
  // the names and files made in it.
  std::unique_ptr<Disk> dir_;
  std::unique_ptr<OutputNames> names_;
  std::unique_ptr<PartWriter> writer_;
  bool mbox_ = false;
};

int Extraction::Run() {
  dir_.reset(disk_.OpenDirectory(options_.dir.c_str()));
  if (!dir_) {
    reports_.Fail("Cannot write into " + options_.dir + ".",
                  Status::Error(errno));
    return 1;
  }
  names_ =
      std::make_unique<OutputNames>(options_.dir, options_.overwrite, *dir_);
  writer_ = std::make_unique<PartWriter>(options_, *names_, reports_, listener_,
                                         *dir_);
  MailInput in;
  Status opened = in.Open(input_, disk_);
  if (!opened.ok()) {
    reports_.Fail(in.failure(), opened);
    return 1;
  }
  reports_.set_size(in.size());
  if (in.regular()) names_->set_input(in.info());

  // What the text begins with: an mbox's "From " line, or bare Base64.
  char head[256];
  long got = in.file()->ReadAt(head, sizeof head, 0);
  std::string first = got > 0 ? std::string(head, got) : "";
  first = first.substr(0, first.find('\n'));
  if (!first.empty() && first.back() == '\r') first.pop_back();
  if (is_bare_base64(first, input_)) {
    BareBase64(in);
  } else {
    mbox_ = first.compare(0, 5, "From ") == 0;
    Status walked = WalkMail(in, mbox_, *this);
    // A cut input is told once, below, whichever read met its end.
    if (!walked.ok() && !in.cut())
      reports_.Fail("Cannot read the file.", walked);
  }
  if (in.cut())
    reports_.Fail(in.CutReport());
  else if (!writer_->cut_read().ok())  // ENODATA from the file system itself
    reports_.Fail("Cannot read the file.", writer_->cut_read());
  return reports_.failed() ? 1 : 0;
}

void Extraction::BareBase64(const MailInput& in) {
  std::string name = bare_base64_name(input_);
  if (!options_.list) {
    writer_->WriteBareBase64(*in.file(), name);
    return;
  }
  PartListing l;
  l.path = "1";
  l.type = "application/octet-stream";
  l.encoding = "base64";
  l.name = names_->Free(name);
  l.size = in.size();
  listener_.Listed(l);
}

}  // namespace

int extract(const char* input, const ExtractOptions& options,
            Reporter& reporter, ExtractListener& listener, Disk& disk) {
  return Extraction(input, options, reporter, listener, disk).Run();
}
