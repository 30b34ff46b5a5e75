// The conversion engine's entry points: one conversion of one file in either
// direction, and the Encode and Decode commands' work on a typed path, which
// the window's buttons and tarvik-cli share. The engine reaches files only
// through a Disk and reports only through a Reporter; it knows nothing of
// windows or consoles.
#ifndef TARVIK_ENGINE_CONVERT_H_
#define TARVIK_ENGINE_CONVERT_H_

#include <string>

#include "engine/disk.h"
#include "engine/reporter.h"

// The two ways of a conversion, with the values the classic interface gives
// them. Its code_main takes them the other way round: a nonzero `whatToDo`
// is ENCODE, 0 is DECODE (TMyWindow::code_main maps them).
enum Direction { ENCODE = 0, DECODE = 1 };

// The text that an encoding in wrapped lines starts with, such as a mail
// message's header, which the caller makes from the file's name and first
// bytes.
class EncodingHeader {
 public:
  virtual ~EncodingHeader() {}
  // The extension of the encoded file's name, ".eml".
  virtual const char* Extension() const = 0;
  // The text before the Base64 of the file `name` (its whole last path
  // element), whose first `n` bytes are `head` (n == 0 for an empty
  // file; fewer than the file holds when it is longer): every line with
  // its line end, the blank line that ends a header included.
  virtual std::string Text(const std::string& name, const unsigned char* head,
                           size_t n) const = 0;
};

// Where a conversion puts its outputs; the defaults are the window's.
struct ConvertOptions {
  // The directory of the outputs: the encoded file, the files that the
  // sections name, and the scratch file that a failure keeps; "" for the
  // current directory. The input path is taken as given, and a section
  // without a name still replaces the input itself.
  std::string dir;
  // ENCODE: the encoded file: "" for encoded_name() of the input (or of
  // `name`) in `dir`; "-" for standard output; else this path, as given,
  // the user's choice: a link there is followed and the file it leads to
  // replaced, a device, FIFO or socket written as it is; only the input
  // itself is refused (Output::OpenNamedByUser).
  std::string output;
  // ENCODE: the name that the header gives, and the encoded file's name
  // is made from, instead of the input path's ("": the input path's).
  std::string name;
  // ENCODE: how the encoded file is laid out.
  enum Layout {
    // The classic file: its header lines naming the file, then the Base64
    // in lines of 60 symbols with CR LF; named by encoded_name().
    kClassic,
    // `header`'s text, when there is one (encode --mail), then the Base64
    // in lines of `width` symbols (0: all on one line, which then has no
    // line end), each ended by LF, or by CR LF with `crlf` (encode --raw
    // without a header). The encoded file's name is the input's whole name
    // (or `name`) followed by ".b64", or by header->Extension().
    kWrappedLines,
  };
  Layout layout = kClassic;
  int width = 76;
  bool crlf = false;
  // ENCODE with kWrappedLines: what goes before the Base64 (nullptr:
  // nothing). Not owned; it outlives the call.
  const EncodingHeader* header = nullptr;
};

// What convert returns when its reporter's Progress stopped it
// (Reporter::Progress): no output landed, nothing reported.
const int kConversionStopped = 2;

// Converts the file `fileName` (a path as typed, of any length):
// - ENCODE writes the encoded file `*fileOut`, which it only reads. Encoding
//   a file onto itself is refused.
// - DECODE writes the file of each section into the current directory (or
//   options.dir); a section without a name of its own takes the input's
//   place through the scratch file. When the first pass ends, `*fileOut`
//   receives where its bytes are: the name its header gave, or the input
//   path; before that it is left as it was.
// Every file is reached through `disk` and every message is handed to
// `reporter`. Returns 0 on success, 1 right after a kFailure report, or
// kConversionStopped when the reporter's Progress stopped it: the outputs
// of the sections that were complete before have landed (each a whole
// file), the one being written is removed and its name left as it was,
// the input is untouched. Every stream that the call opened is closed when
// it returns.
int convert(Direction whattodo, const char* fileName, std::string* fileOut,
            Reporter& reporter, Disk& disk,
            const ConvertOptions& options = ConvertOptions());

// The encoded file's name for the typed path `source`: the base name of its
// last element (without the extension, cut to 8 characters) followed by
// ".b64", without a directory: the file goes to the current directory.
std::string encoded_name(const char* source);

// What a command announces when its conversion succeeded.
struct Completion {
  std::string text;  // "Encoded file is X.b64.", "Decoded file is X."
  const char* caption = nullptr;  // "Encode complete.", "Decode complete."
};

// The Encode and Decode commands' work on the path `source` typed by the
// user: encode it into encoded_name(source) (in options.dir), or decode it.
// Return convert's result (kConversionStopped too); on 0, `*done` receives
// the completion message.
int encode_command(const char* source, Completion* done, Reporter& reporter,
                   Disk& disk,
                   const ConvertOptions& options = ConvertOptions());
int decode_command(const char* source, Completion* done, Reporter& reporter,
                   Disk& disk,
                   const ConvertOptions& options = ConvertOptions());

// The path that encode_command writes for `source`: options.output when
// given, else encoded_name(source, or options.name when given), or with
// the layout kWrappedLines the last element of that name followed by ".b64"
// or the header's extension; in options.dir when one is given.
std::string encoded_path(const char* source, const ConvertOptions& options);

#endif  // TARVIK_ENGINE_CONVERT_H_
