// ParseCommandLine: one pass over the arguments; the verb is the first one
// that is not an option, and decides afterwards which options it takes.
#include "cli/command_line.h"

namespace {

struct VerbName {
  const char* name;
  CommandLine::Verb verb;
};
const VerbName kVerbs[] = {{"encode", CommandLine::kEncode},
                           {"decode", CommandLine::kDecode},
                           {"extract", CommandLine::kExtract}};

// The long options that one verb takes.
struct LongOption {
  const char* name;
  bool CommandLine::*flag;
  CommandLine::Verb verb;
};
const LongOption kLongOptions[] = {
    {"force", &CommandLine::force, CommandLine::kEncode},
    {"list", &CommandLine::list, CommandLine::kExtract},
    {"overwrite", &CommandLine::overwrite, CommandLine::kExtract},
};

const char* verb_name(CommandLine::Verb verb) {
  for (const VerbName& v : kVerbs)
    if (v.verb == verb) return v.name;
  return "";
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* line,
                      std::string* error) {
  *line = CommandLine();
  error->clear();
  bool have_verb = false, help = false, version = false;
  std::vector<const LongOption*> used;  // checked once the verb is known
  auto take_dir = [&](const std::string& dir) {
    line->dir = dir;
    if (dir.empty()) *error = "option '-C' needs a directory";
    return !dir.empty();
  };
  auto operand = [&](const std::string& a) {
    if (have_verb) {
      line->files.push_back(a);
      return true;
    }
    for (const VerbName& v : kVerbs) {
      if (a == v.name) {
        line->verb = v.verb;
        have_verb = true;
        return true;
      }
    }
    if (error->empty()) *error = "unknown command '" + a + "'";
    return true;  // an error, unless --help or --version comes after
  };

  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options_end || a == "-" || a.size() < 2 || a[0] != '-') {
      if (!operand(a)) return false;
    } else if (a == "--") {
      options_end = true;
    } else if (a[1] == '-') {
      std::string name = a.substr(2), value;
      size_t eq = name.find('=');
      bool has_value = eq != std::string::npos;
      if (has_value) {
        value = name.substr(eq + 1);
        name.erase(eq);
      }
      if (name == "help" || name == "version" || name == "quiet" ||
          name == "directory") {
        if (name == "help") help = true;
        if (name == "version") version = true;
        if (name == "quiet") line->quiet = true;
        if (name != "directory" && has_value) {
          *error = "option '--" + name + "' takes no value";
          return false;
        }
        if (name == "directory") {
          if (!has_value && i + 1 < args.size()) {
            value = args[++i];
            has_value = true;
          }
          if (!has_value || !take_dir(value)) {
            *error = "option '--directory' needs a directory";
            return false;
          }
        }
        continue;
      }
      const LongOption* found = nullptr;
      for (const LongOption& o : kLongOptions)
        if (name == o.name) found = &o;
      if (!found) {
        *error = "unknown option '" + a + "'";
        return false;
      }
      if (has_value) {
        *error = "option '--" + name + "' takes no value";
        return false;
      }
      line->*(found->flag) = true;
      used.push_back(found);
    } else {
      // Short options, bundled: -q, -h, -V, and -C with its directory.
      for (size_t k = 1; k < a.size(); ++k) {
        char c = a[k];
        if (c == 'q') {
          line->quiet = true;
        } else if (c == 'h') {
          help = true;
        } else if (c == 'V') {
          version = true;
        } else if (c == 'C') {
          if (k + 1 < a.size()) {
            if (!take_dir(a.substr(k + 1))) return false;
          } else if (i + 1 < args.size()) {
            if (!take_dir(args[++i])) return false;
          } else {
            *error = "option '-C' needs a directory";
            return false;
          }
          break;
        } else {
          *error = std::string("unknown option '-") + c + "'";
          return false;
        }
      }
    }
  }

  if (help || version) {
    *line = CommandLine();
    line->verb = help ? CommandLine::kHelp : CommandLine::kVersion;
    error->clear();
    return true;
  }
  if (!error->empty()) return false;
  if (!have_verb) {
    *error = "missing command (encode, decode or extract)";
    return false;
  }
  for (const LongOption* o : used) {
    if (o->verb != line->verb) {
      *error = std::string(verb_name(line->verb)) + ": unknown option '--" +
               o->name + "' (an option of " + verb_name(o->verb) + ")";
      return false;
    }
  }
  if (line->files.empty()) {
    *error = std::string(verb_name(line->verb)) + ": missing FILE";
    return false;
  }
  return true;
}
