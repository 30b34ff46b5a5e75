// Each visit of a walk as one line.
#include "tests/support/walk_record.h"

// Turns the visits of a walk into text lines, kept in `visits` in the order they come. Part drains
// the body's stream before it writes its line, then calls on_part, which thus finds the line in
// place and the stream at its end.
void WalkRecord::Part(const WalkedPart& p) {
  std::string body;
  char buf[4096];
  // The body is read as PartWriter reads it: to the stream's end.
  for (;;) {
    // A part without a body counts as an empty one. A failed read keeps the bytes got so far and
    // adds a marker, so it differs from a body that merely ended early.
    ssize_t n = p.body ? g_mime_stream_read(p.body, buf, sizeof buf) : 0;
    if (n <= 0) {
      if (n < 0) body += "<read failed>";
      break;
    }
    body.append(buf, static_cast<size_t>(n));
  }
  visits.push_back(
      "part " + std::to_string(p.message) + " " + p.path + " " + p.type +
      " enc=" + std::to_string(p.encoding) + " name=" + p.name +
      " disp=" + p.disposition + " id=" + p.content_id +
      " fwd=" + std::to_string(p.forwarded) + " subj=" + p.subject + " text=" +
      std::to_string(p.text_body) + " cut=" + std::to_string(p.header_cut) +
      " trunc=" + std::to_string(p.header_truncated) + " body=" + body);
  if (on_part) on_part(p);
}

void WalkRecord::MessageEnd(const MessageEnding& e) {
  visits.push_back("end " + std::to_string(e.message) +
                   " truncated=" + std::to_string(e.truncated) +
                   " deep=" + std::to_string(e.too_deep) + " parts_cut=" +
                   std::to_string(e.parts_cut) + " last=" + e.last +
                   " header_truncated=" + std::to_string(e.header_truncated));
}
