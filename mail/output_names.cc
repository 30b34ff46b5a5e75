// Choosing the names of an extraction's files.
#include "mail/output_names.h"

#include "mail/names.h"

std::string OutputNames::Next(const std::string& name,
                              const std::string& type) {
  ++files_;
  return name.empty() ? fallback_name(files_, type) : name;
}

std::string OutputNames::Free(const std::string& name) const {
  for (int k = 0; k < 10000; ++k) {
    std::string candidate = k == 0 ? name : numbered_name(name, k);
    FileInfo there;
    if (taken_.count(candidate)) continue;
    if (!overwrite_ && disk_.Stat(PathOf(candidate).c_str(), false, &there))
      continue;
    return candidate;
  }
  return "";
}
