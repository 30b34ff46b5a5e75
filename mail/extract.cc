// extract: the input opened and parsed with GMime (a persistent, seekable
// stream, so that part bodies stay on disk), the parts walked depth first,
// each attachment decoded in pieces into an Output.
#include "mail/extract.h"

#include <fcntl.h>
#include <gmime/gmime.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base64_stream.h"
#include "engine/output.h"
#include "mail/names.h"
#include "mail/skeleton.h"

namespace {

const size_t kChunk = 64 * 1024;
// The longest skeleton parsed (mail/skeleton.h); a mail whose skeleton would
// be longer is parsed whole.
const size_t kSkeletonCap = 1 << 20;

// GMime is made ready once per process, before its first use.
void init_gmime() {
  static const bool done = (g_mime_init(), true);
  (void)done;
}

template <typename T>
struct Unref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <typename T>
using GPtr = std::unique_ptr<T, Unref<T>>;

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Lines of a GMime stream, read in chunks: each with its line end, a line
// longer than a chunk in pieces (so that memory stays flat); `*starts` tells
// whether a piece begins a line.
class LineReader {
 public:
  explicit LineReader(GMimeStream* s) : s_(s) {}
  bool Next(std::string* line, bool* starts = nullptr) {
    line->clear();
    if (starts) *starts = at_line_start_;
    for (;;) {
      if (pos_ == buf_.size()) {
        buf_.resize(kChunk);
        ssize_t n = g_mime_stream_read(s_, &buf_[0], kChunk);
        buf_.resize(n > 0 ? static_cast<size_t>(n) : 0);
        pos_ = 0;
        if (buf_.empty()) return !line->empty();
      }
      size_t lf = buf_.find('\n', pos_);
      size_t end = lf == std::string::npos ? buf_.size() : lf + 1;
      line->append(buf_, pos_, end - pos_);
      pos_ = end;
      at_line_start_ = lf != std::string::npos;
      if (at_line_start_ || line->size() >= kChunk) return true;
    }
  }

 private:
  GMimeStream* s_;
  std::string buf_;
  size_t pos_ = 0;
  bool at_line_start_ = true;
};

// The bytes of one uuencoded line ("M" and groups of 4 characters).
// False when the line is no uuencoded data.
bool uudecode_line(const std::string& line, std::string* out) {
  size_t end = line.find_last_not_of("\r\n");
  if (end == std::string::npos) return false;
  int n = (line[0] - 0x20) & 0x3F;
  size_t at = 1;
  for (int done = 0; done < n; at += 4) {
    unsigned char c[4];
    for (int k = 0; k < 4; ++k) {
      unsigned char ch =
          at + k <= end ? static_cast<unsigned char>(line[at + k]) : ' ';
      if (ch < 0x20 || ch > 0x60) return false;
      c[k] = static_cast<unsigned char>((ch - 0x20) & 0x3F);
    }
    unsigned char b[3] = {static_cast<unsigned char>(c[0] << 2 | c[1] >> 4),
                          static_cast<unsigned char>(c[1] << 4 | c[2] >> 2),
                          static_cast<unsigned char>(c[2] << 6 | c[3])};
    for (int k = 0; k < 3 && done < n; ++k, ++done)
      *out += static_cast<char>(b[k]);
  }
  return true;
}

// "begin 644 name": the name, or false.
bool uu_begin(const std::string& line, std::string* name) {
  if (line.compare(0, 6, "begin ") != 0) return false;
  size_t mode_end = line.find(' ', 6);
  if (mode_end == std::string::npos || mode_end == 6 || mode_end > 10)
    return false;
  for (size_t i = 6; i < mode_end; ++i)
    if (line[i] < '0' || line[i] > '7') return false;
  size_t end = line.find_last_not_of("\r\n");
  *name = end > mode_end ? line.substr(mode_end + 1, end - mode_end) : "";
  return true;
}

// `text` with its RFC 2047 encoded words decoded one by one (GMime joins
// adjacent words before decoding, which loses the second of two Base64
// words when the first ends in padding); blanks between two encoded words
// are dropped.
std::string decode_words(const std::string& text) {
  std::string out;
  bool after_word = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t start = text.find("=?", at);
    size_t q1 = start == std::string::npos ? start : text.find('?', start + 2);
    size_t q2 = q1 == std::string::npos ? q1 : text.find('?', q1 + 1);
    size_t end = q2 == std::string::npos ? q2 : text.find("?=", q2 + 1);
    if (end == std::string::npos) return out + text.substr(at);
    std::string between = text.substr(at, start - at);
    bool blank = between.find_first_not_of(" \t") == std::string::npos;
    if (!(after_word && blank)) out += between;
    std::string word = text.substr(start, end + 2 - start);
    char* decoded = g_mime_utils_header_decode_text(nullptr, word.c_str());
    out += decoded ? decoded : word;
    g_free(decoded);
    after_word = true;
    at = end + 2;
  }
  return out;
}

// The value of the parameter `param` of the header `header` of `object`
// when it is a quoted string that holds RFC 2047 encoded words, unquoted
// and decoded; "" otherwise. GMime leaves such a value (which RFC 2047 does
// not allow, but clients write) half decoded when its words are folded, and
// takes a backslash in the decoded text for a quoting one.
std::string encoded_words_param(GMimeObject* object, const char* header,
                                const char* param) {
  GMimeHeaderList* list = g_mime_object_get_header_list(object);
  GMimeHeader* h = list ? g_mime_header_list_get_header(list, header) : nullptr;
  const char* raw = h ? g_mime_header_get_raw_value(h) : nullptr;
  if (!raw || !std::strstr(raw, "=?")) return "";
  // The RFC 2231 form of the parameter, which GMime decodes, comes first.
  if (lower(raw).find(std::string(param) + "*") != std::string::npos) return "";
  std::string v;
  for (const char* p = raw; *p; ++p)
    if (*p != '\r' && *p != '\n') v += *p;  // unfolded
  std::string key = lower(v), want = std::string(param) + "=";
  for (size_t at = key.find(want); at != std::string::npos;
       at = key.find(want, at + 1)) {
    if (at > 0 && key[at - 1] != ';' && key[at - 1] != ' ' &&
        key[at - 1] != '\t')
      continue;
    size_t q = at + want.size();
    while (q < v.size() && (v[q] == ' ' || v[q] == '\t')) ++q;
    if (q >= v.size() || v[q] != '"') return "";
    std::string quoted;
    for (++q; q < v.size() && v[q] != '"'; ++q) {
      if (v[q] == '\\' && q + 1 < v.size()) ++q;
      quoted += v[q];
    }
    if (quoted.find("=?") == std::string::npos) return "";
    return decode_words(quoted);
  }
  return "";
}

class Extraction {
 public:
  Extraction(const char* input, const ExtractOptions& o, Reporter& r,
             ExtractListener& l, Disk& d)
      : input_(input),
        options_(o),
        reporter_(r),
        listener_(l),
        disk_(d),
        streams_(&d) {}

  int Run();

 private:
  // `error`: the errno value behind the failure, 0 for none.
  void Fail(const std::string& text, int error = 0) {
    reporter_.Report(Reporter::kFailure, text.c_str(), input_, false, error);
    failed_ = true;
  }
  void Warn(const std::string& text) {
    reporter_.Report(Reporter::kWarning, text.c_str(), input_, false, 0);
  }
  // How far the bodies have been read: to `at` in the input (a part's
  // stream tells its place in the whole input).
  void Advanced(long long at) { reporter_.Progress(at, size_); }

  int OpenInput();
  int Spool(int from, const char* what);
  // The body of `part` as it stands in the mail (nullptr: none).
  GPtr<GMimeStream> Body(GMimePart* part);
  void Visit(GMimeObject* object, const std::string& path);
  void Part(GMimePart* part, const std::string& path);
  // The uuencoded blocks ("begin 644 name" ... "end") of `raw`, each a file
  // named `header_name`, or else by its begin line.
  void Uuencoded(GMimeStream* raw, const std::string& header_name);
  void BareBase64(int fd);

  // An output for the file `name` (made safe), or nullptr after a failure.
  std::unique_ptr<Output> Start(const std::string& name);
  // Writes it out under `name` or a free alternative (FreeName); returns
  // the path it took, or "" after a failure.
  std::string Land(std::unique_ptr<Output> out, const std::string& name);
  // `name`, or the first "name (k).ext" that no file of this run has and,
  // without --overwrite, no file in the directory; "" if none is found.
  std::string FreeName(const std::string& name) const;
  std::string PathOf(const std::string& name) const {
    return options_.dir == "." ? name : options_.dir + "/" + name;
  }

  const char* input_;
  const ExtractOptions& options_;
  Reporter& reporter_;
  ExtractListener& listener_;
  Disk& disk_;
  StreamTable streams_;
  GMimeStream* mail_ = nullptr;  // the input, while it is parsed
  long long size_ = -1;          // of the input, in bytes
  Skeleton skeleton_;
  bool skeletal_ = false;  // the parser reads skeleton_, not mail_
  int message_ = 0;
  bool truncated_ = false;  // the parser met the end inside a message
  bool too_deep_ = false;   // it skipped parts nested too deep
  std::string last_name_;   // of the file written last, in that message
  int files_ = 0;  // written (or listed) so far, for the names of parts
                   // without one
  bool failed_ = false;
  bool mbox_ = false;
  std::set<std::string> taken_;  // the names this run has given
};

// Copies what `from` gives into an unnamed temporary file, since parsing
// needs to seek. Returns its descriptor at the start, or -1 after a failure.
int Extraction::Spool(int from, const char* what) {
  const char* tmp = getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {  // a file system without unnamed files
    std::string pattern = dir + "/.tarvik-XXXXXX";
    fd = mkostemp(&pattern[0], O_CLOEXEC);
    if (fd >= 0) unlink(pattern.c_str());
  }
  if (fd < 0) {
    Fail(std::string("Cannot read ") + what + " (" + strerror(errno) + ").");
    return -1;
  }
  std::vector<char> buf(kChunk);
  for (;;) {
    ssize_t n = read(from, buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || write(fd, buf.data(), n) != n) {
      Fail(std::string("Cannot read ") + what + " (" + strerror(errno) + ").");
      close(fd);
      return -1;
    }
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// Opens the input for reading; standard input, a pipe or a device is
// spooled. Returns the descriptor, or -1 after a failure.
int Extraction::OpenInput() {
  int fd;
  if (std::strcmp(input_, "-") == 0) return Spool(0, "standard input");
  fd = open(input_, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    fd = -1;
    errno = EISDIR;
  }
  if (fd < 0) {
    Fail(std::string("Cannot read the file (") + strerror(errno) + ").");
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (S_ISREG(st.st_mode)) return fd;
  // A pipe or a device cannot be read twice: it is spooled too.
  int spooled = Spool(fd, "the file");
  close(fd);
  return spooled;
}

int Extraction::Run() {
  FileInfo dir;
  if (!disk_.Stat(options_.dir.c_str(), true, &dir) ||
      dir.type != FileInfo::kDirectory) {
    Fail("Cannot write into " + options_.dir + " (not a directory).");
    return 1;
  }
  int fd = OpenInput();
  if (fd < 0) return 1;
  struct stat st;
  if (fstat(fd, &st) == 0) size_ = st.st_size;

  // What the text begins with: an mbox's "From " line, or bare Base64.
  char head[256];
  ssize_t got = pread(fd, head, sizeof head, 0);
  std::string first = got > 0 ? std::string(head, got) : "";
  first = first.substr(0, first.find('\n'));
  if (!first.empty() && first.back() == '\r') first.pop_back();
  // Bare Base64: a first line of symbols only, in whole groups, long as
  // Base64 lines are, or in a file named *.b64.
  std::string base = input_;
  bool b64_name =
      base.size() > 4 && lower(base.substr(base.size() - 4)) == ".b64";
  bool bare = first.size() >= 4 && first.size() % 4 == 0 &&
              (first.size() >= 40 || b64_name);
  for (char c : first)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
          (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '='))
      bare = false;
  if (bare) {
    BareBase64(fd);
    close(fd);
    return failed_ ? 1 : 0;
  }

  init_gmime();
  GPtr<GMimeStream> stream(g_mime_stream_fs_new(fd));  // owns fd
  mail_ = stream.get();
  // The parser reads the skeleton where it is short enough, else the mail.
  GPtr<GMimeStream> parsed;
  skeletal_ = skeleton_.Build(fd, kSkeletonCap);
  if (skeletal_) {
    const std::string& text = skeleton_.text();
    parsed.reset(g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
  }
  GPtr<GMimeParser> parser(
      g_mime_parser_new_with_stream(skeletal_ ? parsed.get() : mail_));
  g_mime_parser_set_persist_stream(parser.get(), TRUE);
  mbox_ = first.compare(0, 5, "From ") == 0;
  if (mbox_) g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MBOX);
  GMimeParserOptions* options = g_mime_parser_options_new();
  g_mime_parser_options_set_warning_callback(
      options,
      [](gint64, GMimeParserWarning code, const gchar*, gpointer self) {
        Extraction* x = static_cast<Extraction*>(self);
        if (code == GMIME_WARN_TRUNCATED_MESSAGE) x->truncated_ = true;
        if (code == GMIME_CRIT_NESTING_OVERFLOW) x->too_deep_ = true;
      },
      this);
  do {
    truncated_ = false;
    last_name_.clear();
    GPtr<GMimeMessage> message(
        g_mime_parser_construct_message(parser.get(), options));
    if (!message) break;
    ++message_;
    if (GMimeObject* body = g_mime_message_get_mime_part(message.get()))
      Visit(body, "");
    // The message ends before its last boundary: its last part is cut.
    if (truncated_ && !last_name_.empty())
      Warn(last_name_ + " may be short: the mail ends inside it.");
    if (too_deep_)
      Warn("Parts nested deeper than the parser follows were not extracted.");
    too_deep_ = false;
  } while (mbox_ && !g_mime_parser_eos(parser.get()));
  g_mime_parser_options_free(options);
  return failed_ ? 1 : 0;
}

GPtr<GMimeStream> Extraction::Body(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  GMimeStream* parsed =
      content ? g_mime_data_wrapper_get_stream(content) : nullptr;
  if (!parsed) return nullptr;
  // With a persistent stream, a part's content is a piece of what the
  // parser read, bounded where its body starts and ends (-1: at the end).
  auto in_mail = [this](gint64 at) {
    return skeletal_ ? skeleton_.ToMail(at) : at;
  };
  return GPtr<GMimeStream>(g_mime_stream_substream(
      mail_, in_mail(parsed->bound_start), in_mail(parsed->bound_end)));
}

void Extraction::Visit(GMimeObject* object, const std::string& path) {
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* m = GMIME_MULTIPART(object);
    for (int i = 0; i < g_mime_multipart_get_count(m); ++i)
      Visit(g_mime_multipart_get_part(m, i),
            (path.empty() ? "" : path + ".") + std::to_string(i + 1));
  } else if (GMIME_IS_MESSAGE_PART(object)) {
    // A forwarded message: its attachments, not the message itself; its
    // parts are numbered below its own place.
    GMimeMessage* inner =
        g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    GMimeObject* body = inner ? g_mime_message_get_mime_part(inner) : nullptr;
    if (body && GMIME_IS_MULTIPART(body))
      Visit(body, path);
    else if (body)
      Visit(body, path.empty() ? "1" : path + ".1");
  } else if (GMIME_IS_PART(object)) {
    Part(GMIME_PART(object), path.empty() ? "1" : path);
  }
}

void Extraction::Part(GMimePart* part, const std::string& path) {
  GMimeContentType* ct = g_mime_object_get_content_type(GMIME_OBJECT(part));
  char* type_text = g_mime_content_type_get_mime_type(ct);
  std::string type = lower(type_text ? type_text : "application/octet-stream");
  g_free(type_text);
  // Content-Disposition's filename first, then Content-Type's name.
  GMimeObject* object = GMIME_OBJECT(part);
  std::string raw_name =
      encoded_words_param(object, "Content-Disposition", "filename");
  GMimeContentDisposition* disposition =
      g_mime_object_get_content_disposition(object);
  const char* from_disposition =
      disposition
          ? g_mime_content_disposition_get_parameter(disposition, "filename")
          : nullptr;
  if (raw_name.empty() && from_disposition) raw_name = from_disposition;
  if (raw_name.empty())
    raw_name = encoded_words_param(object, "Content-Type", "name");
  if (raw_name.empty()) {
    const char* n = g_mime_part_get_filename(part);
    raw_name = n ? n : "";
  }
  std::string name = safe_name(raw_name);
  GMimeContentEncoding encoding = g_mime_part_get_content_encoding(part);
  GPtr<GMimeStream> body = Body(part);
  GMimeStream* raw = body.get();
  if (!raw) return;

  bool attachment = g_mime_part_is_attachment(part);
  bool text_body =
      name.empty() && !attachment && type.compare(0, 5, "text/") == 0;
  const char* enc_text = g_mime_content_encoding_to_string(encoding);
  if (options_.list) {
    PartListing l;
    l.message = message_;
    l.path = path;
    l.type = type;
    l.encoding = enc_text ? enc_text : "7bit";
    l.size = g_mime_stream_length(raw);
    bool uu = encoding == GMIME_CONTENT_ENCODING_UUENCODE;
    if (!text_body && !uu) {
      l.name = FreeName(name.empty() ? fallback_name(files_ + 1, type) : name);
      taken_.insert(l.name);
      ++files_;
      listener_.Listed(l);
      return;
    }
    if (text_body) listener_.Listed(l);  // the text itself, not written
    // Each uuencoded block is a file.
    LineReader lines(raw);
    std::string line, block;
    while (lines.Next(&line)) {
      if (!uu_begin(line, &block)) continue;
      block = uu && !name.empty() ? name : safe_name(block);
      l.name = FreeName(
          block.empty() ? fallback_name(files_ + 1, "application/octet-stream")
                        : block);
      taken_.insert(l.name);
      ++files_;
      l.encoding = "x-uuencode";
      listener_.Listed(l);
    }
    return;
  }
  // The mail may end inside this part: then it is not the last file that
  // is cut, unless a uuencoded block in it is.
  last_name_.clear();
  if (encoding == GMIME_CONTENT_ENCODING_UUENCODE || text_body) {
    // A uuencoded part, or uuencoded blocks inside a text body.
    Uuencoded(raw, text_body ? "" : name);
    return;
  }
  if (name.empty()) name = fallback_name(files_ + 1, type);
  std::unique_ptr<Output> out = Start(name);
  if (!out) return;
  Stream* s = out->stream();
  std::vector<char> in(kChunk);
  std::vector<unsigned char> decoded(Base64Stream::MaxOutput(kChunk));
  Base64Stream base64;
  GPtr<GMimeFilter> filter;
  if (encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE)
    filter.reset(g_mime_filter_basic_new(encoding, FALSE));
  // One piece of the body, as it stands in the mail, decoded and written.
  auto take = [&](char* p, size_t n) {
    if (encoding == GMIME_CONTENT_ENCODING_BASE64) {
      s->Write(decoded.data(),
               base64.Decode(reinterpret_cast<unsigned char*>(p), n,
                             decoded.data()));
    } else if (filter) {
      char* o;
      size_t olen, opre;
      g_mime_filter_filter(filter.get(), p, n, 0, &o, &olen, &opre);
      s->Write(o, olen);
    } else {
      s->Write(p, n);
    }
  };
  if (mbox_ && encoding != GMIME_CONTENT_ENCODING_BASE64) {
    // In an mbox a line that begins with "From " was written as ">From ",
    // and one with ">From " as ">>From ": each loses one ">".
    LineReader lines(raw);
    std::string line;
    bool starts;
    for (long count = 1; lines.Next(&line, &starts); ++count) {
      if (count % 4096 == 0) Advanced(g_mime_stream_tell(raw));
      size_t gt = line.find_first_not_of('>');
      bool quoted = starts && gt > 0 && gt != std::string::npos &&
                    line.compare(gt, 5, "From ") == 0;
      take(&line[quoted ? 1 : 0], line.size() - (quoted ? 1 : 0));
    }
  } else {
    for (;;) {
      ssize_t n = g_mime_stream_read(raw, in.data(), in.size());
      // A part's stream ends with -1 as well as 0.
      if (n < 0 && !g_mime_stream_eos(raw)) {
        Fail(std::string("Cannot read the file (") + strerror(errno) + ").");
        return;  // the part's temporary goes with `out`
      }
      if (n <= 0) break;
      take(in.data(), static_cast<size_t>(n));
      Advanced(g_mime_stream_tell(raw));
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
    Warn(landed + " may be short: its Base64 data are damaged or end early.");
}

void Extraction::Uuencoded(GMimeStream* raw, const std::string& header_name) {
  LineReader lines(raw);
  std::string line, name, bytes;
  while (lines.Next(&line)) {
    if (!uu_begin(line, &name)) continue;
    name = safe_name(name);
    if (!header_name.empty()) name = header_name;
    if (name.empty())
      name = fallback_name(files_ + 1, "application/octet-stream");
    std::unique_ptr<Output> out = Start(name);
    if (!out) return;
    bool ended = false;
    while (lines.Next(&line)) {
      if (line.compare(0, 3, "end") == 0) {
        ended = true;
        break;
      }
      bytes.clear();
      if (uudecode_line(line, &bytes))
        out->stream()->Write(bytes.data(), bytes.size());
    }
    std::string landed = Land(std::move(out), name);
    if (!landed.empty() && !ended)
      Warn(landed + " may be short: its uuencoded data end early.");
  }
}

void Extraction::BareBase64(int fd) {
  // The file's name without ".b64", or with ".bin" added.
  std::string base = std::strcmp(input_, "-") == 0 ? "stdin" : input_;
  size_t slash = base.rfind('/');
  if (slash != std::string::npos) base.erase(0, slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0 && lower(base.substr(dot)) == ".b64")
    base.erase(dot);
  else
    base += ".bin";
  std::string name = safe_name(base);
  if (name.empty()) name = fallback_name(1, "application/octet-stream");
  if (options_.list) {
    PartListing l;
    l.message = 1;
    l.path = "1";
    l.type = "application/octet-stream";
    l.encoding = "base64";
    l.name = FreeName(name);
    struct stat st;
    l.size = fstat(fd, &st) == 0 ? st.st_size : 0;
    listener_.Listed(l);
    return;
  }
  std::unique_ptr<Output> out = Start(name);
  if (!out) return;
  std::vector<unsigned char> in(kChunk),
      decoded(Base64Stream::MaxOutput(kChunk));
  Base64Stream base64;
  for (;;) {
    ssize_t n = read(fd, in.data(), in.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(std::string("Cannot read the file (") + strerror(errno) + ").");
      return;
    }
    if (n == 0) break;
    out->stream()->Write(decoded.data(),
                         base64.Decode(in.data(), n, decoded.data()));
    Advanced(lseek(fd, 0, SEEK_CUR));
  }
  unsigned char last[2];
  out->stream()->Write(last, base64.Finish(last));
  std::string landed = Land(std::move(out), name);
  if (!landed.empty() && !base64.whole())
    Warn(landed + " may be short: its Base64 data are damaged or end early.");
}

std::unique_ptr<Output> Extraction::Start(const std::string& name) {
  ++files_;
  auto out = std::make_unique<Output>(streams_, disk_);
  // Without --overwrite the file lands under a free name, as a new file.
  std::string target = PathOf(name);
  bool opened = options_.overwrite ? out->OpenFor(target, Stream::WRITE_BINARY)
                                   : out->OpenNew(target, Stream::WRITE_BINARY);
  if (!opened) {
    Fail("Cannot write " + PathOf(name) + ".", out->os_error());
    return nullptr;
  }
  return out;
}

std::string Extraction::FreeName(const std::string& name) const {
  for (int k = 0; k < 10000; ++k) {
    std::string candidate = k == 0 ? name : numbered_name(name, k);
    FileInfo there;
    if (taken_.count(candidate)) continue;
    if (!options_.overwrite &&
        disk_.Stat(PathOf(candidate).c_str(), false, &there))
      continue;
    return candidate;
  }
  return "";
}

std::string Extraction::Land(std::unique_ptr<Output> out,
                             const std::string& name) {
  if (out->Finish() != 0) {
    Fail("Cannot write " + PathOf(name) + ".", out->os_error());
    return "";
  }
  for (;;) {
    std::string free = FreeName(name);
    if (free.empty()) break;
    taken_.insert(free);
    std::string landed = PathOf(free);
    // Without --overwrite the name must still be free when the file lands;
    // with it, a file from before is replaced, but never one of this run.
    if ((options_.overwrite ? out->Land(landed.c_str())
                            : out->LandNew(landed.c_str())) == 0) {
      last_name_ = landed;
      listener_.Wrote(landed);
      return landed;
    }
    if (options_.overwrite) break;
  }
  Fail("Cannot write " + PathOf(name) + ".", out->os_error());
  return "";
}

}  // namespace

int extract(const char* input, const ExtractOptions& options,
            Reporter& reporter, ExtractListener& listener, Disk& disk) {
  Extraction x(input, options, reporter, listener, disk);
  return x.Run();
}
