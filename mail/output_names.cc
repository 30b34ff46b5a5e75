// Choosing the names of an extraction's files.
#include "mail/output_names.h"

#include "mail/names.h"

std::string OutputNames::Next(const std::string& name,
                              const std::string& type) {
  ++files_;
  return name.empty() ? fallback_name(files_, type, extensions_) : name;
}

std::string OutputNames::Free(const std::string& name) {
  // Every name skipped is taken or stands in the directory, so the search
  // ends.
  for (int& k = next_[name];; ++k) {
    std::string candidate = k == 0 ? name : numbered_name(name, k);
    if (taken_.count(candidate)) continue;
    FileInfo there;
    if (!overwrite_ && disk_.Stat(candidate.c_str(), false, &there)) continue;
    if (has_input_ && disk_.Stat(candidate.c_str(), true, &there) &&
        there.Same(input_))
      continue;
    return candidate;
  }
}
