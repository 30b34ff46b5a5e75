// The fixture of the engine's conversion tests: a fresh current directory
// (TempDirTest), a RecordingReporter receiving every report, and the disk
// that the conversions reach files through, a fault-free FaultyDisk unless a
// test hands over another, or asks for a MemoryDisk (UseMemoryDisk), which
// the fixture's file helpers then reach too.
#ifndef TARVIK_TESTS_SUPPORT_CONVERSION_TEST_H_
#define TARVIK_TESTS_SUPPORT_CONVERSION_TEST_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/convert.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/memory_disk.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/temp_dir.h"
#include "tests/support/texts.h"

class ConversionTest : public TempDirTest {
 protected:
  void TearDown() override;

  // convert as the Decode command calls it; `out` receives fileOut.
  int Decode(const std::string& path, std::string* out = nullptr);
  // convert ENCODE of `path` into `dest`.
  int Encode(const std::string& path, const std::string& dest);
  // The recorded reports, one line each (RecordingReporter::Lines).
  std::vector<std::string> Messages() const { return recording_.Lines(); }
  // Conversions reach files through `disk`, which the test keeps (nullptr:
  // the fixture's own).
  void UseDisk(Disk* disk) { disk_ = disk ? disk : &counting_; }
  Disk& disk() { return *disk_; }
  // The files that the fixture's own disk has open.
  int OpenFiles() const {
    return memory_ ? memory_->open_files() : counting_.open_files();
  }
  // From now on conversions and the file helpers below reach a MemoryDisk
  // of the test's own, empty: for what holds on any file system.
  void UseMemoryDisk();

  // The file helpers of TempDirTest, on the MemoryDisk once it is used.
  void WriteFile(const std::string& path, const std::string& bytes);
  std::string ReadFile(const std::string& path);
  bool Exists(const std::string& path);
  std::vector<std::string> ListDir();

  RecordingReporter recording_;

 private:
  FaultyDisk counting_;
  std::unique_ptr<MemoryDisk> memory_;
  Disk* disk_ = &counting_;
};

#endif  // TARVIK_TESTS_SUPPORT_CONVERSION_TEST_H_
