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
// the extension cut to 4 (both by cut_name()), each control character (below
// 0x20, and 0x7F) made "_". The whole path counts, however long.
std::string header_name(const char* fileName);

// The first `bytes` bytes of `name` (all of it when shorter), as the classic
// rules cut a name to 8 characters and an extension to 4: they count bytes.
// A cut that would split a UTF-8 sequence falls before its first byte
// instead, so a name that is UTF-8 stays UTF-8; bytes that are no UTF-8
// (a Latin-1 name) are cut where a byte count puts the cut.
std::string cut_name(const std::string& name, size_t bytes);

// The last element of the path `path` as Linux reads it (after its last
// "/", trailing ones dropped), whole: the name that a raw or mail encoding
// gives. "file" when there is none ("", "/", ".", "..").
std::string whole_name(const std::string& path);

#endif  // TARVIK_ENGINE_FILE_NAME_H_
