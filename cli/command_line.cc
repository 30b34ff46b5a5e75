// ParseCommandLine: one pass over the arguments with a table of the
// options; the verb is the first argument that is not an option, and
// decides at the end which options it takes.
#include "cli/command_line.h"

#include <climits>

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

// An option: a flag, a value, or (neither) --help or --version.
struct Option {
  const char* name;  // the long name
  char letter;       // the short one; 0 for none
  bool CommandLine::*flag;
  std::string CommandLine::*value;
  int verb;          // the one verb that takes it, or kEveryVerb
  const char* what;  // what the value is, for an error
};
const Option kOptions[] = {
    {"help", 'h', nullptr, nullptr, kEveryVerb, nullptr},
    {"version", 'V', nullptr, nullptr, kEveryVerb, nullptr},
    {"quiet", 'q', &CommandLine::quiet, nullptr, kEveryVerb, nullptr},
    {"directory", 'C', nullptr, &CommandLine::dir, kEveryVerb, "a directory"},
    {"output", 'o', nullptr, &CommandLine::output, CommandLine::kEncode,
     "a file"},
    {"name", 0, nullptr, &CommandLine::name, CommandLine::kEncode, "a name"},
    {"force", 0, &CommandLine::force, nullptr, CommandLine::kEncode, nullptr},
    {"raw", 0, &CommandLine::raw, nullptr, CommandLine::kEncode, nullptr},
    {"wrap", 'w', nullptr, &CommandLine::wrap, CommandLine::kEncode,
     "a number of columns"},
    {"crlf", 0, &CommandLine::crlf, nullptr, CommandLine::kEncode, nullptr},
    {"mail", 0, &CommandLine::mail, nullptr, CommandLine::kEncode, nullptr},
    {"list", 0, &CommandLine::list, nullptr, CommandLine::kExtract, nullptr},
    {"overwrite", 0, &CommandLine::overwrite, nullptr, CommandLine::kExtract,
     nullptr},
};

// How an error names an option: "--name", or "-C" where it has a letter.
std::string spelt(const Option& o) {
  return o.letter ? std::string("-") + o.letter : std::string("--") + o.name;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* line,
                      std::string* error) {
  *line = CommandLine();
  error->clear();
  bool have_verb = false, help = false, version = false;
  std::vector<const Option*> used;  // checked once the verb is known

  // Takes the option `o`, whose value (if it has one) is `*inline_value` or
  // else the next argument. False after an error.
  size_t i = 0;
  auto take = [&](const Option& o, const std::string* inline_value) {
    if (!o.flag && !o.value) {
      (o.letter == 'h' ? help : version) = true;
      return true;
    }
    used.push_back(&o);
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
      *error = "option '" + spelt(o) + "' needs " + o.what;
      return false;
    }
    line->*(o.value) = v;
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
      const Option* o = nullptr;
      for (const Option& each : kOptions)
        if (name == each.name) o = &each;
      if (!o) {
        *error = "unknown option '--" + name + "'";
        return false;
      }
      if (eq != std::string::npos && !o->value) {
        *error = "option '--" + name + "' takes no value";
        return false;
      }
      if (!take(*o, eq != std::string::npos ? &value : nullptr)) return false;
    } else {
      // Short options, bundled; one with a value takes the rest of the
      // argument, or the next one.
      for (size_t k = 1; k < a.size(); ++k) {
        const Option* o = nullptr;
        for (const Option& each : kOptions)
          if (each.letter && a[k] == each.letter) o = &each;
        if (!o) {
          *error = std::string("unknown option '-") + a[k] + "'";
          return false;
        }
        if (o->value) {
          std::string rest = a.substr(k + 1);
          if (!take(*o, rest.empty() ? nullptr : &rest)) return false;
          break;
        }
        take(*o, nullptr);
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
  for (const Option* o : used) {
    if (o->verb != kEveryVerb && o->verb != line->verb) {
      *error = verb + ": unknown option '" + spelt(*o) + "' (an option of " +
               verb_name(o->verb) + ")";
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
      *error =
          "option '-w' needs a number of columns (0 to 2147483647), not '" +
          line->wrap + "'";
      return false;
    }
    line->width = std::stoi(number);
  }
  if (line->mail && line->raw) {
    *error = verb + ": options '--mail' and '--raw' exclude each other";
    return false;
  }
  if ((!line->wrap.empty() || line->crlf) && !line->raw) {
    const char* option = line->crlf ? "--crlf" : "-w";
    *error = verb + ": option '" + option + "' needs --raw" +
             (line->mail ? " (--mail writes lines of 76 with CR LF)" : "");
    return false;
  }
  if (!line->output.empty() && line->files.size() > 1) {
    *error = verb + ": option '-o' takes one FILE";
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
