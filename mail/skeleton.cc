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
  SkeletonBuilder(Skeleton& s, bool mbox) : s_(s), text_(s.text_), mbox_(mbox) {}

  // One piece of a line, `n` bytes at `p`: `first` when it begins the line,
  // `last` when it ends it (with its LF, or at the end of the mail).
  void Piece(const char* p, size_t n, bool first, bool last);
  // The end of the mail.
  void Finish();

  // True when the next whole line that begins with neither "-" nor (in an
  // mbox) "F" belongs to the run of body lines being left out.
  bool in_run() const { return state_ == kBody && in_run_ && mode_ == kRun; }
  bool mbox() const { return mbox_; }
  // Whole lines of that run, `n` bytes at `p` ending with a line end, taken
  // at once.
  void RunLines(const char* p, size_t n) {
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
  std::string type_;  // the header's content type, in small letters

  // The current message.
  size_t header_bytes_ = 0;
  int parts_ = 0;
  int closings_ = 0;
  bool digest_ = false;  // it holds a multipart/digest
  struct Renamed {
    std::string boundary, name;
  };
  std::vector<Renamed> renamed_;

  // The current run of body lines left out.
  bool in_run_ = false;
  int64_t run_bytes_ = 0;
  // Its last bytes: enough for the line ends of its last two lines and
  // the bytes before them.
  static constexpr size_t kHeld = 16;
  std::string held_;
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
  renamed_.clear();
  NewHeader(false);
}

void SkeletonBuilder::NewHeader(bool after_dash) {
  state_ = kHeader;
  after_dash_ = after_dash;
  fields_ = 0;
  in_field_ = false;
  header_cut_ = false;
  type_.clear();
}

void SkeletonBuilder::EndHeader() {
  EndField();
  // A part of a digest is a message unless it says otherwise; a message's
  // body is a header again.
  bool message = type_.compare(0, 8, "message/") == 0 ||
                 (type_.empty() && after_dash_ && digest_);
  if (message)
    NewHeader(false);
  else
    state_ = kBody;
}

void SkeletonBuilder::EndField() {
  if (!in_field_) return;
  in_field_ = false;
  if (content_type_ && !field_cut_ &&
      s_.gaps_.size() == gaps_at_field_start_ && pending_ == 0)
    MendContentType();
}

void SkeletonBuilder::EndRun() {
  if (!in_run_) return;
  in_run_ = false;
  // The run's last line ends (of its last two lines, which the parser may
  // take off a body in an mbox) and the two bytes before them (the parser
  // takes the one before a line end for a CR where it reads CR LF lines):
  // the places the parser reports (where the body starts, where it ends
  // before a boundary or a "From " line) lead back to the mail from either
  // side of the gap. The bytes kept never begin with "--", and two bytes
  // cannot begin a "From " line.
  size_t keep = 0;
  while (keep < held_.size() && keep < kHeld - 4 &&
         (held_[held_.size() - 1 - keep] == '\n' ||
          held_[held_.size() - 1 - keep] == '\r'))
    ++keep;
  keep = std::min(keep + 2, held_.size());
  while (keep < held_.size() && held_[held_.size() - keep] == '-' &&
         held_[held_.size() - keep + 1] == '-')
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
  type_ = type;
  if (type == "multipart/digest") digest_ = true;
  if (type == "text") {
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
    if (v_end - v > Skeleton::kMaxBoundary) {
      Renamed r{field.substr(v, v_end - v),
                "tarvik-long-boundary-" + std::to_string(renamed_.size() + 1)};
      field.replace(v, v_end - v, r.name);
      renamed_.push_back(r);
      s_.mended_ = true;
    }
    break;
  }
  int64_t longer =
      static_cast<int64_t>(field.size()) -
      static_cast<int64_t>(text_.size() - field_start_);
  if (longer == 0) return;
  text_.replace(field_start_, std::string::npos, field);
  Replaced(-longer);
}

void SkeletonBuilder::FieldBytes(const char* p, size_t n) {
  size_t room = field_cut_ ? 0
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
      if (!header_cut_) CutHere(Skeleton::Cut::kHeader);
      header_cut_ = true;
    }
  }
}

void SkeletonBuilder::DashLine(const char* c, size_t cn) {
  EndRun();
  EndField();
  bool closing = closing_line(c, cn);
  if (state_ == kSkip) {
    mode_ = closing && ++closings_ <= kMaxClosings ? kKeep : kDrop;
    return;
  }
  if (closing ? ++closings_ > Skeleton::kMaxParts
              : ++parts_ > Skeleton::kMaxParts) {
    CutHere(Skeleton::Cut::kParts);
    state_ = kSkip;
    closings_ = 0;
    mode_ = closing ? kKeep : kDrop;
    if (closing) ++closings_;
    return;
  }
  if (closing)
    state_ = kBody;
  else
    NewHeader(true);
  // The line is held to a field's limits.
  in_field_ = false;
  field_cut_ = false;
  field_bytes_ = 0;
  count_params_ = false;
  mode_ = kField;
  for (const Renamed& r : renamed_) {
    if (cn >= 2 + r.boundary.size() &&
        std::memcmp(c + 2, r.boundary.data(), r.boundary.size()) == 0) {
      Append("--", 2);
      Append(r.name.data(), r.name.size());
      Replaced(static_cast<int64_t>(r.boundary.size()) -
               static_cast<int64_t>(r.name.size()));
      // What follows the boundary ("--", blanks) comes as the line's rest.
      skip_ = 2 + r.boundary.size();
      break;
    }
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
    if (!in_run_) {
      in_run_ = true;
      run_bytes_ = 0;
      held_.clear();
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
  size_t name = field_name_length(c, cn);
  std::string field_name = ascii_lower(std::string(c, name));
  content_type_ = field_name == "content-type";
  count_params_ = field_name.compare(0, 8, "content-") == 0;
  if (++fields_ > Skeleton::kMaxFields ||
      header_bytes_ >= Skeleton::kMaxMessageHeaderBytes) {
    mode_ = kDrop;
    field_cut_ = true;
    if (!header_cut_) CutHere(Skeleton::Cut::kHeader);
    header_cut_ = true;
    return;
  }
  Flush();  // the field starts where its first byte is kept
  field_start_ = text_.size();
  gaps_at_field_start_ = s_.gaps_.size();
  mode_ = kField;
}

void SkeletonBuilder::Piece(const char* p, size_t n, bool first, bool last) {
  // The line end, kept whenever some of the line is.
  size_t eol = 0;
  if (last && n > 0 && p[n - 1] == '\n') eol = n > 1 && p[n - 2] == '\r' ? 2 : 1;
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

bool Skeleton::Build(File& mail, bool mbox) {
  text_.clear();
  gaps_.clear();
  cuts_.clear();
  mended_ = false;
  read_status_ = Status();
  SkeletonBuilder builder(*this, mbox);
  // Left uninitialised: only what a read filled is looked at.
  std::unique_ptr<char[]> buf(new char[kBlock]);
  size_t have = 0, pos = 0;  // bytes in buf, and the first not yet taken
  int64_t base = 0;          // the mail's offset of buf[0]
  bool eof = false;
  bool continued = false;  // the next bytes continue a line begun before
  for (;;) {
    if (!continued && builder.in_run() && pos < have &&
        buf[pos] != '-' && !(builder.mbox() && buf[pos] == 'F')) {
      // The lines of a body, many at a time, up to one that may end it.
      const char* start = buf.get() + pos;
      const char* end = buf.get() + have;
      const char* taken = start;
      for (const char* q = start;;) {
        const char* nl = static_cast<const char*>(std::memchr(q, '\n', end - q));
        if (!nl || nl + 1 == end) break;
        if (nl[1] == '-' || (builder.mbox() && nl[1] == 'F')) {
          taken = nl + 1;
          break;
        }
        taken = q = nl + 1;
      }
      if (taken > start) {
        builder.RunLines(start, static_cast<size_t>(taken - start));
        pos += static_cast<size_t>(taken - start);
        continue;
      }
    }
    char* lf = static_cast<char*>(std::memchr(buf.get() + pos, '\n', have - pos));
    if (lf) {
      size_t line = static_cast<size_t>(lf - (buf.get() + pos)) + 1;
      builder.Piece(buf.get() + pos, line, !continued, true);
      continued = false;
      pos += line;
      continue;
    }
    if (pos > 0) {  // the start of a line waits for its end
      std::memmove(buf.get(), buf.get() + pos, have - pos);
      base += static_cast<int64_t>(pos);
      have -= pos;
      pos = 0;
    }
    if (!eof && have < kBlock) {
      long got = mail.ReadAt(buf.get() + have, kBlock - have,
                             base + static_cast<int64_t>(have));
      if (got < 0) {
        read_status_ = Status::Error(errno ? errno : EIO);
        return false;
      }
      if (got == 0) eof = true;
      have += static_cast<size_t>(got);
      continue;
    }
    // A line longer than a block, or the last line without its end.
    if (have > 0) builder.Piece(buf.get(), have, !continued, eof);
    if (eof) break;
    base += static_cast<int64_t>(have);
    have = 0;
    continued = true;
  }
  builder.Finish();
  return true;
}

int64_t Skeleton::ToMail(int64_t at) const {
  if (at < 0) return at;
  // The last gap before `at`.
  auto after = std::lower_bound(
      gaps_.begin(), gaps_.end(), at,
      [](const Gap& g, int64_t offset) { return g.at < offset; });
  return after == gaps_.begin() ? at : at + std::prev(after)->shift;
}
