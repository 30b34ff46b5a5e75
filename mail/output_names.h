// OutputNames: the names that one extraction's files take in the output
// directory: a part's own name, or "part-N.ext" for a part without one
// (N counting the files of the run), and, when that name is taken (by a
// file of this run, or without --overwrite by any file there), the first
// free "name (k).ext". A name of the input itself is never given, with or
// without --overwrite. The extensions come from the shared MIME database
// (MimeExtensions), read once for the process at its first part without a
// name.
#ifndef TARVIK_MAIL_OUTPUT_NAMES_H_
#define TARVIK_MAIL_OUTPUT_NAMES_H_

#include <map>
#include <set>
#include <string>

#include "engine/disk.h"
#include "mail/mime_extensions.h"

class OutputNames {
 public:
  // Names in the directory that `disk` leads from (Disk::OpenDirectory; not
  // owned, it outlives this), which is `dir` ("." for the current
  // directory) in messages.
  OutputNames(const std::string& dir, bool overwrite, Disk& disk)
      : dir_(dir), overwrite_(overwrite), disk_(disk), extensions_(own_) {}
  // The same, the extensions from `extensions` (not owned; it outlives
  // this), which may serve many runs.
  OutputNames(const std::string& dir, bool overwrite, Disk& disk,
              MimeExtensions& extensions)
      : dir_(dir),
        overwrite_(overwrite),
        disk_(disk),
        extensions_(extensions) {}

  // The name of the next file of the run: `name` (a part's own, made safe),
  // or when it is empty the fallback for a part of `type` (fallback_name);
  // counts the file.
  std::string Next(const std::string& name, const std::string& type);

  // `name`, or the first "name (k).ext" that no file of this run has taken,
  // that is not the input, and, without --overwrite, that names nothing in
  // the directory. The search for a name goes on where the last one for it
  // stopped, so that n files of one name cost n looks, not n * n.
  std::string Free(const std::string& name);

  // The input, which no name may be (by device and inode).
  void set_input(const FileInfo& input) {
    input_ = input;
    has_input_ = true;
  }

  // Marks `name` as taken by a file of this run.
  void Take(const std::string& name) { taken_.insert(name); }

  // The path of `name` in the directory, as messages give it.
  std::string PathOf(const std::string& name) const {
    return dir_ == "." ? name : dir_ + "/" + name;
  }

 private:
  std::string dir_;
  bool overwrite_;
  Disk& disk_;
  int files_ = 0;       // named so far, for the names of parts without one
  MimeExtensions own_;  // read only if asked
  MimeExtensions& extensions_;  // for those names
  std::set<std::string> taken_;
  std::map<std::string, int> next_;  // where the search for a name goes on
  FileInfo input_;
  bool has_input_ = false;
};

#endif  // TARVIK_MAIL_OUTPUT_NAMES_H_
