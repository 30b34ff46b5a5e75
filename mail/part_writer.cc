// Taking a part's file: the transfer encoding undone piece by piece, the
// bytes into an Output landed under a free name, to the sink, or counted.
#include "mail/part_writer.h"

#include <cerrno>
#include <memory>

#include "engine/base64_stream.h"
#include "mail/encoded_words.h"
#include "mail/file_stream.h"
#include "mail/gmime_ptr.h"
#include "mail/line_reader.h"
#include "mail/names.h"
#include "mail/uuencode.h"

namespace {

const size_t kChunk = 64 * 1024;
const char kCannotRead[] = "Cannot read the file.";
const char kShortBase64[] =
    " may be short: its Base64 data are damaged or end early.";

}  // namespace

PartListing PartWriter::Describe(const WalkedPart& part) {
  PartListing info;
  info.message = part.message;
  info.path = part.path;
  info.type = part.type;
  const char* encoding = g_mime_content_encoding_to_string(part.encoding);
  info.encoding = encoding ? encoding : "7bit";
  info.disposition = part.disposition;
  info.content_id = part.content_id;
  return info;
}

std::string PartWriter::MessageName(const WalkedPart& part) {
  ++messages_;
  // The name the mail gives it, as a message's file.
  if (!part.name.empty()) {
    const std::string& n = part.name;
    bool eml = n.size() > 4 && lower(n.substr(n.size() - 4)) == ".eml";
    return eml ? n : safe_name(n + ".eml");
  }
  // A Subject is no path: its slashes stay in the name.
  std::string subject = part.subject;
  for (char& c : subject)
    if (c == '/' || c == '\\') c = '_';
  std::string name = subject.empty() ? "" : safe_name(subject + ".eml");
  return name.empty() ? "message-" + std::to_string(messages_) + ".eml" : name;
}

void PartWriter::Take(const WalkedPart& part, bool mbox) {
  GMimeStream* raw = part.body;
  // The mail may end inside this part: then it is not the last file that
  // is cut, unless a uuencoded block in it is.
  last_.clear();
  PartListing info = Describe(part);
  GMimeContentEncoding encoding = part.encoding;
  if (part.forwarded) {
    if (!options_.messages) return;
    info.name = MessageName(part);
  } else if (part.text_body || encoding == GMIME_CONTENT_ENCODING_UUENCODE) {
    // The message's own text is a file when asked, and listed in any case;
    // uuencoded blocks in it, or in a uuencoded part, are files.
    if (part.text_body && (options_.text || mode_ == kList)) {
      PartListing text = info;
      text.name = options_.text ? names_.Next("", part.type) : "";
      bool whole = true;
      if (Begin(text)) {
        if (!Decode(raw, encoding, mbox, &whole)) return Drop();
        End(whole ? "" : kShortBase64);
      }
      if (stopped_) return;
      g_mime_stream_reset(raw);
    }
    return Uuencoded(raw, part.text_body ? "" : part.name, info);
  } else {
    info.name = names_.Next(part.name, part.type);
  }
  if (!Begin(info)) return;
  bool whole = true;
  if (!Decode(raw, encoding, mbox, &whole)) return Drop();
  End(whole ? "" : kShortBase64);
}

bool PartWriter::Decode(GMimeStream* raw, GMimeContentEncoding encoding,
                        bool mbox, bool* whole) {
  if (mode_ == kList && options_.names_only) return true;
  // Left uninitialised: only what a read filled is used.
  std::unique_ptr<char[]> in(new char[kChunk]);
  std::unique_ptr<unsigned char[]> decoded(
      new unsigned char[Base64Stream::MaxOutput(kChunk)]);
  Base64Stream base64;
  GPtr<GMimeFilter> filter;
  if (encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE)
    filter.reset(g_mime_filter_basic_new(encoding, FALSE));
  // One piece of the body, as it stands in the mail, decoded and given.
  auto take = [&](char* p, size_t n) {
    if (encoding == GMIME_CONTENT_ENCODING_BASE64)
      return Give(
          decoded.get(),
          base64.Decode(reinterpret_cast<unsigned char*>(p), n, decoded.get()));
    if (filter) {
      char* o;
      size_t olen, opre;
      g_mime_filter_filter(filter.get(), p, n, 0, &o, &olen, &opre);
      return Give(o, olen);
    }
    return Give(p, n);
  };
  if (mbox && encoding != GMIME_CONTENT_ENCODING_BASE64) {
    // In an mbox a line that begins with "From " was written as ">From ",
    // and one with ">From " as ">>From ": each loses one ">".
    LineReader lines(raw);
    std::string line;
    bool starts;
    for (long count = 1; lines.Next(&line, &starts); ++count) {
      if (count % 4096 == 0 && !reports_.Progress(g_mime_stream_tell(raw)))
        return false;
      size_t gt = line.find_first_not_of('>');
      bool quoted = starts && gt > 0 && gt != std::string::npos &&
                    line.compare(gt, 5, "From ") == 0;
      if (!take(&line[quoted ? 1 : 0], line.size() - (quoted ? 1 : 0)))
        return false;
    }
    if (!lines.status().ok()) {
      ReadFailed(lines.status());
      return false;
    }
  } else {
    for (;;) {
      ssize_t n = g_mime_stream_read(raw, in.get(), kChunk);
      // A part's stream ends with -1 as well as 0.
      if (n < 0 && !g_mime_stream_eos(raw)) {
        ReadFailed(Status::Error(TakeFileStreamError(raw)));
        return false;
      }
      if (n <= 0) break;
      if (!take(in.get(), static_cast<size_t>(n)) ||
          !reports_.Progress(g_mime_stream_tell(raw)))
        return false;
    }
  }
  if (encoding == GMIME_CONTENT_ENCODING_BASE64) {
    unsigned char last[2];
    if (!Give(last, base64.Finish(last))) return false;
    *whole = base64.whole();
  } else if (filter) {
    char* o;
    size_t olen, opre;
    g_mime_filter_complete(filter.get(), nullptr, 0, 0, &o, &olen, &opre);
    if (!Give(o, olen)) return false;
  }
  return true;
}

void PartWriter::Uuencoded(GMimeStream* raw, const std::string& header_name,
                           PartListing info) {
  LineReader lines(raw);
  std::string line, name, bytes;
  info.encoding = "x-uuencode";
  while (lines.Next(&line)) {
    if (!uu_begin(line, &name)) continue;
    name = safe_name(name);
    if (!header_name.empty()) name = header_name;
    info.name = names_.Next(name, "application/octet-stream");
    // A block that is not taken is still read past.
    const bool taken = Begin(info);
    bool ended = false;
    UuBlock block;
    for (long count = 1; lines.Next(&line); ++count) {
      if (line.compare(0, 3, "end") == 0) {
        ended = true;
        break;
      }
      if (count % 4096 == 0 && !reports_.Progress(g_mime_stream_tell(raw)))
        return Drop();
      if (!taken) continue;
      bytes.clear();
      block.Decode(line, &bytes);
      if (!Give(bytes.data(), bytes.size())) return Drop();
    }
    if (!lines.status().ok()) {
      Drop();  // the block's temporary goes with it
      break;
    }
    if (!taken) continue;
    if (!ended)
      End(block.damaged()
              ? " may be short: its uuencoded data are damaged and end early."
              : " may be short: its uuencoded data end early.");
    else
      End(block.damaged() ? " may be damaged: its uuencoded data are damaged."
                          : "");
  }
  if (!lines.status().ok()) ReadFailed(lines.status());
}

void PartWriter::TakeBareBase64(File& file, const std::string& name) {
  PartListing info;
  info.path = "1";
  info.type = "application/octet-stream";
  info.encoding = "base64";
  info.name = names_.Next(name, "");
  if (!Begin(info)) return;
  if (mode_ == kList && options_.names_only) return End("");
  std::unique_ptr<unsigned char[]> in(new unsigned char[kChunk]);
  std::unique_ptr<unsigned char[]> decoded(
      new unsigned char[Base64Stream::MaxOutput(kChunk)]);
  Base64Stream base64;
  for (long long at = 0;;) {
    long n = file.ReadAt(in.get(), kChunk, at);
    if (n < 0) {
      ReadFailed(Status::Error(errno));
      return Drop();
    }
    if (n == 0) break;
    at += n;
    if (!Give(decoded.get(), base64.Decode(in.get(), n, decoded.get())) ||
        !reports_.Progress(at))
      return Drop();
  }
  unsigned char last[2];
  if (!Give(last, base64.Finish(last))) return Drop();
  End(base64.whole() ? "" : kShortBase64);
}

bool PartWriter::Begin(const PartListing& info) {
  if (!options_.choose.Chooses(info.message, info.path, info.type, info.name))
    return false;
  if (mode_ == kCount) {
    ++chosen_;
    return false;
  }
  file_ = info;
  file_.size = 0;
  if (mode_ == kWrite && !options_.sink) {
    out_ = Start(info.name);
    if (!out_) return false;
  }
  return true;
}

bool PartWriter::Give(const void* p, size_t n) {
  file_.size += n;
  if (out_) {
    out_->stream()->Write(p, n);
  } else if (mode_ == kWrite && n > 0 && !options_.sink->Take(p, n)) {
    stopped_ = true;
    return false;
  }
  return true;
}

void PartWriter::End(const std::string& damage) {
  ++chosen_;
  if (mode_ == kList) {
    if (!file_.name.empty()) {
      file_.name = names_.Free(file_.name);
      names_.Take(file_.name);
    }
    listener_.Listed(file_);
    return;
  }
  if (options_.sink) {
    last_ = file_.name;
    listener_.Wrote(file_);  // its bytes went to the sink: no path
  } else {
    file_.name = Land(std::move(out_), file_.name);
    if (file_.name.empty()) return;
    file_.file = last_ = names_.PathOf(file_.name);
    listener_.Wrote(file_);
  }
  if (!damage.empty()) reports_.Warn(last_ + damage);
}

void PartWriter::ReadFailed(Status why) {
  // The input cut while it was read: told once, by the extraction.
  if (why.os_error() == ENODATA) {
    cut_read_ = why;
    return;
  }
  // A read that waited for standard input and was stopped: nothing more is
  // said.
  if (why.os_error() == EINTR && reports_.stopped()) return;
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
    if (landed.ok()) return free;
    // Taken meanwhile, by another process: the next free name. Any other
    // failure would fail for every name.
    if (options_.overwrite || landed.os_error() != EEXIST) break;
  }
  reports_.Fail("Cannot write " + names_.PathOf(name) + ".", landed);
  return "";
}
