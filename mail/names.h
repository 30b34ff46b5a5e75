// The names that extracted files get: a part's own name made safe for the
// output directory, a name for a part that has none, and the free
// alternatives of a name that is taken.
#ifndef TARVIK_MAIL_NAMES_H_
#define TARVIK_MAIL_NAMES_H_

#include <string>

// The longest name, in bytes, that a file system takes.
const size_t kMaxNameBytes = 255;

// `raw`, a name as the mail gives it (UTF-8), made safe: only its last
// element across "/" and "\" is kept, control characters and the blanks
// around it are removed, a
// leading "." becomes "_" (no hidden files), and it is cut to
// kMaxNameBytes at a character boundary, keeping its extension. Returns ""
// when nothing usable is left ("", ".", "..").
std::string safe_name(const std::string& raw);

// The name of the `n`-th file (from 1) of an input when its part has no
// name: "part-N" and an extension for `mime_type` (".bin" when unknown).
std::string fallback_name(int n, const std::string& mime_type);

// The `k`-th alternative (from 1) of the taken `name`: "name (k).ext", the
// extension from its last ".", still within kMaxNameBytes.
std::string numbered_name(const std::string& name, int k);

#endif  // TARVIK_MAIL_NAMES_H_
