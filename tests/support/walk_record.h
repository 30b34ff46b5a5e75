// WalkRecord: a WalkVisitor (mail/walk.h) that writes down each visit as a
// line, a part's body read whole, so that two walks of one mail can be
// compared line for line.
#ifndef TARVIK_TESTS_SUPPORT_WALK_RECORD_H_
#define TARVIK_TESTS_SUPPORT_WALK_RECORD_H_

#include <functional>
#include <string>
#include <vector>

#include "mail/walk.h"

class WalkRecord : public WalkVisitor {
 public:
  void Part(const WalkedPart& part) override;
  void MessageEnd(const MessageEnding& end) override;

  // One line a visit: "part M PATH TYPE ... body=BYTES", "end M ...".
  std::vector<std::string> visits;
  // Called after each part is written down, when set.
  std::function<void(const WalkedPart&)> on_part;
};

#endif  // TARVIK_TESTS_SUPPORT_WALK_RECORD_H_
