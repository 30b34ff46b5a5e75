// Parsing the mail with GMime and visiting its parts: multiparts in order,
// a forwarded message's parts below its own place, the name of each part
// from Content-Disposition's filename, then Content-Type's name; a
// forwarded message's extent in the mail found from its first header to the
// boundary line that ends it.
//
// A mail that is still arriving (standard input) is parsed as it comes:
// each time the skeleton has grown by a line that may be a boundary, and
// enough of the mail has come since the last parse, what has come is
// parsed, and the parts whose end it holds are visited. Each such pass
// walks the mail from its start again, and passes over what an earlier one
// visited: the parts of a mail's start are the same in the parse of that
// start as in the parse of the whole, since the parser tells a part's end
// by the boundaries declared before it; of an mbox, a pass parses from the
// first message it has not seen end. A pass costs what its skeleton costs,
// and the parser takes some 50 times as long for a byte of skeleton as the
// scan for a byte of Base64, so passes are made only while all of them
// together have parsed at most 1/256 of the mail that has come (and 64 KiB
// more, so that the first parts of any mail are visited as they come):
// less than a fifth of the mail's scan. A pass is made where a body begins
// (after a boundary line, where it fell due), so that it finds the part still
// coming too: that part is visited at once, its body read as it comes. Its
// bytes are given once the skeleton has taken them for good, and where the
// skeleton has grown by text that may end it ("--" and one of the boundaries
// around it, "From " in an mbox), the skeleton so far is parsed again, to learn
// from the parser itself whether it ends there.
#include "mail/walk.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

#include "mail/encoded_words.h"
#include "mail/file_stream.h"
#include "mail/gmime_ptr.h"
#include "mail/line_reader.h"
#include "mail/names.h"
#include "mail/read_only_file.h"
#include "mail/skeleton.h"

namespace {

// The longest faithful skeleton parsed; a mail whose skeleton would be
// longer is parsed whole.
const size_t kSkeletonCap = 1 << 20;
// The passes over a mail still arriving parse, all together, at most this
// part of what has come (and the allowance of WalkMail): see above.
const int64_t kPassCostFactor = 256;

// What is known of the body of a part still coming (Walk::Grow).
struct Growth {
  int64_t start = 0;     // its first byte in the mail
  int64_t safe_end = 0;  // the bytes before it are the body's
  int64_t end = -1;      // where it ends in the mail, once known
  size_t checked = 0;    // the skeleton's text looked at for its end
  bool may_end = false;  // in text not yet parsed to learn whether it does
  int visit = 0;         // its visit, counted as Pass counts them
  // What may end it, anywhere in a line of the skeleton: "--" and each
  // boundary around it, and "From " in an mbox.
  std::vector<std::string> ends;
};

// The body of a part still coming, read by offset in the mail: a read waits
// (calls `grow`, which takes the mail further) until the bytes asked for are
// known to be the body's, or its end is known.
class GrowingBody : public ReadOnlyFile {
 public:
  GrowingBody(std::shared_ptr<File> mail, const Growth& growth,
              std::function<bool()> grow)
      : mail_(std::move(mail)), growth_(growth), grow_(std::move(grow)) {}

  long ReadAt(void* p, size_t n, long long offset) override {
    while (growth_.end < 0 && offset >= growth_.safe_end)
      if (!grow_()) return -1;
    long long limit = growth_.end >= 0 ? growth_.end : growth_.safe_end;
    if (offset >= limit) return 0;
    return mail_->ReadAt(p, std::min<long long>(n, limit - offset), offset);
  }
  int Info(FileInfo* info) override { return mail_->Info(info); }

 private:
  std::shared_ptr<File> mail_;
  const Growth& growth_;
  std::function<bool()> grow_;
};

class Walk {
 public:
  Walk(MailInput& input, bool messages, int64_t allowance, WalkVisitor& visitor)
      : input_(input),
        messages_(messages),
        allowance_(allowance),
        visitor_(visitor) {}
  Status Run(bool mbox);

 private:
  // At a line of the skeleton that may be a boundary, or that begins a
  // body (see Skeleton::Build): a pass over the mail's first ToMail(end)
  // bytes when it is due. False once nothing more is wanted.
  bool AtLine(Skeleton::LineEvent event, size_t end);
  // Visits `part` (described in `*p`, inside the multiparts of
  // `boundaries`) while its body still comes, the body read as Grow learns
  // it.
  void Growing(GMimePart* part, const std::vector<std::string>& boundaries,
               WalkedPart* p);
  // Takes the mail further by a step, for the part still coming of
  // `growth`, and learns more of its body. False after a failed read
  // (errno set), or a stop (EINTR).
  bool Grow(Growth* growth);
  // Where the body of visit `visit` ends in `parsed` (a pass's parse of
  // it, visiting nothing), read from `mail` (the skeleton's parses read
  // nothing of it): its bound_end (-1: at the end), or -2 where it has
  // none. A read of the mail that failed is in `*read`.
  gint64 Probe(GMimeStream* parsed, GMimeStream* mail, bool skeletal, int visit,
               Status* read);
  // One pass: parses `parsed` and visits what no pass before visited. With
  // `complete_before` >= 0, `parsed` is the start of the skeleton, and the
  // pass ends at the first part whose body does not end before that offset,
  // and at the end of its last message. The skeleton of an mbox is parsed
  // from the first message that no pass has seen end (resume_). Returns the
  // failed read of the mail that made a parse fail, if one did.
  Status Pass(GMimeStream* parsed, gint64 complete_before);
  // Counts one visit; true when it is new, to be made.
  bool New() {
    if (probing_) {
      ++pass_.visits;
      return false;
    }
    if (pass_.visits++ < visited_) return false;
    ++visited_;
    return true;
  }
  // True when a part whose body ends at `bound_end` (in what the parser
  // read) may be visited by this pass.
  bool Complete(gint64 bound_end) const {
    return pass_.complete_before < 0 ||
           (bound_end >= 0 && bound_end < pass_.complete_before);
  }
  // The bytes of the skeleton that a pass up to `end` parses.
  int64_t Parsed(size_t end) const {
    int64_t from = mbox_ ? resume_.at : 0;
    return std::max<int64_t>(0, static_cast<int64_t>(end) - from);
  }
  // True when a pass up to `end` keeps all parses of the mail still coming
  // within their share of what has come.
  bool Affordable(size_t end) const {
    return allowance_ < 0 ||
           pass_cost_ + Parsed(end) <=
               skeleton_.taken() / kPassCostFactor + allowance_;
  }
  // True once the pass is to end: the visitor wants no more, or it met
  // what has not arrived.
  bool Ends() const { return pass_.partial_end || visitor_.Stopped(); }

  // The body of `part` as it stands in the mail (nullptr: none).
  GPtr<GMimeStream> Body(GMimePart* part);
  // `boundaries`: those of the multiparts around `object`, innermost last.
  void Visit(GMimeObject* object, const std::string& path,
             std::vector<std::string>& boundaries);
  void Leaf(GMimePart* part, const std::string& path,
            const std::vector<std::string>& boundaries);
  // Visits the forwarded message `inner` of the part `object` whole.
  void Message(GMimeObject* object, GMimeMessage* inner,
               const std::string& path,
               const std::vector<std::string>& boundaries);
  // The last leaf part inside `object`, and in `*open` the boundaries of
  // the multiparts on the way to it, outermost first, which close after
  // it; nullptr when there is none.
  static GMimePart* LastLeaf(GMimeObject* object,
                             std::vector<std::string>* open);
  // The offset, in what the parser read, of the first line from `start`
  // on that is one of `boundaries` ("--B" or "--B--", blanks after it),
  // after the close delimiters ("--B--") of the multiparts `open`,
  // innermost (last) first; pass_.message_end when there is none.
  gint64 BoundaryAfter(gint64 start, std::vector<std::string> open,
                       const std::vector<std::string>& boundaries);
  // What `part` shares with every other: place, type, disposition, ID.
  void Describe(GMimeObject* object, const std::string& path,
                WalkedPart* p) const;

  MailInput& input_;
  const bool messages_;
  const int64_t allowance_;  // of WalkMail
  WalkVisitor& visitor_;
  bool mbox_ = false;
  // The passes over a mail still arriving.
  int64_t pass_cost_ = 0;  // the skeleton's bytes they have parsed
  Status pass_read_;       // a failed read of one; ok when none failed
  // Visits made by the passes before.
  int visited_ = 0;
  bool pass_due_ = false;   // due at a boundary: made where a body begins
  bool at_body_ = false;    // the current pass is made where one begins
  bool streaming_ = false;  // a part still coming is being visited
  // Where a pass over an mbox's skeleton may begin: the start of a message
  // after those that have ended, and the count of visits, the message and
  // the cut there.
  struct Resume {
    gint64 at = 0;
    int visits = 0;
    int message = 0;
    size_t next_cut = 0;
  };
  Resume resume_;
  // A probe: a pass that finds where visit probe_visit_ ends (probe_end_).
  bool probing_ = false;
  int probe_visit_ = 0;
  gint64 probe_end_ = -2;
  Skeleton skeleton_;
  // The state of the pass being made, which a probe (made within a pass)
  // keeps aside.
  struct PassState {
    GMimeStream* mail = nullptr;    // the input, while it is parsed
    GMimeStream* parsed = nullptr;  // what the parser reads: mail or the
                                    // skeleton
    bool skeletal = false;          // the parser reads skeleton_, not mail
    gint64 message_end = -1;        // where the message being walked ends, in
                                    // parsed (-1: at its end)
    // The visits the pass has come to (made, or passed over).
    int visits = 0;
    gint64 complete_before = -1;  // -1: the pass is of the whole mail
    bool partial_end = false;     // it met what has not arrived
    size_t next_cut = 0;          // the first of skeleton_.cuts() not yet told
    std::string last_path;        // of the last part visited in the message
    int message = 0;
    bool truncated = false;  // the parser met the end inside a message
    bool too_deep = false;   // it skipped parts nested too deep
  };
  PassState pass_;
};

Status Walk::Run(bool mbox) {
  InitGMime();
  mbox_ = mbox;
  Skeleton::LineEvents at_line;
  // A forwarded message is visited before its parts, whole: it is left to
  // the last pass, and so are they.
  if (!messages_ && (!input_.arrived() || allowance_ < 0))
    at_line = [this](Skeleton::LineEvent event, size_t end, size_t) {
      return AtLine(event, end);
    };
  pass_.skeletal = skeleton_.Build(*input_.file(), mbox, kSkeletonCap, at_line);
  if (!pass_read_.ok()) return pass_read_;
  if (visitor_.Stopped()) return Status();
  if (!skeleton_.read_status().ok()) return skeleton_.read_status();
  // The parser reads the mail itself, which must have come whole; that
  // gives the same parts as its skeleton would.
  if (!pass_.skeletal) {
    Status arrived = input_.AwaitArrival();
    if (!arrived.ok()) return arrived;
  }
  GPtr<GMimeStream> stream(NewFileStream(input_.file(), input_.size()));
  pass_.mail = stream.get();
  GPtr<GMimeStream> parsed;
  if (pass_.skeletal) {
    const std::string& text = skeleton_.text();
    parsed.reset(g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
  }
  Status read = Pass(pass_.skeletal ? parsed.get() : pass_.mail, -1);
  pass_.mail = nullptr;
  return read;
}

bool Walk::AtLine(Skeleton::LineEvent event, size_t end) {
  if (streaming_) return true;  // Grow looks at the skeleton itself
  if (visitor_.Stopped()) return false;
  bool due = allowance_ < 0 || (!input_.arrived() && Affordable(end));
  if (event == Skeleton::kDashLine && !pass_due_) {
    pass_due_ = due;
    return true;
  }
  if (!due && !pass_due_) return true;
  pass_due_ = false;
  pass_cost_ += Parsed(end);
  at_body_ = event == Skeleton::kBodyStart;
  const int64_t at = skeleton_.ToMail(static_cast<int64_t>(end));
  // The mail up to `at`: the bodies that the pass visits whole lie before
  // it.
  GPtr<GMimeStream> stream(NewFileStream(input_.file(), at));
  pass_.mail = stream.get();
  GPtr<GMimeStream> parsed(
      g_mime_stream_mem_new_with_buffer(skeleton_.text().data(), end));
  pass_.skeletal = true;
  pass_read_ = Pass(parsed.get(), static_cast<gint64>(end));
  pass_.mail = nullptr;
  return pass_read_.ok() && !visitor_.Stopped();
}

gint64 Walk::Probe(GMimeStream* parsed, GMimeStream* mail, bool skeletal,
                   int visit, Status* read) {
  // The state of the pass that visits the part still coming, kept.
  const PassState kept = pass_;
  probing_ = true;
  probe_visit_ = visit;
  probe_end_ = -2;
  pass_.skeletal = skeletal;
  pass_.mail = mail;
  *read = Pass(parsed, -1);
  probing_ = false;
  pass_ = kept;
  return probe_end_;
}

bool Walk::Grow(Growth* g) {
  if (!skeleton_.Step()) {
    // The skeleton is built, or given up for a mail of text (which the
    // parser then reads itself, once it has come whole), or a read failed.
    if (!skeleton_.read_status().ok()) {
      errno = skeleton_.read_status().os_error();
      return false;
    }
    // (This last parse is outside the passes' share: it is the walk's own.)
    gint64 end;
    Status read;
    if (skeleton_.built()) {
      const std::string& text = skeleton_.text();
      GPtr<GMimeStream> parsed(
          g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
      end = Probe(parsed.get(), pass_.mail, true, g->visit, &read);
      if (end >= 0) end = skeleton_.ToMail(end);
    } else {
      Status arrived = input_.AwaitArrival();
      if (!arrived.ok()) {
        errno = arrived.os_error() ? arrived.os_error() : ENODATA;
        return false;
      }
      GPtr<GMimeStream> mail(NewFileStream(input_.file(), input_.size()));
      end = Probe(mail.get(), mail.get(), false, g->visit, &read);
    }
    if (!read.ok()) {
      errno = read.os_error();
      return false;
    }
    if (end == -1) end = input_.size();
    // The parse of the whole does not hold the part that the parse of its
    // start held, as it always does: no more of it is given.
    if (end < g->start) {
      errno = EIO;
      return false;
    }
    g->end = end;
    return true;
  }
  if (!skeleton_.at_line_start()) return true;
  const size_t final_text = skeleton_.final_text();
  const std::string& text = skeleton_.text();
  if (final_text > g->checked) {
    for (const std::string& e : g->ends)
      if (text.find(e, g->checked) < final_text) g->may_end = true;
    g->checked = final_text;
  }
  if (g->may_end) {
    // Until a parse tells, nothing more is the body's for sure; the parse
    // waits for the mail to pay for it (a body of lines that look like its
    // boundary is parsed again only as often as the passes are).
    if (!Affordable(final_text)) return true;
    pass_cost_ += Parsed(final_text);
    GPtr<GMimeStream> parsed(
        g_mime_stream_mem_new_with_buffer(text.data(), final_text));
    Status read;  // nothing is read of the mail: the skeleton is parsed
    gint64 end = Probe(parsed.get(), pass_.mail, true, g->visit, &read);
    if (end >= 0 && end < static_cast<gint64>(final_text)) {
      g->end = std::max<int64_t>(g->start, skeleton_.ToMail(end));
      return true;
    }
    g->may_end = false;
  }
  // A boundary's line takes the line end before it, and a byte more where
  // it ends with CR LF.
  g->safe_end = std::max(g->safe_end, skeleton_.settled() - 2);
  return true;
}

void Walk::Growing(GMimePart* part, const std::vector<std::string>& boundaries,
                   WalkedPart* p) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  GMimeStream* parsed =
      content ? g_mime_data_wrapper_get_stream(content) : nullptr;
  Growth growth;
  growth.visit = pass_.visits;
  if (!parsed || !New()) {
    pass_.partial_end = true;
    return;
  }
  growth.start = growth.safe_end = skeleton_.ToMail(parsed->bound_start);
  growth.checked = static_cast<size_t>(pass_.complete_before);
  for (const std::string& b : boundaries) growth.ends.push_back("--" + b);
  if (mbox_) growth.ends.push_back("From ");
  auto body_file = std::make_shared<GrowingBody>(
      input_.file(), growth, [this, &growth] { return Grow(&growth); });
  GPtr<GMimeStream> file(NewFileStream(body_file, INT64_MAX));
  GPtr<GMimeStream> body(g_mime_stream_substream(file.get(), growth.start, -1));
  p->body = body.get();
  streaming_ = true;
  visitor_.Part(*p);
  streaming_ = false;
  // The rest of this pass's parse is behind what has come since.
  pass_.partial_end = true;
}

Status Walk::Pass(GMimeStream* parsed_stream, gint64 complete_before) {
  const bool mbox = mbox_;
  // Of an mbox's skeleton, from the first message that has not ended in
  // an earlier pass: the messages before it are the same in every pass.
  const Resume from = pass_.skeletal && mbox ? resume_ : Resume();
  GPtr<GMimeStream> rest;
  if (from.at > 0)
    rest.reset(g_mime_stream_substream(parsed_stream, from.at, -1));
  pass_.parsed = rest ? rest.get() : parsed_stream;
  pass_.complete_before = complete_before;
  pass_.partial_end = false;
  pass_.visits = from.visits;
  pass_.next_cut = from.next_cut;
  pass_.message = from.message;
  pass_.too_deep = false;
  GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(pass_.parsed));
  g_mime_parser_set_persist_stream(parser.get(), TRUE);
  if (mbox) g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MBOX);
  GMimeParserOptions* options = g_mime_parser_options_new();
  g_mime_parser_options_set_warning_callback(
      options,
      [](gint64, GMimeParserWarning code, const gchar*, gpointer self) {
        Walk* w = static_cast<Walk*>(self);
        if (code == GMIME_WARN_TRUNCATED_MESSAGE) w->pass_.truncated = true;
        if (code == GMIME_CRIT_NESTING_OVERFLOW) w->pass_.too_deep = true;
      },
      this);
  Status read;
  do {
    pass_.truncated = false;
    TakeFileStreamError(pass_.mail);  // a part's read that failed is reported
    GPtr<GMimeMessage> message(
        g_mime_parser_construct_message(parser.get(), options));
    // A read that failed looks to the parser like the end of the mail.
    if (int error = TakeFileStreamError(pass_.mail)) {
      read = Status::Error(error);
      break;
    }
    if (!message) break;
    ++pass_.message;
    pass_.last_path.clear();
    gint64 stop = !mbox || g_mime_parser_eos(parser.get())
                      ? INT64_MAX
                      : g_mime_parser_tell(parser.get());
    pass_.message_end = stop == INT64_MAX ? -1 : stop;
    std::vector<std::string> boundaries;
    if (GMimeObject* body = g_mime_message_get_mime_part(message.get()))
      Visit(body, "", boundaries);
    // Of a start of the mail, the last message may go on past it.
    if (pass_.partial_end ||
        (pass_.complete_before >= 0 && stop == INT64_MAX)) {
      pass_.partial_end = true;
      break;
    }
    MessageEnding end;
    end.message = pass_.message;
    end.truncated = pass_.truncated;
    end.too_deep = pass_.too_deep;
    // The cuts up to where the parser stopped belong to this message.
    const auto& cuts = skeleton_.cuts();
    for (; pass_.skeletal && pass_.next_cut < cuts.size() &&
           cuts[pass_.next_cut].at <= stop;
         ++pass_.next_cut)
      if (cuts[pass_.next_cut].kind == Skeleton::Cut::kParts) {
        end.parts_cut = true;
        end.last = pass_.last_path;
      } else if (cuts[pass_.next_cut].kind == Skeleton::Cut::kEndInHeader) {
        end.header_truncated = true;
      }
    if (New()) visitor_.MessageEnd(end);
    if (!probing_ && pass_.skeletal && stop != INT64_MAX && stop > resume_.at)
      resume_ = {stop, pass_.visits, pass_.message, pass_.next_cut};
    pass_.too_deep = false;
  } while (mbox && !g_mime_parser_eos(parser.get()) && !visitor_.Stopped());
  g_mime_parser_options_free(options);
  return read;
}

GPtr<GMimeStream> Walk::Body(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  GMimeStream* parsed =
      content ? g_mime_data_wrapper_get_stream(content) : nullptr;
  if (!parsed) return nullptr;
  // With a persistent stream, a part's content is a piece of what the
  // parser read, bounded where its body starts and ends (-1: at the end).
  auto in_mail = [this](gint64 at) {
    return pass_.skeletal ? skeleton_.ToMail(at) : at;
  };
  return GPtr<GMimeStream>(g_mime_stream_substream(
      pass_.mail, in_mail(parsed->bound_start), in_mail(parsed->bound_end)));
}

void Walk::Visit(GMimeObject* object, const std::string& path,
                 std::vector<std::string>& boundaries) {
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* m = GMIME_MULTIPART(object);
    // Read as it stands: g_mime_multipart_get_boundary makes up one where
    // there is none, and encodes the whole Content-Type field again.
    const char* boundary =
        g_mime_object_get_content_type_parameter(object, "boundary");
    boundaries.push_back(boundary ? boundary : "");
    for (int i = 0; i < g_mime_multipart_get_count(m) && !Ends(); ++i)
      Visit(g_mime_multipart_get_part(m, i),
            (path.empty() ? "" : path + ".") + std::to_string(i + 1),
            boundaries);
    boundaries.pop_back();
  } else if (GMIME_IS_MESSAGE_PART(object)) {
    // A forwarded message: whole when asked, then its attachments, which
    // are numbered below its own place.
    GMimeMessage* inner =
        g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    if (inner && messages_)
      Message(object, inner, path.empty() ? "1" : path, boundaries);
    if (Ends()) return;
    GMimeObject* body = inner ? g_mime_message_get_mime_part(inner) : nullptr;
    if (body && GMIME_IS_MULTIPART(body))
      Visit(body, path, boundaries);
    else if (body)
      Visit(body, path.empty() ? "1" : path + ".1", boundaries);
  } else if (GMIME_IS_PART(object)) {
    Leaf(GMIME_PART(object), path.empty() ? "1" : path, boundaries);
  }
}

void Walk::Describe(GMimeObject* object, const std::string& path,
                    WalkedPart* p) const {
  p->message = pass_.message;
  p->path = path;
  GMimeContentType* ct = g_mime_object_get_content_type(object);
  char* type_text = ct ? g_mime_content_type_get_mime_type(ct) : nullptr;
  p->type = lower(type_text ? type_text : "application/octet-stream");
  g_free(type_text);
  p->name = part_file_name(object);
  const char* disposition = g_mime_object_get_disposition(object);
  p->disposition = disposition ? lower(disposition) : "";
  const char* id = g_mime_object_get_content_id(object);
  p->content_id = id ? id : "";
}

void Walk::Message(GMimeObject* object, GMimeMessage* inner,
                   const std::string& path,
                   const std::vector<std::string>& boundaries) {
  GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(inner));
  GMimeHeader* first = headers && g_mime_header_list_get_count(headers) > 0
                           ? g_mime_header_list_get_header_at(headers, 0)
                           : nullptr;
  if (!first) return;  // no header: nothing to tell it from its parts
  gint64 start = g_mime_header_get_offset(first);
  // It ends after its last part, at the first boundary around it; the
  // close delimiters of its own multiparts come first, whatever their
  // boundaries (a mailer may give an inner multipart the outer one's).
  std::vector<std::string> open;
  GMimeObject* inner_body = g_mime_message_get_mime_part(inner);
  GMimePart* leaf = inner_body ? LastLeaf(inner_body, &open) : nullptr;
  GMimeDataWrapper* content = leaf ? g_mime_part_get_content(leaf) : nullptr;
  GMimeStream* parsed =
      content ? g_mime_data_wrapper_get_stream(content) : nullptr;
  gint64 from = parsed ? parsed->bound_end : start;
  gint64 end =
      from < 0 ? pass_.message_end : BoundaryAfter(from, open, boundaries);
  auto in_mail = [this](gint64 at) {
    return pass_.skeletal ? skeleton_.ToMail(at) : at;
  };
  WalkedPart p;
  Describe(object, path, &p);
  p.forwarded = true;
  p.encoding = GMIME_CONTENT_ENCODING_DEFAULT;
  const char* subject = g_mime_message_get_subject(inner);
  p.subject = subject ? subject : "";
  if (!New()) return;
  GPtr<GMimeStream> body(
      g_mime_stream_substream(pass_.mail, in_mail(start), in_mail(end)));
  p.body = body.get();
  visitor_.Part(p);
}

GMimePart* Walk::LastLeaf(GMimeObject* object, std::vector<std::string>* open) {
  for (;;) {
    if (GMIME_IS_MULTIPART(object)) {
      GMimeMultipart* m = GMIME_MULTIPART(object);
      const char* boundary =
          g_mime_object_get_content_type_parameter(object, "boundary");
      open->push_back(boundary ? boundary : "");
      int count = g_mime_multipart_get_count(m);
      if (count == 0) return nullptr;
      object = g_mime_multipart_get_part(m, count - 1);
    } else if (GMIME_IS_MESSAGE_PART(object)) {
      GMimeMessage* inner =
          g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
      object = inner ? g_mime_message_get_mime_part(inner) : nullptr;
      if (!object) return nullptr;
    } else {
      return GMIME_IS_PART(object) ? GMIME_PART(object) : nullptr;
    }
  }
}

gint64 Walk::BoundaryAfter(gint64 start, std::vector<std::string> open,
                           const std::vector<std::string>& boundaries) {
  GPtr<GMimeStream> rest(
      g_mime_stream_substream(pass_.parsed, start, pass_.message_end));
  LineReader lines(rest.get());
  std::string line;
  bool starts;
  gint64 at = start;
  // Whether `line` is "--B", or with `close` "--B--", blanks after it.
  auto is = [&](const std::string& b, bool close) {
    if (b.empty() || line.compare(2, b.size(), b) != 0) return false;
    size_t tail = 2 + b.size();
    if (line.compare(tail, 2, "--") == 0)
      tail += 2;
    else if (close)
      return false;
    return line.find_first_not_of(" \t\r\n", tail) == std::string::npos;
  };
  while (lines.Next(&line, &starts)) {
    gint64 here = at;
    at += line.size();
    if (!starts || line.compare(0, 2, "--") != 0) continue;
    if (!open.empty() && is(open.back(), true)) {
      open.pop_back();  // its own multipart closes
      continue;
    }
    for (const std::string& b : boundaries)
      if (is(b, false)) return here;
  }
  return pass_.message_end;
}

void Walk::Leaf(GMimePart* part, const std::string& path,
                const std::vector<std::string>& boundaries) {
  if (probing_) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    GMimeStream* parsed =
        content ? g_mime_data_wrapper_get_stream(content) : nullptr;
    if (!parsed) return;  // no visit, as below
    if (pass_.visits++ == probe_visit_) {
      probe_end_ = parsed->bound_end;
      pass_.partial_end = true;
    }
    return;
  }
  WalkedPart p;
  Describe(GMIME_OBJECT(part), path, &p);
  p.encoding = g_mime_part_get_content_encoding(part);
  pass_.last_path = path;
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  GMimeStream* parsed =
      content ? g_mime_data_wrapper_get_stream(content) : nullptr;
  // A cut in a header before this part's body is in its header, or in one
  // above it.
  const auto& cuts = skeleton_.cuts();
  for (; pass_.skeletal && pass_.next_cut < cuts.size() && parsed &&
         cuts[pass_.next_cut].at < parsed->bound_start;
       ++pass_.next_cut)
    if (cuts[pass_.next_cut].kind == Skeleton::Cut::kHeader)
      p.header_cut = true;
  // The mail ends inside the header of this part, whose body is then empty.
  if (pass_.skeletal && pass_.next_cut < cuts.size() && parsed &&
      cuts[pass_.next_cut].kind == Skeleton::Cut::kEndInHeader &&
      cuts[pass_.next_cut].at <= parsed->bound_start) {
    p.header_truncated = true;
    ++pass_.next_cut;
  }
  if (!Complete(parsed ? parsed->bound_end : -1)) {
    // Visited while it comes, once its header has come: its body began
    // before the line of this pass, or at it, where a body begins.
    gint64 start = parsed ? parsed->bound_start : -1;
    if (start >= 0 && (start < pass_.complete_before ||
                       (at_body_ && start == pass_.complete_before))) {
      p.text_body = p.name.empty() && !g_mime_part_is_attachment(part) &&
                    p.type.compare(0, 5, "text/") == 0;
      Growing(part, boundaries, &p);
    } else {
      pass_.partial_end = true;
    }
    return;
  }
  GPtr<GMimeStream> body = Body(part);
  if (!body || !New()) return;
  p.body = body.get();
  p.text_body = p.name.empty() && !g_mime_part_is_attachment(part) &&
                p.type.compare(0, 5, "text/") == 0;
  visitor_.Part(p);
}

}  // namespace

Status WalkMail(MailInput& input, bool mbox, bool messages,
                WalkVisitor& visitor, int64_t allowance) {
  return Walk(input, messages, allowance, visitor).Run(mbox);
}
