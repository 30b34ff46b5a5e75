// tarvik-cli's help and version texts, which both of its programs print,
// and the line that follows a usage error.
#ifndef TARVIK_CLI_USAGE_H_
#define TARVIK_CLI_USAGE_H_

inline constexpr char kUsage[] =
    "Usage: tarvik-cli encode [OPTION]... FILE...\n"
    "  or:  tarvik-cli decode [OPTION]... FILE...\n"
    "  or:  tarvik-cli extract [OPTION]... FILE...\n"
    "Turn files into MIME Base64 text and back, and take the attachments out "
    "of mail.\n"
    "\n"
    "encode: write each FILE as MIME Base64 text, named by its base name cut "
    "to 8\n"
    "characters followed by \".b64\"; a file of that name is replaced.\n"
    "- reads standard input, which the header names \"stdin\".\n"
    "  -o, --output=FILE    write the encoding of the one FILE to FILE (as "
    "given,\n"
    "                         not in DIR); - writes it to standard output\n"
    "      --name=NAME      name the file NAME in the header, and the "
    "encoding\n"
    "                         after it, instead of FILE\n"
    "      --force          let two FILEs give the same name (the later "
    "one's\n"
    "                         encoding replaces the earlier one's)\n"
    "\n"
    "decode: write the files that the Base64 sections of each FILE carry, by "
    "the\n"
    "classic rules (names cut at punctuation); a section without a name "
    "replaces\n"
    "FILE itself.\n"
    "\n"
    "extract: write every attachment of each mail FILE (a message, an mbox, "
    "a MIME\n"
    "entity, Tarvik's own format, bare Base64; - reads standard input), "
    "named as\n"
    "the mail names it, never over an existing file (\"name (1).ext\" "
    "instead);\n"
    "FILE itself is never changed.\n"
    "      --list           show the parts, one line each, and write "
    "nothing\n"
    "      --overwrite      replace existing files of the same names\n"
    "\n"
    "Every verb:\n"
    "  -C, --directory=DIR  write the files into DIR (default: the current\n"
    "                         directory); each FILE is still found from "
    "here\n"
    "  -q, --quiet          no line on standard output for each file "
    "written\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "  --                   end of the options: what follows is a FILE\n"
    "\n"
    "Each file written is a line on standard output. A failure is the line\n"
    "\"tarvik-cli: FILE: TEXT\" on standard error, a warning that a file may "
    "be\n"
    "short \"tarvik-cli: FILE: warning: TEXT\"; TEXT is what the window "
    "says, with\n"
    "the system's reason after it in parentheses where there is one.\n"
    "\n"
    "Exit status: 0 success; 1 a conversion failed; 2 a usage error; 3 a "
    "file was\n"
    "written but may be short (a warning was shown).\n";

inline constexpr char kVersion[] = "tarvik-cli (Tarvik) " TARVIK_VERSION "\n";

inline constexpr char kTryHelp[] =
    "Try 'tarvik-cli --help' for more information.\n";

#endif  // TARVIK_CLI_USAGE_H_
