// Choosing parts: places compared number by number, globs by fnmatch.
#include "mail/part_selection.h"

#include <fnmatch.h>

namespace {

// Numbers from 1, without leading zeros, joined by ".".
bool is_place(const std::string& s) {
  if (s.empty()) return false;
  size_t at = 0;
  for (;;) {
    size_t end = s.find('.', at);
    std::string n = s.substr(at, end == std::string::npos ? end : end - at);
    // At most nine digits, so that std::stoi in AddPlaces cannot overflow an int. A trailing dot,
    // as in "2.", leaves an empty last number and is refused here.
    if (n.empty() || n.size() > 9 || n[0] == '0' ||
        n.find_first_not_of("0123456789") != std::string::npos)
      return false;
    if (end == std::string::npos) return true;
    at = end + 1;
  }
}

// False for an empty list, so Chooses tests for that first. Without FNM_PATHNAME a "*" also
// matches "/": "*png" matches "image/png".
bool any_glob(const std::vector<std::string>& globs, const std::string& s) {
  for (const std::string& g : globs)
    if (fnmatch(g.c_str(), s.c_str(), FNM_CASEFOLD) == 0) return true;
  return false;
}

}  // namespace

bool PartSelection::AddPlaces(const std::string& list) {
  // Gathered apart, so that a bad element late in the list leaves places_ unchanged.
  std::vector<Place> added;
  size_t at = 0;
  for (;;) {
    size_t comma = list.find(',', at);
    std::string item =
        list.substr(at, comma == std::string::npos ? comma : comma - at);
    Place p{0, item};
    size_t colon = item.find(':');
    if (colon != std::string::npos) {
      std::string m = item.substr(0, colon);
      // is_place alone would let "3.1" pass as a message number.
      if (!is_place(m) || m.find('.') != std::string::npos) return false;
      p.message = std::stoi(m);
      p.place = item.substr(colon + 1);
    }
    // A second colon fails here: "1:2:3" leaves "2:3" as the place.
    if (!is_place(p.place)) return false;
    added.push_back(p);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  places_.insert(places_.end(), added.begin(), added.end());
  return true;
}

bool PartSelection::Chooses(int message, const std::string& place,
                            const std::string& type,
                            const std::string& name) const {
  if (!places_.empty()) {
    bool found = false;
    // The prefix must end at a dot or at the end: "2" chooses "2.1" but not "21". A place shorter
    // than the prefix already fails the compare, so the index stays in range.
    for (const Place& p : places_)
      found |= (p.message == 0 || p.message == message) &&
               place.compare(0, p.place.size(), p.place) == 0 &&
               (place.size() == p.place.size() || place[p.place.size()] == '.');
    if (!found) return false;
  }
  if (!types_.empty() && !any_glob(types_, type)) return false;
  // A part without a name fails even the glob "*", which fnmatch would match to "".
  return names_.empty() || (!name.empty() && any_glob(names_, name));
}
