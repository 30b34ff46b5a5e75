// The conversion tests' fixture.
#include "tests/support/conversion_test.h"

#include <algorithm>

void ConversionTest::TearDown() {
  // Every conversion closes every file it opened, whatever its result.
  EXPECT_EQ(0, OpenFiles());
  TempDirTest::TearDown();
}

int ConversionTest::Decode(const std::string& path, std::string* out) {
  std::string dest;
  int result = convert(DECODE, path.c_str(), &dest, recording_, *disk_);
  if (out) *out = dest;
  return result;
}

int ConversionTest::Encode(const std::string& path, const std::string& dest) {
  std::string fileOut = dest;
  int result = convert(ENCODE, path.c_str(), &fileOut, recording_, *disk_);
  // fileOut is only read.
  EXPECT_EQ(dest, fileOut);
  return result;
}
