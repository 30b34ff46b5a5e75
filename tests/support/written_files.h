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
  void Wrote(const PartListing& part) override {
    paths.push_back(part.file);
    wrote.push_back(part);
    if (after_first && paths.size() == 1) after_first();
  }
  void Listed(const PartListing& part) override {
    listed.push_back(part.name);
    listings.push_back(part);
  }

  std::vector<std::string> paths;     // of the files written, in order
  std::vector<PartListing> wrote;     // what was told of them
  std::vector<std::string> listed;    // the names of the parts listed
  std::vector<PartListing> listings;  // all that was told of them
  std::function<void()> after_first;  // called once the first file landed
};

#endif  // TARVIK_TESTS_SUPPORT_WRITTEN_FILES_H_
