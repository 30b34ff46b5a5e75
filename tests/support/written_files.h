// WrittenFiles: an ExtractListener that records what an extraction wrote
// and listed, for the mail tests; header-only, so that only the tests of
// the mail layer reach it.
#ifndef TARVIK_TESTS_SUPPORT_WRITTEN_FILES_H_
#define TARVIK_TESTS_SUPPORT_WRITTEN_FILES_H_

#include <functional>
#include <string>
#include <vector>

#include "mail/extract.h"

class WrittenFiles : public ExtractListener {
 public:
  void Wrote(const std::string& path) override {
    paths.push_back(path);
    if (after_first && paths.size() == 1) after_first();
  }
  void Listed(const PartListing& part) override { listed.push_back(part.name); }

  std::vector<std::string> paths;     // of the files written, in order
  std::vector<std::string> listed;    // the names of the parts listed
  std::function<void()> after_first;  // called once the first file landed
};

#endif  // TARVIK_TESTS_SUPPORT_WRITTEN_FILES_H_
