// tarvik-cli's usage text, which tarvik-cli and tarvik-cli-extract print.
#ifndef TARVIK_CLI_USAGE_H_
#define TARVIK_CLI_USAGE_H_

inline constexpr char kUsage[] =
    "usage: tarvik-cli encode FILE...\n"
    "       tarvik-cli decode FILE...\n"
    "       tarvik-cli extract [-C DIR] [--list] [--overwrite] FILE...\n"
    "       tarvik-cli --help\n"
    "\n"
    "encode   writes each FILE as MIME Base64 text into the current "
    "directory,\n"
    "         named by its base name followed by \".b64\".\n"
    "decode   writes the files that each FILE's Base64 sections carry into "
    "the\n"
    "         current directory, by the classic rules; a section without a\n"
    "         name replaces FILE.\n"
    "extract  writes every attachment of each mail FILE (a message, an mbox,\n"
    "         Tarvik's own format, bare Base64; - reads standard input) into\n"
    "         DIR (default: the current directory), named as the mail names\n"
    "         it, never over an existing file (\"name (1).ext\" instead)\n"
    "         unless --overwrite; FILE itself is never changed. One line per\n"
    "         file written. --list shows the parts and writes nothing.\n"
    "\n"
    "Exit status: 0 success; 1 a conversion failed; 3 a file was written but\n"
    "may be short (a warning was shown); 2 a usage error.\n";

#endif  // TARVIK_CLI_USAGE_H_
