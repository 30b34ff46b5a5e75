// Fuzz target: the skeleton of arbitrary bytes.
//
// The bytes are put in a file of a MemoryDisk, from which the skeleton is
// built, as a message and as an mbox, and parsed by GMime from memory each
// way twice: once the bytes themselves, once their skeleton. Where the
// skeleton is faithful (nothing cut or mended), both must give the same
// parts, with the same headers and the same bodies once the skeleton's
// offsets are taken back to the file; where it is not, its parts' bodies
// must still lie within the file. And the walk of the bytes with a pass at
// every line that may be a boundary, as a mail still arriving is walked,
// visits what one walk of the whole visits.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/disk.h"
#include "fuzz/fuzz_util.h"
#include "mail/mail_input.h"
#include "mail/skeleton.h"
#include "mail/walk.h"
#include "tests/support/mime_parts.h"
#include "tests/support/walk_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string mail(reinterpret_cast<const char*>(data), size);
  MemoryDisk disk;
  write_file(disk, "/mail", mail);
  std::unique_ptr<File> file(disk.Open("/mail", Disk::READ));
  FUZZ_CHECK(file != nullptr, "cannot open the mail");
  for (bool mbox : {false, true}) {
    MailInput in;
    FUZZ_CHECK(in.Open("/mail", disk).ok(), "cannot open the mail");
    WalkRecord whole, passes;
    FUZZ_CHECK(WalkMail(in, mbox, false, whole).ok(), "a walk failed");
    FUZZ_CHECK(WalkMail(in, mbox, false, passes, kPassEveryLine).ok(),
               "a walk failed");
    FUZZ_CHECK(whole.visits == passes.visits,
               "passes visit what the whole does not");
  }
  for (bool mbox : {false, true}) {
    Skeleton skeleton;
    FUZZ_CHECK(skeleton.Build(*file, mbox, size + 1), "no skeleton");
    FUZZ_CHECK(
        skeleton.text().size() <= size + 8 * skeleton.cuts().size() + 1024,
        "a skeleton longer than the mail");
    std::vector<ParsedPart> got = parse_parts(mail, mbox, &skeleton);
    if (!skeleton.faithful()) {
      for (const ParsedPart& p : got)
        FUZZ_CHECK(p.start == -2 ||  // no body
                       p.start >= 0 && p.start <= static_cast<int64_t>(size) &&
                           p.end >= -1 && p.end <= static_cast<int64_t>(size),
                   "a body outside the mail: " + describe(p));
      continue;
    }
    std::vector<ParsedPart> want = parse_parts(mail, mbox, nullptr);
    FUZZ_CHECK(want.size() == got.size(), "a different number of parts");
    for (size_t i = 0; i < want.size(); ++i)
      FUZZ_CHECK(want[i] == got[i], "mail: " + describe(want[i]) +
                                        "\nskeleton: " + describe(got[i]));
  }
  return 0;
}
