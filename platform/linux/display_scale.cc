// DisplayScale: TARVIK_SCALE, or the Xft.dpi resource.
#include "platform/linux/display_scale.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A whole number from 1 to `max` spelt in decimal digits alone; 0 else.
int WholeNumber(const std::string& s, int max) {
  if (s.empty() || s.size() > 4 ||
      s.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  int n = std::atoi(s.c_str());
  return n >= 1 && n <= max ? n : 0;
}

// The value of the resource `name` in `resources` (lines "name:\tvalue"),
// blanks around it dropped; "" when it is not there.
std::string Resource(const char* resources, const std::string& name) {
  std::string all = resources;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(start, end - start);
    start = end + 1;
    size_t colon = line.find(':');
    if (colon == std::string::npos || line.substr(0, colon) != name) continue;
    std::string value = line.substr(colon + 1);
    size_t first = value.find_first_not_of(" \t");
    size_t last = value.find_last_not_of(" \t\r");
    return first == std::string::npos ? ""
                                      : value.substr(first, last - first + 1);
  }
  return "";
}

}  // namespace

int DisplayScale(const char* scale_variable, const char* x_resources) {
  if (scale_variable) {
    int n = WholeNumber(scale_variable, kMaxDisplayScale);
    if (n) return n;
  }
  if (!x_resources) return 1;
  std::string dpi = Resource(x_resources, "Xft.dpi");
  // A fractional DPI ("144.5") counts by its whole part.
  dpi = dpi.substr(0, dpi.find('.'));
  int value = WholeNumber(dpi, 96 * kMaxDisplayScale);
  if (value < 144) return 1;
  return (value + 48) / 96;
}
