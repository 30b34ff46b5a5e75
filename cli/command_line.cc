// ParseCommandLine: one pass over the arguments with a table of the
// options (a long one also by any prefix that names no other); the verb is
// the first argument that is not an option, and decides at the end which
// options it takes.
#include "cli/command_line.h"

#include <climits>
#include <vector>

namespace {

struct VerbName {
  const char* name;
  CommandLine::Verb verb;
};
const VerbName kVerbs[] = {{"encode", CommandLine::kEncode},
                           {"decode", CommandLine::kDecode},
                           {"extract", CommandLine::kExtract}};

const char* verb_name(int verb) {
  for (const VerbName& v : kVerbs)
    if (v.verb == verb) return v.name;
  return "";
}

const int kEveryVerb = -1;
const int kNoVerb = -2;

// An option: a flag, a value, or (neither) --help or --version. A value
// goes into `value`, or is added to `values` for one given again and again,
// or both.
struct Option {
  const char* name;  // the long name
  char letter;       // the short one; 0 for none
  bool CommandLine::*flag;
  std::string CommandLine::*value;
  int verb;          // the one verb that takes it, or kEveryVerb
  const char* what;  // what the value is, for an error
  std::vector<std::string> CommandLine::*values = nullptr;
  int other_verb = kNoVerb;  // a second verb that takes it
};
const Option kOptions[] = {
    {"help", 'h', nullptr, nullptr, kEveryVerb, nullptr},
    {"version", 'V', nullptr, nullptr, kEveryVerb, nullptr},
    {"quiet", 'q', &CommandLine::quiet, nullptr, kEveryVerb, nullptr},
    {"directory", 'C', nullptr, &CommandLine::dir, kEveryVerb, "a directory"},
    {"jobs", 'j', nullptr, &CommandLine::jobs_text, kEveryVerb,
     "a number of jobs"},
    {"output", 'o', nullptr, &CommandLine::output, CommandLine::kEncode,
     "a file"},
    // encode's one name for the header; extract's globs of names.
    {"name", 0, nullptr, &CommandLine::name, CommandLine::kEncode, "a name",
     &CommandLine::names, CommandLine::kExtract},
    {"force", 0, &CommandLine::force, nullptr, CommandLine::kEncode, nullptr},
    {"raw", 0, &CommandLine::raw, nullptr, CommandLine::kEncode, nullptr},
    {"wrap", 'w', nullptr, &CommandLine::wrap, CommandLine::kEncode,
     "a number of columns"},
    {"crlf", 0, &CommandLine::crlf, nullptr, CommandLine::kEncode, nullptr},
    {"mail", 0, &CommandLine::mail, nullptr, CommandLine::kEncode, nullptr},
    {"list", 0, &CommandLine::list, nullptr, CommandLine::kExtract, nullptr},
    {"overwrite", 0, &CommandLine::overwrite, nullptr, CommandLine::kExtract,
     nullptr},
    {"json", 0, &CommandLine::json, nullptr, CommandLine::kExtract, nullptr},
    {"stdout", 'O', &CommandLine::to_stdout, nullptr, CommandLine::kExtract,
     nullptr},
    {"messages", 0, &CommandLine::messages, nullptr, CommandLine::kExtract,
     nullptr},
    {"text", 0, &CommandLine::text, nullptr, CommandLine::kExtract, nullptr},
    {"part", 0, nullptr, nullptr, CommandLine::kExtract, "part numbers",
     &CommandLine::parts},
    {"type", 0, nullptr, nullptr, CommandLine::kExtract, "a content type",
     &CommandLine::types},
};

// Whether `verb` takes the option `o`.
bool takes(int verb, const Option& o) {
  if (verb == kNoVerb) return o.verb == kEveryVerb;
  return o.verb == kEveryVerb || o.verb == verb || o.other_verb == verb;
}

// The long option that `name` names: the one of that name, or else the one
// whose name `name` begins, as getopt_long takes them; of several, the one
// that `verb` (when it is known already, else kNoVerb) takes, if only one.
// Null with `*error` set when there is none, or more than one.
const Option* find_long(const std::string& name, int verb, std::string* error) {
  std::vector<const Option*> found;
  for (const Option& o : kOptions) {
    if (name == o.name) return &o;
    if (!name.empty() && std::string(o.name).compare(0, name.size(), name) == 0)
      found.push_back(&o);
  }
  if (found.size() == 1) return found[0];
  if (found.empty()) {
    *error = "unknown option '--" + name + "'";
    return nullptr;
  }
  std::vector<const Option*> of_verb;
  for (const Option* o : found)
    if (takes(verb, *o)) of_verb.push_back(o);
  if (of_verb.size() == 1) return of_verb[0];
  std::string names;
  for (size_t k = 0; k < found.size(); ++k) {
    if (k > 0) names += k + 1 < found.size() ? ", " : " or ";
    names += std::string("--") + found[k]->name;
  }
  *error = "option '--" + name + "' is ambiguous (" + names + ")";
  return nullptr;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* line,
                      std::string* error) {
  *line = CommandLine();
  error->clear();
  bool have_verb = false, help = false, version = false;
  // Each option taken, as the user typed it ("-w", or "--wrap" for any
  // prefix of it): checked once the verb is known, and named so by errors.
  struct Used {
    const Option* option;
    std::string typed;
  };
  std::vector<Used> used;
  // How the option `name` was typed the last time it was given.
  auto typed = [&](const char* name) {
    std::string last = std::string("--") + name;
    for (const Used& u : used)
      if (u.option->name == std::string(name)) last = u.typed;
    return last;
  };

  // Takes the option `o`, typed `as`, whose value (if it has one) is
  // `*inline_value` or else the next argument. False after an error.
  size_t i = 0;
  auto take = [&](const Option& o, const std::string& as,
                  const std::string* inline_value) {
    if (!o.flag && !o.value && !o.values) {
      (o.letter == 'h' ? help : version) = true;
      return true;
    }
    used.push_back({&o, as});
    if (o.flag) {
      line->*(o.flag) = true;
      return true;
    }
    std::string v;
    if (inline_value)
      v = *inline_value;
    else if (i + 1 < args.size())
      v = args[++i];
    if (v.empty()) {
      *error = "option '" + as + "' needs " + o.what;
      return false;
    }
    if (o.value) line->*(o.value) = v;
    if (o.values) (line->*(o.values)).push_back(v);
    return true;
  };

  bool options_end = false;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options_end || a == "-" || a.size() < 2 || a[0] != '-') {
      if (have_verb) {
        line->files.push_back(a);
        continue;
      }
      for (const VerbName& v : kVerbs) {
        if (a == v.name) {
          line->verb = v.verb;
          have_verb = true;
        }
      }
      // An error, unless --help or --version comes after.
      if (!have_verb && error->empty()) *error = "unknown command '" + a + "'";
    } else if (a == "--") {
      options_end = true;
    } else if (a[1] == '-') {
      std::string name = a.substr(2), value;
      size_t eq = name.find('=');
      if (eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.erase(eq);
      }
      const Option* o =
          find_long(name, have_verb ? line->verb : kNoVerb, error);
      if (!o) return false;
      const std::string as = std::string("--") + o->name;
      if (eq != std::string::npos && !o->value && !o->values) {
        *error = "option '" + as + "' takes no value";
        return false;
      }
      if (!take(*o, as, eq != std::string::npos ? &value : nullptr))
        return false;
    } else {
      // Short options, bundled; one with a value takes the rest of the
      // argument, or the next one.
      for (size_t k = 1; k < a.size(); ++k) {
        const Option* o = nullptr;
        for (const Option& each : kOptions)
          if (each.letter && a[k] == each.letter) o = &each;
        const std::string as = std::string("-") + a[k];
        if (!o) {
          *error = "unknown option '" + as + "'";
          return false;
        }
        if (o->value || o->values) {
          std::string rest = a.substr(k + 1);
          if (!take(*o, as, rest.empty() ? nullptr : &rest)) return false;
          break;
        }
        take(*o, as, nullptr);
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
  const std::string verb = verb_name(line->verb);
  for (const Used& u : used) {
    if (!takes(line->verb, *u.option)) {
      std::string owners = verb_name(u.option->verb);
      if (u.option->other_verb != kNoVerb)
        owners += std::string(" and ") + verb_name(u.option->other_verb);
      *error = verb + ": unknown option '" + u.typed + "' (an option of " +
               owners + ")";
      return false;
    }
  }
  if (line->files.empty()) {
    *error = verb + ": missing FILE";
    return false;
  }
  if (!line->wrap.empty()) {
    // Digits alone, of a number that an int holds, leading zeros or not.
    size_t digits = line->wrap.find_first_not_of('0');
    std::string number =
        digits == std::string::npos ? "0" : line->wrap.substr(digits);
    if (line->wrap.find_first_not_of("0123456789") != std::string::npos ||
        number.size() > 10 || std::stoll(number) > INT_MAX) {
      *error = "option '" + typed("wrap") +
               "' needs a number of columns (0 to 2147483647), not '" +
               line->wrap + "'";
      return false;
    }
    line->width = std::stoi(number);
  }
  if (line->to_stdout) {
    // Standard output takes the parts' bytes, and only them.
    const char* other = line->list           ? "--list"
                        : line->json         ? "--json"
                        : !line->dir.empty() ? nullptr
                        : line->overwrite    ? "--overwrite"
                                             : "";
    std::string name = other ? other : typed("directory");
    if (!name.empty()) {
      *error = verb + ": options '" + typed("stdout") + "' and '" + name +
               "' exclude each other";
      return false;
    }
  }
  if (!line->jobs_text.empty()) {
    const std::string& j = line->jobs_text;
    if (j.find_first_not_of("0123456789") != std::string::npos ||
        j.size() > 4) {
      *error = "option '" + typed("jobs") +
               "' needs a number of jobs (0 to 9999; 0: one for each "
               "processor), not '" +
               j + "'";
      return false;
    }
    line->jobs = std::stoi(j);
  }
  if (line->mail && line->raw) {
    *error = verb + ": options '--mail' and '--raw' exclude each other";
    return false;
  }
  if ((!line->wrap.empty() || line->crlf) && !line->raw) {
    const std::string option = line->crlf ? "--crlf" : typed("wrap");
    *error = verb + ": option '" + option + "' needs --raw" +
             (line->mail ? " (--mail writes lines of 76 with CR LF)" : "");
    return false;
  }
  if (!line->output.empty() && line->files.size() > 1) {
    *error = verb + ": option '" + typed("output") + "' takes one FILE";
    return false;
  }
  int stdin_files = 0;
  for (const std::string& f : line->files) stdin_files += f == "-";
  // A section without a name replaces its input, which standard input
  // cannot be.
  if (stdin_files > 0 && line->verb == CommandLine::kDecode) {
    *error =
        "decode: '-' (standard input) is not read by decode, but by extract "
        "('./-' is a file named -)";
    return false;
  }
  if (stdin_files > 1) {
    *error = verb + ": '-' (standard input) given more than once";
    return false;
  }
  return true;
}
