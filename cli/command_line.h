// tarvik-cli's command line: a verb, its options and its FILEs, parsed the
// way GNU programs parse theirs (options anywhere before "--", short ones
// bundled, "-C DIR" or "-CDIR", a long one by any prefix that names no other
// one, "--dir" for "--directory"), into one record that both programs of
// tarvik-cli use.
#ifndef TARVIK_CLI_COMMAND_LINE_H_
#define TARVIK_CLI_COMMAND_LINE_H_

#include <string>
#include <vector>

struct CommandLine {
  enum Verb { kHelp, kVersion, kEncode, kDecode, kExtract };
  Verb verb = kHelp;
  std::vector<std::string> files;  // as given; "-" among them too
  std::string dir;                 // -C DIR; "" for the current directory
  bool quiet = false;              // -q: no completion lines
  std::string jobs_text;           // -j N as given
  int jobs = 1;                    // -j N: FILEs converted at once (0: one
                                   // for each processor)
  std::string output;              // encode -o FILE ("-": standard output)
  std::string name;                // encode --name NAME, for the header
  std::string wrap;                // -w COLS as given
  bool force = false;              // encode --force
  bool raw = false;                // encode --raw: no header
  int width = 76;                  // encode --raw -w COLS
  bool crlf = false;               // encode --raw --crlf
  bool mail = false;               // encode --mail: a MIME message
  bool list = false;               // extract --list
  bool overwrite = false;          // extract --overwrite
  bool json = false;               // extract --json
  bool to_stdout = false;          // extract -O, --stdout
  bool messages = false;           // extract --messages
  bool text = false;               // extract --text
  // extract --part, --type and --name, each as often as given, in order.
  std::vector<std::string> parts, types, names;
};

// Parses the arguments after the program's name. Returns true with `*line`
// filled in; or false with `*error` set to what is wrong, as a usage error
// line says it ("unknown option '--x'"), without the program's name. An
// error names an option as it was typed: "-w", or the whole long name
// ("--wrap" for "--wr=abc").
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* line,
                      std::string* error);

#endif  // TARVIK_CLI_COMMAND_LINE_H_
