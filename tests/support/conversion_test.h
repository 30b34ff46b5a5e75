// The fixture of the engine's conversion tests: a fresh current directory
// (TempDirTest), a RecordingReporter receiving every report, and the disk
// that the conversions reach files through, a fault-free FaultyDisk unless a
// test hands over another.
#ifndef TARVIK_TESTS_SUPPORT_CONVERSION_TEST_H_
#define TARVIK_TESTS_SUPPORT_CONVERSION_TEST_H_

#include <string>
#include <vector>

#include "engine/convert.h"
#include "tests/support/faulty_disk.h"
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
  int OpenFiles() const { return counting_.open_files(); }

  RecordingReporter recording_;

 private:
  FaultyDisk counting_;
  Disk* disk_ = &counting_;
};

#endif  // TARVIK_TESTS_SUPPORT_CONVERSION_TEST_H_
