// Fuzz target: the skeleton of arbitrary bytes.
//
// The bytes are written to a file and parsed by GMime twice, as a message
// and as an mbox: once from the file, once from its skeleton. Both must
// give the same parts, with the same headers and the same bodies once the
// skeleton's offsets are taken back to the file.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/disk.h"
#include "fuzz/fuzz_util.h"
#include "mail/skeleton.h"
#include "tests/support/mime_parts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Sandbox sandbox("skeleton");
  sandbox.Enter();
  write_file("mail", std::string(reinterpret_cast<const char*>(data), size));
  int fd = open("mail", O_RDONLY);
  FUZZ_CHECK(fd >= 0, "cannot open the mail");
  Skeleton skeleton;
  PosixDisk disk;
  std::unique_ptr<File> mail(disk.Open("mail", Disk::READ));
  FUZZ_CHECK(mail != nullptr, "cannot open the mail");
  FUZZ_CHECK(skeleton.Build(*mail, size + 1),
             "no skeleton within the mail's size");
  mail.reset();
  FUZZ_CHECK(skeleton.text().size() <= size, "a skeleton longer than the mail");
  for (bool mbox : {false, true}) {
    std::vector<ParsedPart> want = parse_parts(fd, mbox, nullptr);
    std::vector<ParsedPart> got = parse_parts(fd, mbox, &skeleton);
    FUZZ_CHECK(want.size() == got.size(), "a different number of parts");
    for (size_t i = 0; i < want.size(); ++i)
      FUZZ_CHECK(want[i] == got[i],
                 "mail: " + describe(want[i]) + "\nskeleton: " + describe(got[i]));
  }
  close(fd);
  std::remove("mail");
  sandbox.Leave();
  return 0;
}
