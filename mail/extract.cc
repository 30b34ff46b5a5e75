// extract: the input opened through the Disk, told apart (bare Base64, an
// mbox, a message), walked part by part (mail/walk.h), and each part
// written, listed or counted (mail/part_writer.h): counted first when the
// one file a mail holds is to go to a sink.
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
  return name.empty() ? "part-1.bin" : name;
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
    if (writer_->stopped()) return;
    if (part.header_cut && !counting_)
      reports_.Warn("The header of part " + Place(part.message, part.path) +
                    " was cut: it is longer than a mail's may be.");
    writer_->Take(part, mbox_);
    if (part.header_truncated && !writer_->last().empty()) {
      reports_.Warn(writer_->last() +
                    " may be short: the mail ends inside its header.");
      writer_->ClearLast();  // told
    }
  }

  bool Stopped() const override { return writer_->stopped(); }

  void MessageEnd(const MessageEnding& end) override {
    if (writer_->stopped() || counting_) return;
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
  // One pass over the mail `in`, each file taken as `mode` says, by a
  // writer of its own (writer_) with names of its own. Returns the files
  // chosen.
  int Pass(MailInput& in, PartWriter::Mode mode);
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
  bool bare_base64_ = false;
  bool counting_ = false;  // the pass only counts the files chosen
  const FileInfo* input_info_ = nullptr;  // the input, a regular file
  MimeExtensions extensions_;             // read only when options_ has none
};

int Extraction::Run() {
  dir_.reset(disk_.OpenDirectory(options_.dir.c_str()));
  if (!dir_) {
    reports_.Fail("Cannot write into " + options_.dir + ".",
                  Status::Error(errno));
    return 1;
  }
  MailInput in;
  Status opened = in.Open(input_, disk_, [this](long long copied) {
    return reports_.Progress(copied);
  });
  if (!opened.ok()) {
    reports_.Fail(in.failure(), opened);
    return 1;
  }
  reports_.set_size(in.size());
  if (in.regular()) input_info_ = &in.info();

  // What the text begins with: an mbox's "From " line, or bare Base64.
  // (Of standard input, what has come so far may be less.)
  char head[256];
  std::string first;
  for (long got = 1; got > 0 && first.size() < sizeof head &&
                     first.find('\n') == std::string::npos;) {
    got = in.file()->ReadAt(head, sizeof head - first.size(), first.size());
    if (got > 0) first.append(head, got);
  }
  first = first.substr(0, first.find('\n'));
  if (!first.empty() && first.back() == '\r') first.pop_back();
  bare_base64_ = is_bare_base64(first, input_);
  mbox_ = !bare_base64_ && first.compare(0, 5, "From ") == 0;

  // Standard output takes one file: the one the mail holds, unless the
  // options choose.
  if (options_.sink && options_.choose.all() && !options_.list) {
    int files = Pass(in, PartWriter::kCount);
    if (files != 1 && !reports_.failed() && !in.cut() && in.arrival().ok()) {
      reports_.Fail(files == 0 ? "The mail holds no attachment."
                               : "The mail holds " + std::to_string(files) +
                                     " attachments; standard output takes "
                                     "one: choose it with --part, --type or "
                                     "--name.");
      return kExtractNotOneFile;
    }
  }
  if (!reports_.failed() && !in.cut() && in.arrival().ok())
    Pass(in, options_.list ? PartWriter::kList : PartWriter::kWrite);
  if (reports_.stopped() || in.stopped()) return kExtractStopped;
  // (No pass was made where standard input failed before its first line.)
  if (writer_ && writer_->stopped()) return 1;  // the sink has told why
  if (!in.arrival().ok())
    reports_.Fail(in.failure(), in.arrival());
  else if (in.cut())
    reports_.Fail(in.CutReport());
  else if (writer_ && !writer_->cut_read().ok())  // ENODATA from the disk
    reports_.Fail("Cannot read the file.", writer_->cut_read());
  return reports_.failed() ? 1 : 0;
}

int Extraction::Pass(MailInput& in, PartWriter::Mode mode) {
  counting_ = mode == PartWriter::kCount;
  names_ = std::make_unique<OutputNames>(
      options_.dir, options_.overwrite, *dir_,
      options_.extensions ? *options_.extensions : extensions_);
  if (input_info_) names_->set_input(*input_info_);
  writer_ = std::make_unique<PartWriter>(mode, options_, *names_, reports_,
                                         listener_, *dir_);
  if (bare_base64_) {
    writer_->TakeBareBase64(*in.file(), bare_base64_name(input_));
  } else {
    Status walked = WalkMail(in, mbox_, options_.messages, *this);
    // A cut input, or a copy of standard input that failed or was
    // stopped, is told once, below, whichever read met its end.
    if (!walked.ok() && !in.cut() && !writer_->stopped() && in.arrival().ok())
      reports_.Fail("Cannot read the file.", walked);
  }
  return writer_->files_chosen();
}

}  // namespace

int extract(const char* input, const ExtractOptions& options,
            Reporter& reporter, ExtractListener& listener, Disk& disk) {
  return Extraction(input, options, reporter, listener, disk).Run();
}
