// The walk: a mail parsed by GMime (each message of an mbox in turn) and
// its leaf parts handed out depth first, with what extract needs of each:
// its place, type, transfer encoding, disposition, Content-ID, the name it
// gives, and its body as it stands in the mail; and when asked, each
// attached or forwarded message whole, before its own parts. The parser reads
// the mail's skeleton (mail/skeleton.h), bounded whatever the mail's headers,
// or the mail itself where it is text that its skeleton would not shorten;
// bodies are read from the mail in both cases.
#ifndef TARVIK_MAIL_WALK_H_
#define TARVIK_MAIL_WALK_H_

#include <gmime/gmime.h>

#include <cstdint>
#include <string>

#include "engine/status.h"
#include "mail/mail_input.h"

// What the passes over a mail still coming may parse beyond their share of
// what has come (see WalkMail).
const int64_t kPassAllowance = 64 << 10;
// Passes at every line of the skeleton that may be a boundary, or begins a
// body, whatever has come: what tests walk a file with.
const int64_t kPassEveryLine = -1;

// One leaf part of a mail.
struct WalkedPart {
  int message = 1;   // the message in the input, from 1
  std::string path;  // the part's place in its message: "1", "2.1", ...
  std::string type;  // its content type in small letters, "image/png"
  GMimeContentEncoding encoding = GMIME_CONTENT_ENCODING_DEFAULT;
  std::string name;         // the file name it gives, made safe; "" for none
  std::string disposition;  // in small letters; "" for none
  std::string content_id;   // "" for none
  // A forwarded message (message/rfc822), whole: its body is the message
  // as it stands in the mail, from its first header line to the line end
  // before the boundary that ends it; its own parts follow it.
  bool forwarded = false;
  std::string subject;  // of such a message; "" for none
  // A text without a name that is no attachment: the message's own text,
  // which is not written (uuencoded blocks in it are).
  bool text_body = false;
  // Its header, or one above it, was longer than any mail's and was cut:
  // what it says may be incomplete.
  bool header_cut = false;
  // The mail ends inside its header: what it says may be incomplete, and
  // its body is empty.
  bool header_truncated = false;
  GMimeStream* body = nullptr;  // the body in the mail; lives for the call
};

// How a message ended.
struct MessageEnding {
  int message = 1;         // from 1
  bool truncated = false;  // the mail ends inside it: its last part is cut
  bool too_deep = false;   // parts nested deeper than the parser follows
                           // were passed over
  // It has more parts than a mail may have: those after the part `last`
  // ("" for none) were not read.
  bool parts_cut = false;
  std::string last;
  // The mail ends inside a part's header that the parser passed over: that
  // part was not read.
  bool header_truncated = false;
};

class WalkVisitor {
 public:
  virtual ~WalkVisitor() {}
  // One part, in the order of the mail.
  virtual void Part(const WalkedPart& part) = 0;
  // The end of a message.
  virtual void MessageEnd(const MessageEnding& end) = 0;
  // True once the visitor wants no more: the walk ends at once.
  virtual bool Stopped() const { return false; }
};

// Walks the mail of `input`, an mbox of messages when `mbox`; with
// `messages`, each forwarded message is visited whole too (WalkedPart::
// forwarded). A mail still arriving (MailInput::arrived() false) is walked
// as it comes, in passes over what has come, which parse together at most
// 1/256 of it and `allowance` bytes more (kPassEveryLine: a pass at
// every line that may matter): a part is visited once its end has come, or
// once its header has come, with a body that is read as it comes (its
// reads wait). Each part, and each message's end, is visited once, in the
// order of the mail, as a walk of the whole would. Fails when a read of the
// mail failed while it was parsed: then no part after the parts visited
// before the failure is visited.
Status WalkMail(MailInput& input, bool mbox, bool messages,
                WalkVisitor& visitor, int64_t allowance = kPassAllowance);

#endif  // TARVIK_MAIL_WALK_H_
