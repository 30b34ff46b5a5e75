// PartWriter: the files of an extraction, written: a part's body decoded
// (Base64 by the engine's decoder, quoted-printable by GMime's filter, any
// other as it stands; in an mbox, ">From " lines unquoted), the uuencoded
// blocks in a part, and a bare Base64 text. Each file goes into an Output
// and lands whole under its name, or a free alternative (OutputNames).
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
  // Every argument outlives the writer; `disk` leads from the output
  // directory (Disk::OpenDirectory), where the files are made by name.
  PartWriter(const ExtractOptions& options, OutputNames& names,
             ExtractReports& reports, ExtractListener& listener, Disk& disk)
      : options_(options),
        names_(names),
        reports_(reports),
        listener_(listener),
        disk_(disk),
        streams_(&disk) {}

  // Writes the file of `part` (or of each uuencoded block in it), which
  // stands in an mbox when `mbox`. A failure is reported, and the part's
  // file is not written.
  void Write(const WalkedPart& part, bool mbox);

  // Writes the Base64 text `file` decoded, as `name`.
  void WriteBareBase64(File& file, const std::string& name);

  // A read that met the end of the input before its size (ENODATA): the
  // part's file was not written, and nothing was reported, since the
  // extraction tells of a cut input once. ok when there was none.
  Status cut_read() const { return cut_read_; }

  // The path of the file that landed last since ClearLast(); "" for none.
  const std::string& last() const { return last_; }
  void ClearLast() { last_.clear(); }

 private:
  // An output for the file `name`, or nullptr after a failure.
  std::unique_ptr<Output> Start(const std::string& name);
  // Writes it out under `name` or a free alternative; returns the path it
  // took, or "" after a failure.
  std::string Land(std::unique_ptr<Output> out, const std::string& name);
  // Reports a failed read of the mail, but one of a cut input (cut_read).
  void ReadFailed(Status why);
  // The uuencoded blocks ("begin 644 name" ... "end") of `raw`, each a file
  // named `header_name`, or else by its begin line. A block whose data are
  // damaged (UuBlock) or end without "end" lands with what could be
  // decoded, and a warning names its file.
  void Uuencoded(GMimeStream* raw, const std::string& header_name);

  const ExtractOptions& options_;
  OutputNames& names_;
  ExtractReports& reports_;
  ExtractListener& listener_;
  Disk& disk_;
  StreamTable streams_;
  std::string last_;
  Status cut_read_;
};

#endif  // TARVIK_MAIL_PART_WRITER_H_
