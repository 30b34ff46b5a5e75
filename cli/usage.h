// tarvik-cli's help and version texts, which both of its programs print,
// and the line that follows a usage error. The build for Windows has no
// verbs of today's mail (extract and encode --mail need GMime, which has no
// mingw-w64 build in Debian): its text leaves them out.
#ifndef TARVIK_CLI_USAGE_H_
#define TARVIK_CLI_USAGE_H_

// Holds the constants that ReadCommandLine and UsageError print. Neighbouring literals join into
// one string, and the help is cut into raw literals because a directive inside one would be
// printed as text. Line breaks inside a piece are printed too, and a piece may stop in
// mid-sentence: -j's ends at "(no progress line", a build other than Windows adds the note on -O,
// and the shared piece after it closes the parenthesis. A closing parenthesis directly before a
// double quote would end a literal early. Figures quoted here must follow the code, such as the 8
// bytes in encoded_name.
inline constexpr char kUsage[] = R"(Usage: tarvik-cli encode [OPTION]... FILE...
  or:  tarvik-cli decode [OPTION]... FILE...
)"
#ifndef _WIN32
    R"(  or:  tarvik-cli extract [OPTION]... FILE...
Turn files into MIME Base64 text and back; take the attachments out of mail.
)"
#else
    R"(Turn files into MIME Base64 text and back.
)"
#endif
    R"(
encode: write each FILE as MIME Base64 text in Tarvik's classic format, named
by its base name cut to 8 bytes (never inside a character) and ".b64"; a file
of that name is replaced. - reads standard input, which the header names
"stdin".
)"
#ifndef _WIN32
    R"(      --mail           a MIME message instead, named by the last element of
                         FILE's path followed by ".eml": that whole name, the
                         type from the shared MIME database, Base64 in lines
                         of 76 symbols with CR LF line ends
)"
#endif
    R"(      --raw            the Base64 alone instead, named by the last element of
                         FILE's path followed by ".b64", 76 symbols to a line
                         with LF line ends
  -w, --wrap=COLS      with --raw: COLS symbols to a line (0: one line without
                         a line end)
      --crlf           with --raw: CR LF line ends
  -o, --output=FILE    write the encoding of the one FILE to FILE (as given,
                         not in DIR); - writes it to standard output
      --name=NAME      name the file NAME in the header, and the encoding
                         after it, instead of FILE
      --force          let two FILEs give the same name (the later one's
                         encoding replaces the earlier one's)

decode: write the files that the Base64 sections of each FILE carry, by the
classic rules (names cut at punctuation); a section without a name replaces
FILE itself, so FILE cannot be -)"
#ifndef _WIN32
    R"( (extract reads standard input).

extract: write every attachment of each mail FILE (a message, an mbox, a MIME
entity, Tarvik's own format, bare Base64; - reads standard input), named as
the mail names it, never over an existing file ("name (1).ext" instead);
FILE itself is never changed.
      --list           show the parts, one line each, and write nothing:
                         message, part, type, transfer encoding, decoded
                         size, disposition, Content-ID, the name it would
                         get ("-" for none), tab-separated
      --json           each part listed, or each file written, as a JSON
                         object on a line of its own (JSON Lines)
      --part=N[,N...]  only the parts numbered N as --list shows them ("2"
                         also takes 2.1, "3:2" is part 2 of message 3)
      --type=GLOB      only the parts whose type matches GLOB ("image/*")
      --name=GLOB      only the parts whose name matches GLOB ("*.pdf");
                         case is ignored, and with more than one option a
                         part must match each of them
  -O, --stdout         write the parts' bytes to standard output, one after
                         the other, instead of files; without --part, --type
                         or --name the mail must hold one attachment
      --messages       also write each forwarded message whole, as its
                         Subject followed by ".eml"
      --text           also write the message's own text, as part-N.txt or
                         part-N.html
      --overwrite      replace existing files of the same names

)"
#else
    R"(.

)"
#endif
    R"(Every verb:
  -C, --directory=DIR  write the files into DIR (default: the current
                         directory); each FILE is still found from here
  -q, --quiet          no line on standard output for each file written, and
                         no progress line (failures, warnings and notes still
                         show)
  -j, --jobs=N         convert N FILEs at a time (0: one for each processor),
                         with the files and lines of one at a time: each
                         FILE's lines together and in order, each name taken
                         in the order of the FILEs (no progress line)"
#ifndef _WIN32
    R"(; -O
                         takes one at a time)"
#endif
    R"()
  -h, --help           show this help and exit
  -V, --version        show the version and exit
  --                   end of the options: what follows is a FILE

Each file written is a line on standard output. A failure is the line
"tarvik-cli: FILE: TEXT" on standard error, a warning (a file may be short
or damaged) "tarvik-cli: FILE: warning: TEXT"; TEXT is what the window says,
with the system's reason after it in parentheses where there is one.)"
#ifndef _WIN32
    R"( extract
on a FILE without attachments notes "tarvik-cli: FILE: no attachments" (exit
0).)"
#endif
    R"( Control characters and bytes that are not UTF-8 in a name show as \t,
\n, \r or \xHH. Long options may be shortened to any unambiguous prefix.
When standard error is a terminal, a conversion that has run for a second
shows its progress there on one line, erased at the end.
)"
#ifdef _WIN32
    R"(
This build for Windows has no extract and no encode --mail, the verbs of
today's mail: they need GMime, which has no build for Windows here. The
build for Linux has them.
)"
#endif
    R"(
Exit status: 0 success; 1 a conversion failed; 2 a usage error; 3 a warning
was shown (a file may be short or damaged); 130 stopped by Ctrl-C.
)";

// TARVIK_VERSION must be a macro that expands to a string literal, since it is joined to its
// neighbours at compile time: defined as "1.2" it would give the line "tarvik-cli (Tarvik) 1.2". A
// bare number, or no definition before this line, stops every source that includes this header
// from compiling, even one that uses only the help. The line end belongs to the constant because
// ReadCommandLine prints it with fputs, which adds none. It goes to standard output, where a
// script can read it, and the exit status is 0 if the write succeeds.
inline constexpr char kVersion[] = "tarvik-cli (Tarvik) " TARVIK_VERSION "\n";

// UsageError prints this directly after the line that names the error. Its format already ends
// that line, so this text starts without a line end but must bring its own, or the shell's prompt
// would follow on the same line. It is handed over as an argument and not as the format, so a
// percent sign added here would be printed as it stands. Unlike the full help, it goes to standard
// error, which leaves standard output empty when the arguments are wrong and keeps the error
// itself in view.
inline constexpr char kTryHelp[] =
    "Try 'tarvik-cli --help' for more information.\n";

#endif  // TARVIK_CLI_USAGE_H_
