// The last element of a path typed by the user, split into its name and its
// extension, as the encoded file's header and the Encode command name files.
#ifndef TARVIK_ENGINE_FILE_NAME_H_
#define TARVIK_ENGINE_FILE_NAME_H_

#include <string>

struct PathName {
  std::string name;  // the last element without its extension
  std::string ext;   // from the last "." of the last element on, or empty
};

// Splits `path`, whose leading blanks the caller has skipped. Both "\" and "/"
// separate directories; a ":" as the second character ends a drive prefix
// (only after a letter when `drive_is_letter`). A path that ends with a
// separator, and a last element "." or "..", give an empty name and
// extension. Letter case stays as typed.
PathName split_path_name(const std::string& path, bool drive_is_letter);

// The name that the encoded file's header gives for the input `fileName`,
// whose leading blanks are skipped: the name cut to 8 characters followed by
// the extension cut to 4, each control character (below 0x20, and 0x7F)
// made "_". The whole path counts, however long.
std::string header_name(const char* fileName);

// The last element of the path `path` as Linux reads it (after its last
// "/", trailing ones dropped), whole: the name that a raw or mail encoding
// gives. "file" when there is none ("", "/", ".", "..").
std::string whole_name(const std::string& path);

#endif  // TARVIK_ENGINE_FILE_NAME_H_
