// The names that extracted files get: a part's own name made safe for the
// output directory, a name for a part that has none, and the free
// alternatives of a name that is taken.
#ifndef TARVIK_MAIL_NAMES_H_
#define TARVIK_MAIL_NAMES_H_

#include <string>

class MimeExtensions;

// The longest name, in bytes, that a file system takes.
const size_t kMaxNameBytes = 255;

// `bytes` as valid UTF-8: each well-formed character as it was, and each
// maximal piece that is none (a byte that starts no character, or the
// start of one cut short) replaced by one U+FFFD, as Python's "replace"
// does. Overlong forms, surrogates and code points above U+10FFFF are no
// characters.
std::string valid_utf8(const std::string& bytes);

// `raw`, a name as the mail gives it (UTF-8; it may hold a NUL), made safe:
// made valid UTF-8 (valid_utf8), only its last element across "/" and "\"
// kept, its control characters (C0 with NUL, DEL, C1: U+0080 to U+009F)
// and the blanks around it removed, a leading "." made "_" (no hidden
// files), and cut to kMaxNameBytes at a character boundary, keeping its
// extension. Returns "" when nothing usable is left ("", ".", "..").
std::string safe_name(const std::string& raw);

// The name of the `n`-th file (from 1) of an input when its part has no
// name: "part-N" and the extension that `extensions` (not owned; the run's,
// which reads the shared MIME database once) gives `mime_type`, ".bin" for
// a type that the database does not know. Never fails.
std::string fallback_name(int n, const std::string& mime_type,
                          MimeExtensions& extensions);

// The same for a single name: reads the database for this one call.
std::string fallback_name(int n, const std::string& mime_type);

// The `k`-th alternative (from 1) of the taken `name`: "name (k).ext", the
// extension from its last ".", still within kMaxNameBytes.
std::string numbered_name(const std::string& name, int k);

#endif  // TARVIK_MAIL_NAMES_H_
