// PartSelection: the parts of a mail that extract --part, --type and
// --name choose: any of the parts named by each option, all the options
// given together. A part is chosen by its place as --list shows it ("2"
// also chooses what is inside part 2: "2.1", "2.1.3"; "3:2" is part 2 of
// message 3 of an mbox, "2" part 2 of every message), its content type or
// its file's name, each by a glob in which case is ignored ("image/*",
// "*.pdf").
#ifndef TARVIK_MAIL_PART_SELECTION_H_
#define TARVIK_MAIL_PART_SELECTION_H_

#include <string>
#include <vector>

class PartSelection {
 public:
  // Adds the places of `list`, "N[,N...]", each a part's place ("2",
  // "2.1") or one within a message ("3:2.1"). Returns false, adding none,
  // when an element is neither: empty, or with anything but numbers from 1
  // joined by "." and one leading "M:".
  bool AddPlaces(const std::string& list);
  // Adds a glob for the content type, or one for the file's name.
  void AddType(const std::string& glob) { types_.push_back(glob); }
  void AddName(const std::string& glob) { names_.push_back(glob); }

  // Nothing chosen: every part is.
  bool all() const {
    return places_.empty() && types_.empty() && names_.empty();
  }

  // Whether the part at `place` of message `message` (from 1), of content
  // type `type`, whose file would be named `name` ("" for none), is chosen.
  bool Chooses(int message, const std::string& place, const std::string& type,
               const std::string& name) const;

 private:
  struct Place {
    int message;        // 0: in every message
    std::string place;  // "2.1"
  };
  std::vector<Place> places_;
  std::vector<std::string> types_;
  std::vector<std::string> names_;
};

#endif  // TARVIK_MAIL_PART_SELECTION_H_
