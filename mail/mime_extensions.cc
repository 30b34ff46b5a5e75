// The extensions of MIME types, read from the shared MIME database's
// globs2, aliases and TYPE.xml files.
#include "mail/mime_extensions.h"

#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace {

// No line of a good globs2 or aliases comes near this; a longer one is
// damage, dropped without being held.
const size_t kMaxLine = 4096;

// The longest extension, with its ".", that names.cc still takes for one.
const size_t kMaxExtension = 32;

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
  return s;
}

// True for a byte of a restricted name (RFC 6838), the bytes of the
// database's type names.
bool is_name_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr("!#$&-^_.+", c) != nullptr);
}

// True for "media/subtype". The name becomes a path (TYPE.xml), so neither
// half may be empty or begin with "." (no "..").
bool is_type(const std::string& s) {
  size_t slash = s.find('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 == s.size() ||
      s[0] == '.' || s[slash + 1] == '.')
    return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (i != slash && !is_name_byte(s[i])) return false;
  return true;
}

// The extension, with its ".", of a glob "*.EXT" whose EXT has no wildcard,
// bracket or path separator and is short and printable; else "".
std::string plain_extension(const std::string& pattern) {
  if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0 ||
      pattern.size() - 1 > kMaxExtension)
    return "";
  for (size_t i = 2; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c <= ' ' || c > '~' || std::strchr("*?[]/\\", c)) return "";
  }
  return pattern.substr(1);
}

// A weight: decimal digits, few enough to fit.
bool parse_weight(const std::string& s, long* weight) {
  if (s.empty() || s.size() > 9) return false;
  long w = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    w = w * 10 + (c - '0');
  }
  *weight = w;
  return true;
}

// Calls `chunk(bytes, n)` for the bytes of the regular file at `path`, in
// pieces. False when there is no such file to read (then nothing is
// called). A read that fails ends the file there: what came before it is
// still used, as for a file cut short.
template <typename Chunk>
bool read_chunks(const std::string& path, Chunk chunk) {
  // O_NONBLOCK: a FIFO put where the database belongs must not hang the
  // run; it is refused below.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  char buf[16 * 1024];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    chunk(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

// Calls `line(text)` for each line of the file at `path`, without its
// "\n", the last one also without one; a line longer than kMaxLine is
// skipped. False when the file cannot be read.
template <typename Line>
bool read_lines(const std::string& path, Line line) {
  std::string current;
  bool too_long = false;
  bool opened = read_chunks(path, [&](const char* p, size_t n) {
    const char* end = p + n;
    while (p < end) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
      const char* stop = nl ? nl : end;
      if (!too_long) {
        if (current.size() + (stop - p) > kMaxLine) {
          too_long = true;
          current.clear();
        } else {
          current.append(p, stop);
        }
      }
      if (nl) {
        if (!too_long) line(current);
        current.clear();
        too_long = false;
      }
      p = stop + (nl ? 1 : 0);
    }
  });
  if (opened && !too_long && !current.empty()) line(current);
  return opened;
}

// The patterns of the <glob> elements of a TYPE.xml, in its order.
void on_element(GMarkupParseContext*, const gchar* element, const gchar** names,
                const gchar** values, gpointer patterns, GError**) {
  if (std::strcmp(element, "glob") != 0) return;
  for (size_t i = 0; names[i]; ++i)
    if (std::strcmp(names[i], "pattern") == 0)
      static_cast<std::vector<std::string>*>(patterns)->push_back(values[i]);
}

// The glob patterns of the file at `path`, the main one first; empty when it
// cannot be read or is no well-formed XML, since a damaged file's order
// means nothing.
std::vector<std::string> xml_patterns(const std::string& path) {
  std::vector<std::string> patterns;
  const GMarkupParser parser = {on_element, nullptr, nullptr, nullptr, nullptr};
  GMarkupParseContext* context = g_markup_parse_context_new(
      &parser, GMarkupParseFlags(0), &patterns, nullptr);
  bool good = true;
  bool opened = read_chunks(path, [&](const char* p, size_t n) {
    if (good) good = g_markup_parse_context_parse(context, p, n, nullptr);
  });
  if (good && opened) good = g_markup_parse_context_end_parse(context, nullptr);
  g_markup_parse_context_free(context);
  if (!good || !opened) patterns.clear();
  return patterns;
}

}  // namespace

MimeExtensions::MimeExtensions() : use_xdg_dirs_(true) {}

MimeExtensions::MimeExtensions(std::vector<std::string> data_dirs)
    : dirs_(std::move(data_dirs)), use_xdg_dirs_(false) {}

std::string MimeExtensions::For(const std::string& mime_type) {
  if (!loaded_) Load();
  std::string key = lower(mime_type);
  auto alias = aliases_.find(key);
  if (alias != aliases_.end()) key = alias->second;
  auto found = types_.find(key);
  if (found == types_.end()) return kUnknown;
  Type& type = found->second;
  if (!type.answered) {
    type.answer = Choose(key, type);
    type.answered = true;
  }
  return type.answer;
}

void MimeExtensions::Load() {
  loaded_ = true;
  if (use_xdg_dirs_) {
    dirs_.push_back(g_get_user_data_dir());
    for (const gchar* const* d = g_get_system_data_dirs(); *d; ++d)
      dirs_.push_back(*d);
  }
  for (size_t i = 0; i < dirs_.size(); ++i) {
    LoadGlobs(i);
    LoadAliases(i);
  }
}

void MimeExtensions::LoadGlobs(size_t dir) {
  // weight:type:pattern, then comma-separated flags ("cs": case-sensitive)
  // and further fields, which say nothing about the extension.
  read_lines(dirs_[dir] + "/mime/globs2", [&](const std::string& line) {
    if (line.empty() || line[0] == '#') return;
    size_t c1 = line.find(':');
    size_t c2 = c1 == std::string::npos ? c1 : line.find(':', c1 + 1);
    if (c2 == std::string::npos) return;
    size_t c3 = line.find(':', c2 + 1);
    long weight;
    std::string name = line.substr(c1 + 1, c2 - c1 - 1);
    if (!parse_weight(line.substr(0, c1), &weight) || !is_type(name)) return;
    std::string pattern = line.substr(
        c2 + 1, c3 == std::string::npos ? std::string::npos : c3 - c2 - 1);
    if (pattern.empty()) return;
    std::string key = lower(name);
    auto at = types_.find(key);
    if (at == types_.end())
      at = types_.emplace(key, Type(dir)).first;
    else if (at->second.dir != dir)
      return;  // a more important directory defines the type
    // A __NOGLOBS__ line or a wildcard glob still defines the type here,
    // so that the less important directories' globs stay out.
    std::string ext = plain_extension(pattern);
    if (ext.empty()) return;
    bool cs = false;
    if (c3 != std::string::npos) {
      std::string flags =
          "," + line.substr(c3 + 1, line.find(':', c3 + 1) - c3 - 1) + ",";
      cs = flags.find(",cs,") != std::string::npos;
    }
    at->second.globs.push_back(Glob{ext, weight, cs});
  });
}

void MimeExtensions::LoadAliases(size_t dir) {
  read_lines(dirs_[dir] + "/mime/aliases", [&](const std::string& line) {
    size_t space = line.find(' ');
    if (space == std::string::npos) return;
    std::string alias = line.substr(0, space);
    std::string type = line.substr(space + 1);
    if (!is_type(alias) || !is_type(type)) return;
    // emplace keeps what a more important directory said.
    aliases_.emplace(lower(alias), lower(type));
  });
}

std::string MimeExtensions::Choose(const std::string& key,
                                   const Type& type) const {
  std::vector<const Glob*> best;
  for (const Glob& g : type.globs) {
    if (!best.empty() && g.weight < best[0]->weight) continue;
    if (!best.empty() && g.weight > best[0]->weight) best.clear();
    best.push_back(&g);
  }
  if (best.empty()) return kUnknown;
  if (best.size() == 1) return best[0]->ext;
  // globs2 lists the globs of one weight in no meaningful order (jpe before
  // jpg); the type's own file, which update-mime-database names in small
  // letters, keeps the order of its definition, whose first glob is the
  // main extension.
  std::vector<std::string> order =
      xml_patterns(dirs_[type.dir] + "/mime/" + key + ".xml");
  for (const std::string& pattern : order)
    for (const Glob* g : best)
      // update-mime-database writes a glob that is not case-sensitive in
      // small letters (*.tar.z for *.tar.Z); its text in globs2 stays the
      // answer, the definition gives only the order.
      if (g->case_sensitive ? pattern == "*" + g->ext
                            : lower(pattern) == lower("*" + g->ext))
        return g->ext;
  return best[0]->ext;
}
