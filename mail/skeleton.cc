// Skeleton: the mail read in blocks and taken line by line (a line longer
// than a block in pieces) by a small state machine that tells a header
// from a body as the parser will, keeps what the parser needs and leaves
// out or cuts the rest, noting each place where the skeleton and the mail
// part.
#include "mail/skeleton.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/line_shapes.h"
#include "engine/symbols_simd.h"

namespace {

const size_t kBlock = 256 * 1024;
// The closing boundary lines kept after a message's parts were cut, so
// that the parser still sees its multiparts end.
const int kMaxClosings = 100;

bool begins(const char* p, size_t n, const char* s) {
  size_t k = std::strlen(s);
  return n >= k && std::memcmp(p, s, k) == 0;
}

std::string ascii_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A line of a body that is nothing to the parser wherever it stands: no
// header field nor its fold (no ":", no blank first), no blank line, no
// boundary, no "From " line (no "-" first). Base64 lines are such.
bool inert(const char* p, size_t n) {
  if (n == 0 || p[0] == ' ' || p[0] == '\t' || p[0] == '-' || p[0] == '\r' ||
      begins(p, n, "From "))
    return false;
  return std::memchr(p, ':', n) == nullptr;
}

// "type/subtype" of token characters: a content type the parser takes as
// it is written (another may be taken for a default, which in a digest is
// a message).
bool valid_type(const std::string& t) {
  size_t slash = t.find('/');
  if (slash == 0 || slash == std::string::npos || slash + 1 == t.size() ||
      t.find('/', slash + 1) != std::string::npos)
    return false;
  for (char ch : t) {
    unsigned char u = static_cast<unsigned char>(ch);
    if (u <= ' ' || u >= 0x7F || std::strchr("()<>@,;:\\\"[]?=", ch))
      return false;
  }
  return true;
}

// "--" and a word that ends with "--", blanks after it allowed: the end of
// a multipart.
bool closing_line(const char* p, size_t n) {
  while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t')) --n;
  return n >= 4 && p[n - 1] == '-' && p[n - 2] == '-';
}

}  // namespace

// The state of one Build. Offsets: `pending_` mail bytes have been passed
// over (left out, or replaced by fewer bytes) since the last byte kept; the
// next byte kept opens a gap where they are accounted.
class SkeletonBuilder {
 public:
  SkeletonBuilder(Skeleton& s, bool mbox)
      : s_(s), text_(s.text_), mbox_(mbox) {}

  // One piece of a line, `n` bytes at `p`: `first` when it begins the line,
  // `last` when it ends it (with its LF, or at the end of the mail).
  void Piece(const char* p, size_t n, bool first, bool last);
  // The end of the mail.
  void Finish();

  // Where the last line that began with "--" begins in the skeleton.
  size_t dash_start() const { return dash_start_; }
  // True once, after a header's blank line that began a body.
  bool TakeBodyStart() {
    bool began = body_began_;
    body_began_ = false;
    return began;
  }
  // The skeleton's text is final before this offset: up to the field
  // being read, which may still be mended.
  size_t FinalText() const { return in_field_ ? field_start_ : text_.size(); }
  // The mail's bytes before this offset are final in the skeleton: kept
  // before FinalText(), or left out of a body for good (the first lines of
  // a run, whose last lines may still be kept). Bytes passed over but not
  // yet told may be no body's, as after a cut.
  int64_t Settled() const {
    if (in_field_) return field_start_mail_;
    int64_t at = static_cast<int64_t>(text_.size()) + shift_;
    if (in_run_ && mode_ == kRun && run_follows_text_)
      at += std::max<int64_t>(0, run_bytes_ - static_cast<int64_t>(kHeld));
    return at;
  }
  // True when the next whole line that is inert belongs to the run of body
  // lines being left out.
  bool in_run() const { return state_ == kBody && in_run_ && mode_ == kRun; }
  // Whole lines of that run, `n` bytes at `p` ending with a line end, taken
  // at once.
  void RunLines(const char* p, size_t n) {
    blanks_ = 0;
    run_bytes_ += static_cast<int64_t>(n);
    Hold(p, n);
  }

 private:
  enum State { kStart, kHeader, kBody, kSkip };
  // What becomes of the pieces of the current line.
  enum Mode { kKeep, kDrop, kRun, kField };

  void StartLine(const char* c, size_t cn, bool whole);
  void DashLine(const char* c, size_t cn);
  void NewHeader(bool after_dash);
  void NewMessage();
  void EndHeader();
  void EndField();
  void EndRun();
  // Keeps a field's bytes within the limits; the rest is cut.
  void FieldBytes(const char* p, size_t n);
  void Append(const char* p, size_t n);
  void Drop(size_t n) { pending_ += static_cast<int64_t>(n); }
  void Flush();
  // The bytes at the end of the skeleton stand for `more` bytes more of
  // the mail than they are. The gap lies before their last byte, so that
  // the offset after them leads to the mail's byte after what they stand
  // for.
  void Replaced(int64_t more) {
    shift_ += more;
    s_.gaps_.push_back({static_cast<int64_t>(text_.size()) - 1, shift_});
  }
  // Holds the last bytes of the run from `n` bytes at `p`.
  void Hold(const char* p, size_t n) {
    size_t k = std::min(n, kHeld);
    held_.append(p + n - k, k);
    if (held_.size() > kHeld) held_.erase(0, held_.size() - kHeld);
  }
  void CutHere(Skeleton::Cut::Kind kind);
  // Notes a cut in the current header, once a header.
  void CutHeader() {
    if (!header_cut_) CutHere(Skeleton::Cut::kHeader);
    header_cut_ = true;
  }
  // Mends the Content-Type field that ends text_ from field_start_.
  void MendContentType();

  Skeleton& s_;
  std::string& text_;
  const bool mbox_;
  State state_ = kStart;
  Mode mode_ = kKeep;
  int64_t pending_ = 0;
  int64_t shift_ = 0;

  // The current line.
  bool line_kept_ = false;  // some of its content was kept
  size_t skip_ = 0;         // its first bytes, already kept renamed

  // The current header and field.
  bool after_dash_ = false;  // the header follows a boundary line
  int fields_ = 0;
  bool in_field_ = false;
  bool field_cut_ = false;
  bool header_cut_ = false;
  size_t field_bytes_ = 0;
  int params_ = 0;
  bool in_quotes_ = false;
  bool count_params_ = false;
  bool content_type_ = false;  // the field is Content-Type
  size_t field_start_ = 0;
  size_t gaps_at_field_start_ = 0;
  std::string type_;          // the header's content type, in small letters
  bool type_unsure_ = false;  // a Content-Type field that was cut

  // The current message.
  size_t header_bytes_ = 0;
  int parts_ = 0;
  int closings_ = 0;
  bool digest_ = false;  // it holds a multipart/digest
  // Its boundaries, each with the name it is given here ("": its own).
  struct Boundary {
    std::string boundary, name;
  };
  std::vector<Boundary> boundaries_;
  std::vector<Boundary> declared_;  // by the current header

  // The current run of body lines left out.
  int blanks_ = 0;  // blank lines in a row before this one
  bool in_run_ = false;
  int64_t run_bytes_ = 0;
  // Its last bytes: enough for its last two lines where they are short.
  static constexpr size_t kHeld = 2048;
  std::string held_;

  size_t dash_start_ = 0;
  bool body_began_ = false;
  // The message has a multipart whose boundary is not known here.
  bool count_every_dash_ = false;
  int64_t field_start_mail_ = 0;   // the mail's offset of field_start_
  bool run_follows_text_ = false;  // the run began where the text ends
};

void SkeletonBuilder::Flush() {
  if (pending_ == 0) return;
  shift_ += pending_;
  pending_ = 0;
  s_.gaps_.push_back({static_cast<int64_t>(text_.size()), shift_});
}

void SkeletonBuilder::Append(const char* p, size_t n) {
  if (n == 0) return;
  Flush();
  text_.append(p, n);
}

void SkeletonBuilder::CutHere(Skeleton::Cut::Kind kind) {
  Flush();
  s_.cuts_.push_back({static_cast<int64_t>(text_.size()), kind});
}

void SkeletonBuilder::NewMessage() {
  EndRun();
  EndField();
  header_bytes_ = 0;
  parts_ = 0;
  closings_ = 0;
  digest_ = false;
  count_every_dash_ = false;
  boundaries_.clear();
  declared_.clear();
  NewHeader(false);
}

void SkeletonBuilder::NewHeader(bool after_dash) {
  state_ = kHeader;
  after_dash_ = after_dash;
  fields_ = 0;
  in_field_ = false;
  header_cut_ = false;
  type_.clear();
  type_unsure_ = false;
  declared_.clear();  // a header that ends without a body declares none
}

void SkeletonBuilder::EndHeader() {
  EndField();
  boundaries_.insert(boundaries_.end(), declared_.begin(), declared_.end());
  declared_.clear();
  // A part of a digest is a message unless it says otherwise; a message's
  // body is a header again.
  // Where the type is in doubt, the body is taken for a header: a header's
  // lines are kept, so that costs only room.
  bool message = type_.compare(0, 7, "message") == 0 ||
                 (type_.empty() && after_dash_ && digest_) || type_unsure_ ||
                 (!type_.empty() && !valid_type(type_));
  if (message) {
    NewHeader(false);
  } else {
    state_ = kBody;
    body_began_ = true;
  }
}

void SkeletonBuilder::EndField() {
  if (!in_field_) return;
  in_field_ = false;
  if (!content_type_) return;
  if (!field_cut_ && s_.gaps_.size() == gaps_at_field_start_ && pending_ == 0)
    MendContentType();
  else
    type_unsure_ = count_every_dash_ = true;
}

void SkeletonBuilder::EndRun() {
  if (!in_run_) return;
  in_run_ = false;
  // The run's last lines are kept whole (of a line longer than is held,
  // its last two bytes and its end): at least one, and more until they
  // hold two bytes besides line ends, or three lines. The places the
  // parser reports (where a body starts; where it ends, before a boundary's
  // line end, or in an mbox before the blank line and the line end before
  // a "From " line, and where it reads CR LF lines a byte more before an
  // LF, taken for a CR) then lead back to the mail from either side of the
  // gap, and no line is made that the mail does not have. What is kept
  // never begins with "--".
  const size_t n = held_.size();
  const bool whole_run = static_cast<size_t>(run_bytes_) <= n;
  size_t keep = 0, lines = 0, content = 0;
  while (keep < n && lines < 3 && (lines == 0 || content < 2)) {
    // The line that ends at n - keep: its end, then its start.
    size_t end = n - keep;
    size_t eol = held_[end - 1] == '\n'
                     ? (end > 1 && held_[end - 2] == '\r' ? 2 : 1)
                     : 0;
    size_t lf =
        end - eol == 0 ? std::string::npos : held_.rfind('\n', end - eol - 1);
    size_t start = lf != std::string::npos ? lf + 1
                   : whole_run             ? 0
                                           : std::string::npos;
    if (start == std::string::npos) {
      // Longer than is held: its last two bytes.
      keep = std::min(n, keep + eol + 2);
      break;
    }
    content += end - eol - start;
    keep = n - start;
    ++lines;
  }
  keep = std::min<size_t>(keep, static_cast<size_t>(run_bytes_));
  while (keep < n && held_[n - keep] == '-' && held_[n - keep + 1] == '-')
    ++keep;
  Drop(static_cast<size_t>(run_bytes_) - keep);
  Append(held_.data() + held_.size() - keep, keep);
  held_.clear();
  run_bytes_ = 0;
}

void SkeletonBuilder::MendContentType() {
  std::string field = text_.substr(field_start_);
  size_t colon = field.find(':');
  if (colon == std::string::npos) return;
  size_t t = field.find_first_not_of(" \t\r\n", colon + 1);
  if (t == std::string::npos) return;
  size_t t_end = field.find_first_of("; \t\r\n(", t);
  if (t_end == std::string::npos) t_end = field.size();
  std::string type = ascii_lower(field.substr(t, t_end - t));
  // The parser takes blanks around the "/" as none.
  size_t value_end = field.find(';', t);
  std::string whole;
  for (size_t i = t; i < std::min(value_end, field.size()); ++i)
    if (!std::strchr(" \t\r\n", field[i])) whole += field[i];
  type_ = ascii_lower(whole);
  if (type_ == "multipart/digest") digest_ = true;
  if (type == "text" && type_ == "text") {
    // RFC 2045: a type without a subtype is no type; "text" means text.
    field.insert(t_end, "/plain");
    type_ = "text/plain";
    s_.mended_ = true;
  }
  // A boundary longer than the parser follows is given a short name here
  // and in its boundary lines.
  std::string low = ascii_lower(field);
  for (size_t at = low.find("boundary"); at != std::string::npos;
       at = low.find("boundary", at + 1)) {
    if (at == 0 || std::strchr("; \t\r\n", low[at - 1]) == nullptr) continue;
    size_t eq = low.find_first_not_of(" \t", at + 8);
    if (eq == std::string::npos || low[eq] != '=') continue;
    size_t v = low.find_first_not_of(" \t", eq + 1);
    if (v == std::string::npos) break;
    size_t v_end;
    if (field[v] == '"') {
      ++v;
      v_end = field.find('"', v);
      if (v_end == std::string::npos) break;
    } else {
      v_end = field.find_first_of("; \t\r\n", v);
      if (v_end == std::string::npos) v_end = field.size();
    }
    Boundary r{field.substr(v, v_end - v), ""};
    if (r.boundary.size() > Skeleton::kMaxBoundary) {
      r.name = "tarvik-long-boundary-" + std::to_string(boundaries_.size() + 1);
      field.replace(v, v_end - v, r.name);
      s_.mended_ = true;
    }
    // A boundary counts from the end of the header of its multipart.
    if (!r.boundary.empty() && type_.compare(0, 10, "multipart/") == 0)
      declared_.push_back(r);
    break;
  }
  if (type_.compare(0, 10, "multipart/") == 0 && declared_.empty())
    count_every_dash_ = true;
  int64_t longer = static_cast<int64_t>(field.size()) -
                   static_cast<int64_t>(text_.size() - field_start_);
  if (longer == 0) return;
  text_.replace(field_start_, std::string::npos, field);
  Replaced(-longer);
}

void SkeletonBuilder::FieldBytes(const char* p, size_t n) {
  size_t room = field_cut_
                    ? 0
                    : std::min(Skeleton::kMaxFieldBytes - field_bytes_,
                               Skeleton::kMaxMessageHeaderBytes -
                                   std::min(header_bytes_,
                                            Skeleton::kMaxMessageHeaderBytes));
  size_t take = std::min(room, n);
  if (count_params_) {
    for (size_t i = 0; i < take; ++i) {
      if (p[i] == '"') in_quotes_ = !in_quotes_;
      if (p[i] == ';' && !in_quotes_ && ++params_ > Skeleton::kMaxParams) {
        take = i;
        break;
      }
    }
  }
  Append(p, take);
  field_bytes_ += take;
  header_bytes_ += take;
  if (take > 0) line_kept_ = true;
  if (take < n) {
    Drop(n - take);
    // A quoted value cut short is closed, so that the parser does not take
    // the quote for a part of it.
    if (count_params_ && in_quotes_) {
      Append("\"", 1);
      Replaced(-1);
      in_quotes_ = false;
    }
    if (!field_cut_) {
      field_cut_ = true;
      CutHeader();
    }
  }
}

void SkeletonBuilder::DashLine(const char* c, size_t cn) {
  EndRun();
  EndField();
  dash_start_ = text_.size();
  bool closing = closing_line(c, cn);
  if (state_ == kSkip) {
    mode_ = closing && ++closings_ <= kMaxClosings ? kKeep : kDrop;
    return;
  }
  const Boundary* known = nullptr;
  for (const Boundary& r : boundaries_)
    if (cn >= 2 + r.boundary.size() &&
        std::memcmp(c + 2, r.boundary.data(), r.boundary.size()) == 0)
      known = &r;
  // Only a line that may be one of the message's boundaries begins a part:
  // other lines of dashes (SQL's comments, a diff's lines) are a body's
  // lines to the parser, however many. Where a multipart's boundary is not
  // known here (its Content-Type was cut, or says it in a way not read
  // here), every one counts.
  if ((known || count_every_dash_) &&
      (closing ? ++closings_ > Skeleton::kMaxParts
               : ++parts_ > Skeleton::kMaxParts)) {
    CutHere(Skeleton::Cut::kParts);
    state_ = kSkip;
    closings_ = 0;
    mode_ = closing ? kKeep : kDrop;
    if (closing) ++closings_;
    return;
  }
  // A header ends at a blank line only, or where one of the message's
  // boundaries begins the next part's header: the parser reads on through
  // other lines ("-----BEGIN PGP ...", "--" and words), and a closing
  // boundary, kept as a header's line, costs only room. In a body, a line
  // that may be one of the boundaries (any line of "--" and a word, where a
  // boundary is not known here) may begin a part's header: the lines after
  // it are kept until a blank line.
  if (!closing && (known || (state_ == kBody && count_every_dash_)))
    NewHeader(true);
  // The line is held to a field's limits.
  in_field_ = false;
  field_cut_ = false;
  field_bytes_ = 0;
  count_params_ = false;
  mode_ = kField;
  if (known && !known->name.empty()) {
    Append("--", 2);
    Append(known->name.data(), known->name.size());
    Replaced(static_cast<int64_t>(known->boundary.size()) -
             static_cast<int64_t>(known->name.size()));
    // What follows the boundary ("--", blanks) comes as the line's rest.
    skip_ = 2 + known->boundary.size();
  }
}

void SkeletonBuilder::StartLine(const char* c, size_t cn, bool whole) {
  line_kept_ = false;
  skip_ = 0;
  if (mbox_ && begins(c, cn, "From ")) {
    NewMessage();
    mode_ = kKeep;
    return;
  }
  if (state_ == kStart) {
    // Blank lines before the first header field are no part of the mail.
    if (whole && cn > 0 && std::all_of(c, c + cn, [](char ch) {
          return ch == ' ' || ch == '\t';
        })) {
      mode_ = kDrop;
      s_.mended_ = true;
      return;
    }
    NewMessage();
  }
  if (begins(c, cn, "--")) {
    DashLine(c, cn);
    return;
  }
  if (state_ == kSkip) {
    mode_ = kDrop;
    return;
  }
  if (state_ == kBody) {
    blanks_ = whole && cn == 0 ? blanks_ + 1 : 0;
    // Only a line that is nothing to the parser in a header either is left
    // out, so that a body taken for a header's start (or the reverse)
    // gives the parser the same structure all the same.
    if (!(blanks_ > 2 || (blanks_ == 0 && inert(c, cn)))) {
      EndRun();
      mode_ = kKeep;
      return;
    }
    if (!in_run_) {
      in_run_ = true;
      run_bytes_ = 0;
      held_.clear();
      run_follows_text_ = pending_ == 0;
    }
    mode_ = kRun;
    return;
  }
  // A header.
  if (whole && cn == 0) {
    mode_ = kKeep;
    EndHeader();
    return;
  }
  bool folded = cn > 0 && (c[0] == ' ' || c[0] == '\t');
  if (folded && in_field_) {
    mode_ = field_cut_ ? kDrop : kField;
    return;
  }
  EndField();
  in_field_ = true;
  field_cut_ = false;
  field_bytes_ = 0;
  params_ = 0;
  in_quotes_ = false;
  // The name before the ":", blanks after it dropped, as the parser takes
  // it.
  const char* colon = static_cast<const char*>(std::memchr(c, ':', cn));
  size_t name = colon ? static_cast<size_t>(colon - c) : 0;
  while (name > 0 && (c[name - 1] == ' ' || c[name - 1] == '\t')) --name;
  std::string field_name = ascii_lower(std::string(c, name));
  content_type_ = field_name == "content-type";
  count_params_ = field_name.compare(0, 8, "content-") == 0;
  if (++fields_ > Skeleton::kMaxFields ||
      header_bytes_ >= Skeleton::kMaxMessageHeaderBytes) {
    mode_ = kDrop;
    field_cut_ = true;
    CutHeader();
    return;
  }
  Flush();  // the field starts where its first byte is kept
  field_start_ = text_.size();
  field_start_mail_ = static_cast<int64_t>(field_start_) + shift_;
  gaps_at_field_start_ = s_.gaps_.size();
  mode_ = kField;
}

void SkeletonBuilder::Piece(const char* p, size_t n, bool first, bool last) {
  // The line end, kept whenever some of the line is.
  size_t eol = 0;
  if (last && n > 0 && p[n - 1] == '\n')
    eol = n > 1 && p[n - 2] == '\r' ? 2 : 1;
  const char* c = p;
  size_t cn = n - eol;
  if (first) StartLine(c, cn, last);
  if (first && skip_ > 0) {
    // A renamed boundary: its line goes on after the old name.
    c += std::min(skip_, cn);
    cn -= std::min(skip_, cn);
    line_kept_ = true;
  }
  switch (mode_) {
    case kKeep:
      Append(p, n);
      return;
    case kDrop:
      Drop(n);
      return;
    case kRun:
      run_bytes_ += static_cast<int64_t>(n);
      Hold(p, n);
      return;
    case kField:
      FieldBytes(c, cn);
      if (eol == 0) return;
      if (line_kept_)
        Append(p + n - eol, eol);
      else
        Drop(eol);
      return;
  }
}

void SkeletonBuilder::Finish() {
  EndRun();
  bool in_part_header = state_ == kHeader && after_dash_ && fields_ > 0;
  EndField();
  Flush();
  if (in_part_header) CutHere(Skeleton::Cut::kEndInHeader);
}

// The state of a Build between two Steps.
struct Skeleton::Scan {
  Scan(Skeleton& s, File& m, bool mbox, size_t c, LineEvents events)
      : builder(s, mbox),
        mail(m),
        cap(c),
        at_line(std::move(events)),
        buf(new char[kBlock]),
        scratch(new unsigned char[kBlock + kDecodeSlack]) {}

  SkeletonBuilder builder;
  File& mail;
  const size_t cap;
  const LineEvents at_line;
  // Left uninitialised: only what a read filled is looked at.
  std::unique_ptr<char[]> buf;
  // What decode_lines writes while it checks lines; never read.
  std::unique_ptr<unsigned char[]> scratch;
  size_t have = 0, pos = 0;  // bytes in buf, and the first not yet taken
  int64_t base = 0;          // the mail's offset of buf[0]
  bool eof = false;
  bool continued = false;  // the next bytes continue a line begun before
  bool dash = false;       // the line being taken begins with "--"
  bool done = false;       // the build has ended
  bool built = false;      // and built the whole skeleton
};

Skeleton::Skeleton() = default;
Skeleton::~Skeleton() = default;

bool Skeleton::Build(File& mail, bool mbox, size_t cap,
                     const LineEvents& at_line) {
  text_.clear();
  gaps_.clear();
  cuts_.clear();
  mended_ = false;
  read_status_ = Status();
  scan_ = std::make_unique<Scan>(*this, mail, mbox, cap, at_line);
  while (Step()) {
  }
  bool built = scan_->built;
  scan_.reset();
  return built;
}

bool Skeleton::Ended(bool built) {
  scan_->done = true;
  scan_->built = built;
  return false;
}

bool Skeleton::Tell(LineEvent event, size_t line) {
  Scan& s = *scan_;
  if (!s.at_line(event, text_.size(), line)) return Ended(false);
  // The call may have taken the build further, to its end.
  return !s.done;
}

bool Skeleton::Step() {
  if (!scan_ || scan_->done) return false;
  Scan& s = *scan_;
  SkeletonBuilder& builder = s.builder;
  for (;;) {
    if (text_.size() > s.cap && faithful()) return Ended(false);
    if (!s.continued && builder.in_run()) {
      // The lines of a body, many at a time, up to one that may end it.
      const char* start = s.buf.get() + s.pos;
      const char* end = s.buf.get() + s.have;
      const char* taken = start;
      for (const char* q = start;;) {
        const char* nl =
            static_cast<const char*>(std::memchr(q, '\n', end - q));
        if (!nl || !inert(q, static_cast<size_t>(nl - q))) break;
        // Lines of Base64 symbols as long as this one, which are inert,
        // checked many at a time.
        const size_t stride = static_cast<size_t>(nl + 1 - q);
        const size_t symbols = stride - 1 - (nl > q && nl[-1] == '\r');
        size_t lines = 1;
        if (symbols >= 4 && symbols % 4 == 0)
          lines = std::max<size_t>(
              1, decode_lines(
                     reinterpret_cast<const unsigned char*>(q), symbols, stride,
                     static_cast<size_t>(end - q) / stride, s.scratch.get()));
        taken = q = q + lines * stride;
        if (q == end) break;
      }
      if (taken > start) {
        builder.RunLines(start, static_cast<size_t>(taken - start));
        s.pos += static_cast<size_t>(taken - start);
        return true;
      }
    }
    char* lf = static_cast<char*>(
        std::memchr(s.buf.get() + s.pos, '\n', s.have - s.pos));
    if (lf) {
      size_t line = static_cast<size_t>(lf - (s.buf.get() + s.pos)) + 1;
      const char* p = s.buf.get() + s.pos;
      bool first = !s.continued;
      s.continued = false;
      s.pos += line;
      return Piece(p, line, first, true);
    }
    if (s.pos > 0) {  // the start of a line waits for its end
      std::memmove(s.buf.get(), s.buf.get() + s.pos, s.have - s.pos);
      s.base += static_cast<int64_t>(s.pos);
      s.have -= s.pos;
      s.pos = 0;
    }
    if (!s.eof && s.have < kBlock) {
      long got = s.mail.ReadAt(s.buf.get() + s.have, kBlock - s.have,
                               s.base + static_cast<int64_t>(s.have));
      if (got < 0) {
        read_status_ = Status::Error(errno ? errno : EIO);
        return Ended(false);
      }
      if (got == 0) s.eof = true;
      s.have += static_cast<size_t>(got);
      continue;
    }
    // A line longer than a block, or the last line without its end.
    if (s.have > 0) {
      bool first = !s.continued;
      size_t n = s.have;
      s.base += static_cast<int64_t>(n);
      s.have = 0;
      s.continued = true;
      if (!Piece(s.buf.get(), n, first, s.eof)) return false;
      if (!s.eof) return true;
    }
    builder.Finish();
    return Ended(true);
  }
}

bool Skeleton::Piece(const char* p, size_t n, bool first, bool last) {
  Scan& s = *scan_;
  if (first) s.dash = n >= 2 && p[0] == '-' && p[1] == '-';
  s.builder.Piece(p, n, first, last);
  bool body = s.builder.TakeBodyStart();
  if (!last || !s.at_line || text_.empty() || text_.back() != '\n') return true;
  if (s.dash && text_.size() > s.builder.dash_start())
    return Tell(kDashLine, s.builder.dash_start());
  if (body) return Tell(kBodyStart, text_.size());
  return true;
}

int64_t Skeleton::taken() const {
  return scan_->base + static_cast<int64_t>(scan_->pos);
}

size_t Skeleton::final_text() const { return scan_->builder.FinalText(); }

int64_t Skeleton::settled() const { return scan_->builder.Settled(); }

bool Skeleton::at_line_start() const { return !scan_->continued; }

bool Skeleton::built() const { return scan_->built; }

int64_t Skeleton::ToMail(int64_t at) const {
  if (at < 0) return at;
  // The last gap before `at`.
  auto after = std::lower_bound(
      gaps_.begin(), gaps_.end(), at,
      [](const Gap& g, int64_t offset) { return g.at < offset; });
  return after == gaps_.begin() ? at : at + std::prev(after)->shift;
}
