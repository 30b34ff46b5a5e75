// MimeExtensions: the file name extension that the shared MIME database
// gives a MIME type, for the file of a part that has no name of its own.
#ifndef TARVIK_MAIL_MIME_EXTENSIONS_H_
#define TARVIK_MAIL_MIME_EXTENSIONS_H_

#include <map>
#include <string>
#include <vector>

class MimeExtensions {
 public:
  // The extension of a type that the database does not know.
  static constexpr char kUnknown[] = ".bin";

  // The database of the XDG data directories: the user's
  // (g_get_user_data_dir), then the system's (g_get_system_data_dirs).
  MimeExtensions();

  // The database of `data_dirs`, the most important first; each holds its
  // part of the database in DIR/mime (globs2, aliases, TYPE.xml).
  explicit MimeExtensions(std::vector<std::string> data_dirs);

  // The extension, with its ".", that a file of `mime_type` (any case; an
  // alias resolved) takes: the plain "*.EXT" glob of the highest weight in
  // the first directory that has globs for the type, and among globs of one
  // weight the type's main extension (the first glob of its TYPE.xml), else
  // the first listed in globs2. The extension keeps the glob's case.
  // kUnknown when the type has no such glob or no database can be read: the
  // name stays good, so that is no failure and nothing is reported.
  // Reads the database at the first call, and each type's TYPE.xml at the
  // first question about it; damaged lines and files are skipped.
  std::string For(const std::string& mime_type);

 private:
  struct Glob {
    std::string ext;  // with its "."
    long weight;
    bool case_sensitive;  // else globs2 has it in small letters
  };
  struct Type {
    explicit Type(size_t d) : dir(d) {}
    size_t dir;               // the index of the directory that defines it
    std::vector<Glob> globs;  // its plain globs, in the order of globs2
    bool answered = false;
    std::string answer;
  };

  void Load();
  void LoadGlobs(size_t dir);
  void LoadAliases(size_t dir);
  // The extension of `type`, named `key` in small letters, as its TYPE.xml
  // is; that file is read only when a weight is tied.
  std::string Choose(const std::string& key, const Type& type) const;

  std::vector<std::string> dirs_;
  bool use_xdg_dirs_;
  bool loaded_ = false;
  std::map<std::string, Type> types_;           // by the name in small letters
  std::map<std::string, std::string> aliases_;  // small letters, both
};

#endif  // TARVIK_MAIL_MIME_EXTENSIONS_H_
