// The conversion tests' fixture.
#include "tests/support/conversion_test.h"

#include <algorithm>

void ConversionTest::TearDown() {
  // Every conversion closes every file it opened, whatever its result.
  EXPECT_EQ(0, OpenFiles());
  TempDirTest::TearDown();
}

int ConversionTest::Decode(const std::string& path, std::string* out) {
  std::vector<char> dest(std::max<size_t>(80, path.size() + 1), '\0');
  int result = convert(DECODE, path.c_str(), dest.data(), recording_, *disk_);
  if (out) *out = dest.data();
  return result;
}

int ConversionTest::Encode(const std::string& path, const std::string& dest) {
  std::vector<char> fileOut(dest.c_str(), dest.c_str() + dest.size() + 1);
  int result =
      convert(ENCODE, path.c_str(), fileOut.data(), recording_, *disk_);
  // fileOut is only read.
  EXPECT_EQ(dest, fileOut.data());
  return result;
}
