// The conversion tests' fixture.
#include "tests/support/conversion_test.h"

#include <algorithm>

// Runs conversions on the disk that disk_ points to and checks at the end that no file was left
// open. Once UseMemoryDisk has made a MemoryDisk, the file helpers go to it too; before that they
// call the free functions of the same names.
void ConversionTest::TearDown() {
  // Every conversion closes every file it opened, whatever its result.
  EXPECT_EQ(0, counting_.open_files());
  // With a MemoryDisk in use this counts its files, so both disks are checked.
  EXPECT_EQ(0, OpenFiles());
  TempDirTest::TearDown();
}

void ConversionTest::UseMemoryDisk() {
  memory_ = std::make_unique<MemoryDisk>();
  disk_ = memory_.get();
}

void ConversionTest::WriteFile(const std::string& path,
                               const std::string& bytes) {
  // Without the "::" this would call the method itself again, without end.
  if (!memory_) return ::WriteFile(path, bytes);
  ASSERT_EQ(0, memory_->WriteFile(path, bytes)) << path;
}

std::string ConversionTest::ReadFile(const std::string& path) {
  if (!memory_) return ::ReadFile(path);
  std::string bytes;
  EXPECT_EQ(0, memory_->ReadFile(path, &bytes)) << path;
  return bytes;
}

bool ConversionTest::Exists(const std::string& path) {
  return memory_ ? memory_->Exists(path) : ::Exists(path);
}

std::vector<std::string> ConversionTest::ListDir() {
  return memory_ ? memory_->List(".") : ::ListDir();
}

int ConversionTest::Decode(const std::string& path, std::string* out) {
  std::string dest;
  int result = convert(DECODE, path.c_str(), &dest, recording_, *disk_);
  // The name is handed over even when the conversion failed.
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
