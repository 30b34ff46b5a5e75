// Fuzz target: the skeleton of arbitrary bytes.
//
// The bytes are put in a file of a MemoryDisk, from which the skeleton is
// built, and parsed by GMime from memory twice, as a message and as an mbox:
// once the bytes themselves, once their skeleton. Both must
// give the same parts, with the same headers and the same bodies once the
// skeleton's offsets are taken back to the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/disk.h"
#include "fuzz/fuzz_util.h"
#include "mail/skeleton.h"
#include "tests/support/mime_parts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string mail(reinterpret_cast<const char*>(data), size);
  MemoryDisk disk;
  write_file(disk, "/mail", mail);
  std::unique_ptr<File> file(disk.Open("/mail", Disk::READ));
  FUZZ_CHECK(file != nullptr, "cannot open the mail");
  Skeleton skeleton;
  FUZZ_CHECK(skeleton.Build(*file, size + 1),
             "no skeleton within the mail's size");
  FUZZ_CHECK(skeleton.text().size() <= size, "a skeleton longer than the mail");
  for (bool mbox : {false, true}) {
    std::vector<ParsedPart> want = parse_parts(mail, mbox, nullptr);
    std::vector<ParsedPart> got = parse_parts(mail, mbox, &skeleton);
    FUZZ_CHECK(want.size() == got.size(), "a different number of parts");
    for (size_t i = 0; i < want.size(); ++i)
      FUZZ_CHECK(want[i] == got[i],
                 "mail: " + describe(want[i]) + "\nskeleton: " + describe(got[i]));
  }
  return 0;
}
