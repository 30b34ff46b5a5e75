// Writing a part's file: the transfer encoding undone piece by piece, the
// bytes into an Output, and the Output landed under a free name.
#include "mail/part_writer.h"

#include <cerrno>
#include <memory>

#include "engine/base64_stream.h"
#include "mail/file_stream.h"
#include "mail/gmime_ptr.h"
#include "mail/line_reader.h"
#include "mail/names.h"
#include "mail/uuencode.h"

namespace {

const size_t kChunk = 64 * 1024;
const char kCannotRead[] = "Cannot read the file.";

}  // namespace

void PartWriter::Write(const WalkedPart& part, bool mbox) {
  GMimeStream* raw = part.body;
  // The mail may end inside this part: then it is not the last file that
  // is cut, unless a uuencoded block in it is.
  last_.clear();
  if (part.encoding == GMIME_CONTENT_ENCODING_UUENCODE || part.text_body) {
    // A uuencoded part, or uuencoded blocks inside a text body.
    Uuencoded(raw, part.text_body ? "" : part.name);
    return;
  }
  std::string name = names_.Next(part.name, part.type);
  std::unique_ptr<Output> out = Start(name);
  if (!out) return;
  Stream* s = out->stream();
  const GMimeContentEncoding encoding = part.encoding;
  // Left uninitialised: only what a read filled is used.
  std::unique_ptr<char[]> in(new char[kChunk]);
  std::unique_ptr<unsigned char[]> decoded(
      new unsigned char[Base64Stream::MaxOutput(kChunk)]);
  Base64Stream base64;
  GPtr<GMimeFilter> filter;
  if (encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE)
    filter.reset(g_mime_filter_basic_new(encoding, FALSE));
  // One piece of the body, as it stands in the mail, decoded and written.
  auto take = [&](char* p, size_t n) {
    if (encoding == GMIME_CONTENT_ENCODING_BASE64) {
      s->Write(decoded.get(), base64.Decode(reinterpret_cast<unsigned char*>(p),
                                            n, decoded.get()));
    } else if (filter) {
      char* o;
      size_t olen, opre;
      g_mime_filter_filter(filter.get(), p, n, 0, &o, &olen, &opre);
      s->Write(o, olen);
    } else {
      s->Write(p, n);
    }
  };
  if (mbox && encoding != GMIME_CONTENT_ENCODING_BASE64) {
    // In an mbox a line that begins with "From " was written as ">From ",
    // and one with ">From " as ">>From ": each loses one ">".
    LineReader lines(raw);
    std::string line;
    bool starts;
    for (long count = 1; lines.Next(&line, &starts); ++count) {
      if (count % 4096 == 0) reports_.Progress(g_mime_stream_tell(raw));
      size_t gt = line.find_first_not_of('>');
      bool quoted = starts && gt > 0 && gt != std::string::npos &&
                    line.compare(gt, 5, "From ") == 0;
      take(&line[quoted ? 1 : 0], line.size() - (quoted ? 1 : 0));
    }
    if (!lines.status().ok()) {
      ReadFailed(lines.status());
      return;  // the part's temporary goes with `out`
    }
  } else {
    for (;;) {
      ssize_t n = g_mime_stream_read(raw, in.get(), kChunk);
      // A part's stream ends with -1 as well as 0.
      if (n < 0 && !g_mime_stream_eos(raw)) {
        ReadFailed(Status::Error(TakeFileStreamError(raw)));
        return;
      }
      if (n <= 0) break;
      take(in.get(), static_cast<size_t>(n));
      reports_.Progress(g_mime_stream_tell(raw));
    }
  }
  if (encoding == GMIME_CONTENT_ENCODING_BASE64) {
    unsigned char last[2];
    s->Write(last, base64.Finish(last));
  } else if (filter) {
    char* o;
    size_t olen, opre;
    g_mime_filter_complete(filter.get(), nullptr, 0, 0, &o, &olen, &opre);
    s->Write(o, olen);
  }
  std::string landed = Land(std::move(out), name);
  if (!landed.empty() && encoding == GMIME_CONTENT_ENCODING_BASE64 &&
      !base64.whole())
    reports_.Warn(landed +
                  " may be short: its Base64 data are damaged or end early.");
}

void PartWriter::Uuencoded(GMimeStream* raw, const std::string& header_name) {
  LineReader lines(raw);
  std::string line, name, bytes;
  while (lines.Next(&line)) {
    if (!uu_begin(line, &name)) continue;
    name = safe_name(name);
    if (!header_name.empty()) name = header_name;
    name = names_.Next(name, "application/octet-stream");
    std::unique_ptr<Output> out = Start(name);
    if (!out) return;
    bool ended = false;
    UuBlock block;
    while (lines.Next(&line)) {
      if (line.compare(0, 3, "end") == 0) {
        ended = true;
        break;
      }
      bytes.clear();
      block.Decode(line, &bytes);
      out->stream()->Write(bytes.data(), bytes.size());
    }
    if (!lines.status().ok()) break;  // the block's temporary goes with `out`
    std::string landed = Land(std::move(out), name);
    if (landed.empty()) continue;
    if (!ended)
      reports_.Warn(landed + (block.damaged()
                                  ? " may be short: its uuencoded data are "
                                    "damaged and end early."
                                  : " may be short: its uuencoded data end "
                                    "early."));
    else if (block.damaged())
      reports_.Warn(landed +
                    " may be damaged: its uuencoded data are damaged.");
  }
  if (!lines.status().ok()) ReadFailed(lines.status());
}

void PartWriter::WriteBareBase64(File& file, const std::string& name) {
  std::unique_ptr<Output> out = Start(names_.Next(name, ""));
  if (!out) return;
  std::unique_ptr<unsigned char[]> in(new unsigned char[kChunk]);
  std::unique_ptr<unsigned char[]> decoded(
      new unsigned char[Base64Stream::MaxOutput(kChunk)]);
  Base64Stream base64;
  for (long long at = 0;;) {
    long n = file.ReadAt(in.get(), kChunk, at);
    if (n < 0) {
      ReadFailed(Status::Error(errno));
      return;
    }
    if (n == 0) break;
    at += n;
    out->stream()->Write(decoded.get(),
                         base64.Decode(in.get(), n, decoded.get()));
    reports_.Progress(at);
  }
  unsigned char last[2];
  out->stream()->Write(last, base64.Finish(last));
  std::string landed = Land(std::move(out), name);
  if (!landed.empty() && !base64.whole())
    reports_.Warn(landed +
                  " may be short: its Base64 data are damaged or end early.");
}

void PartWriter::ReadFailed(Status why) {
  // The input cut while it was read: told once, by the extraction.
  if (why.os_error() == ENODATA) {
    cut_read_ = why;
    return;
  }
  reports_.Fail(kCannotRead, why);
}

std::unique_ptr<Output> PartWriter::Start(const std::string& name) {
  auto out = std::make_unique<Output>(streams_, disk_);
  // Without --overwrite the file lands under a free name, as a new file.
  Status opened = options_.overwrite ? out->OpenFor(name, Stream::WRITE_BINARY)
                                     : out->OpenNew(name, Stream::WRITE_BINARY);
  if (!opened.ok()) {
    // No memory for the output's buffer is no fault of the file's.
    if (streams_.out_of_memory())
      reports_.Fail("Not enough memory.");
    else
      reports_.Fail("Cannot write " + names_.PathOf(name) + ".", opened);
    return nullptr;
  }
  return out;
}

std::string PartWriter::Land(std::unique_ptr<Output> out,
                             const std::string& name) {
  Status landed = out->Finish();
  if (!landed.ok()) {
    reports_.Fail("Cannot write " + names_.PathOf(name) + ".", landed);
    return "";
  }
  for (;;) {
    std::string free = names_.Free(name);
    names_.Take(free);
    // Without --overwrite the name must still be free when the file lands;
    // with it, a file from before is replaced, but never one of this run.
    landed = options_.overwrite ? out->Land(free.c_str())
                                : out->LandNew(free.c_str());
    if (landed.ok()) {
      last_ = names_.PathOf(free);
      listener_.Wrote(last_);
      return last_;
    }
    // Taken meanwhile, by another process: the next free name. Any other
    // failure would fail for every name.
    if (options_.overwrite || landed.os_error() != EEXIST) break;
  }
  reports_.Fail("Cannot write " + names_.PathOf(name) + ".", landed);
  return "";
}
