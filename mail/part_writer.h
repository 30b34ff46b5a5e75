// PartWriter: the files of an extraction, written, listed or counted: a
// part's body decoded (Base64 by the engine's decoder, quoted-printable by
// GMime's filter, any other as it stands; in an mbox, ">From " lines
// unquoted), the uuencoded blocks in a part, a forwarded message whole, a
// message's own text when asked, and a bare Base64 text. Only the files
// that the options choose (ExtractOptions::choose) are taken. A file
// written goes into an Output and lands whole under its name, or a free
// alternative (OutputNames); or its bytes go to the options' sink.
#ifndef TARVIK_MAIL_PART_WRITER_H_
#define TARVIK_MAIL_PART_WRITER_H_

#include <memory>
#include <string>

#include "engine/disk.h"
#include "engine/output.h"
#include "engine/stream.h"
#include "mail/extract.h"
#include "mail/extract_reports.h"
#include "mail/output_names.h"
#include "mail/walk.h"

class PartWriter {
 public:
  // What becomes of each file chosen.
  enum Mode {
    kWrite,  // written (into the output directory, or to the sink)
    kList,   // listed to the listener, with the bytes it decodes to
    kCount,  // counted (files_chosen), nothing decoded, nothing told
  };

  // Every argument outlives the writer; `disk` leads from the output
  // directory (Disk::OpenDirectory), where the files are made by name.
  PartWriter(Mode mode, const ExtractOptions& options, OutputNames& names,
             ExtractReports& reports, ExtractListener& listener, Disk& disk)
      : mode_(mode),
        options_(options),
        names_(names),
        reports_(reports),
        listener_(listener),
        disk_(disk),
        streams_(&disk) {}

  // Takes the file of `part` (or of each uuencoded block in it), which
  // stands in an mbox when `mbox`. A failure is reported, and the part's
  // file is not written. REQUIRES: !stopped().
  void Take(const WalkedPart& part, bool mbox);

  // Takes the Base64 text `file` decoded, as `name`. REQUIRES: !stopped().
  void TakeBareBase64(File& file, const std::string& name);

  // The sink refused bytes, or the reporter asked to stop (ExtractReports::
  // stopped): the extraction is over, the file being written removed.
  bool stopped() const { return stopped_ || reports_.stopped(); }
  // The files chosen so far.
  int files_chosen() const { return chosen_; }

  // A read that met the end of the input before its size (ENODATA): the
  // part's file was not written, and nothing was reported, since the
  // extraction tells of a cut input once. ok when there was none.
  Status cut_read() const { return cut_read_; }

  // The path of the file that was written last since ClearLast() (its
  // name, for the sink); "" for none.
  const std::string& last() const { return last_; }
  void ClearLast() { last_.clear(); }

 private:
  // What the writer knows of `part`, for its files.
  static PartListing Describe(const WalkedPart& part);
  // The name of a forwarded message's file: its own name, its Subject with
  // ".eml", or "message-N.eml".
  std::string MessageName(const WalkedPart& part);

  // Starts the file `info` (its name set) when the options choose it.
  // Returns false when they do not, or when it cannot be written (then
  // reported); its bytes are then not to be given.
  bool Begin(const PartListing& info);
  // Gives the current file's next `n` bytes. Returns false when the sink
  // refused them (stopped()).
  bool Give(const void* p, size_t n);
  // Ends the current file: lands it, lists it or counts it. `damage`,
  // when not empty, is what a warning says of a file that landed, after
  // its name.
  void End(const std::string& damage);
  // Drops the current file, which its read left incomplete.
  void Drop() { out_.reset(); }

  // Gives the body `raw` decoded from `encoding`. Returns false when the
  // body could not be read (reported) or the sink stopped; `*whole` tells
  // whether Base64 data ended whole.
  bool Decode(GMimeStream* raw, GMimeContentEncoding encoding, bool mbox,
              bool* whole);
  // Takes the uuencoded blocks ("begin 644 name" ... "end") of `raw`, each
  // a file named `header_name`, or else by its begin line; `info` tells
  // their part. A block whose data are damaged (UuBlock) or end without
  // "end" lands with what could be decoded, and a warning names its file.
  void Uuencoded(GMimeStream* raw, const std::string& header_name,
                 PartListing info);
  // Reports a failed read of the mail, but one of a cut input (cut_read).
  void ReadFailed(Status why);
  // An output for the file `name`, or nullptr after a failure.
  std::unique_ptr<Output> Start(const std::string& name);
  // Writes it out under `name` or a free alternative; returns the name it
  // took, or "" after a failure.
  std::string Land(std::unique_ptr<Output> out, const std::string& name);

  const Mode mode_;
  const ExtractOptions& options_;
  OutputNames& names_;
  ExtractReports& reports_;
  ExtractListener& listener_;
  Disk& disk_;
  StreamTable streams_;
  std::string last_;
  Status cut_read_;
  bool stopped_ = false;
  int chosen_ = 0;
  int messages_ = 0;  // forwarded messages named so far, for message-N
  // The current file: what it is, and in kWrite to files, its output.
  PartListing file_;
  std::unique_ptr<Output> out_;
};

#endif  // TARVIK_MAIL_PART_WRITER_H_
