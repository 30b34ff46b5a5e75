// Skeleton: the mail as the MIME parser is to read it: its headers and
// boundary lines, with the lines of its bodies left out, and with what no
// real mail holds cut, so that the parser's time and memory stay small
// whatever the mail. Parsing scans every line of every body for a boundary,
// which costs more than decoding them, and keeps every header field it
// meets; the parser learns the same structure from the skeleton, and the
// offsets it gives there lead back to the mail through ToMail().
//
// What is left out of a body (the lines after a header's blank line, up to
// a line that begins with "--", or in an mbox with "From "): each run of
// lines that are nothing to the parser wherever they stand (no ":", no
// blank, "-" or "From " first, not empty; Base64 lines are such) and of
// blank lines beyond two in a row, but its last lines, so that the start
// of a body and the end before a boundary's line end (the positions the
// parser reports) lead back to the same places in the mail. A forwarded
// message's body (message/...) is a header, which is kept.
//
// What is cut, and told by cuts(): header fields beyond the limits below
// (a field's bytes, a field's parameters, a header's fields, a message's
// header bytes) and the parts of a message beyond kMaxParts. What is
// mended, and told by faithful(): blank lines before the first header
// field are left out; "Content-Type: text" without a subtype reads
// "text/plain"; a boundary longer than the parser follows is renamed.
// doc/extract.md has the reasoning.
#ifndef TARVIK_MAIL_SKELETON_H_
#define TARVIK_MAIL_SKELETON_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/disk.h"
#include "engine/status.h"

class Skeleton {
 public:
  // Limits that no real mail reaches.
  static constexpr size_t kMaxFieldBytes = 64 * 1024;  // a field, folds and all
  static constexpr int kMaxParams = 1000;              // ";" in one field
  static constexpr int kMaxFields = 1000;              // fields in one header
  static constexpr size_t kMaxMessageHeaderBytes = 512 * 1024;  // all headers
  static constexpr int kMaxParts = 1000;  // headers after boundaries, a message
  // The longest boundary kept as it is; the parser loses the parts of a
  // boundary of some 4,000 characters and more.
  static constexpr size_t kMaxBoundary = 998;

  // A place where something was cut: `at` is an offset in the skeleton.
  struct Cut {
    // kEndInHeader: the mail ends inside a part's header, which the parser
    // then passes over.
    enum Kind { kHeader, kParts, kEndInHeader };
    int64_t at;
    Kind kind;
  };

  // What a build tells as it goes (see Build).
  enum LineEvent {
    kDashLine,   // a line that begins with "--" (a boundary, perhaps)
    kBodyStart,  // the blank line that ends a header and begins a body
  };
  // Told `end`, the skeleton's length then, and `line`, where the line
  // begins in it; answers whether to go on.
  using LineEvents =
      std::function<bool(LineEvent event, size_t end, size_t line)>;

  Skeleton();
  ~Skeleton();

  // Reads the mail `mail` (by offset, from 0; an mbox when `mbox`) and
  // builds its skeleton. Returns false when the mail cannot be read (see
  // read_status()), or when the skeleton would be longer than `cap` bytes
  // while it is still faithful (a mail of text more than of Base64): then
  // the parser is to read the mail itself, at no cost in memory.
  // With `at_line`, each line kept that begins with "--", and each blank
  // line that begins a body, is told once it is in the skeleton. What lies
  // before `end` is final then, a skeleton of the mail's first
  // ToMail(end) bytes that ends with the line's end; when the call answers
  // false, Build stops there and returns false. The call may take the
  // build further itself (Step), with the events of those steps told to it
  // too, nested.
  bool Build(File& mail, bool mbox, size_t cap,
             const LineEvents& at_line = nullptr);

  // The calls below are for Build's `at_line` alone. REQUIRES: a Build is
  // running (they are made from within its at_line).
  //
  // Takes the next line, or run of lines, or block of the mail. False once
  // the build has ended (as Build will say), or when `at_line`, told of
  // that line, answered false.
  bool Step();
  // The mail's bytes taken so far.
  int64_t taken() const;
  // The skeleton's text is final before this offset.
  size_t final_text() const;
  // The mail's bytes before this offset have their final place in the
  // skeleton (kept before final_text(), or left out).
  int64_t settled() const;
  // The next byte taken begins a line.
  bool at_line_start() const;
  // Once Step has returned false: it built the whole skeleton (false: it
  // stopped, as Build then returns false).
  bool built() const;

  // The skeleton, after a Build that returned true.
  const std::string& text() const { return text_; }
  // Where it was cut, in the order of the skeleton.
  const std::vector<Cut>& cuts() const { return cuts_; }
  // True when nothing was cut or mended: the parser finds in the skeleton
  // what it finds in the mail.
  bool faithful() const { return cuts_.empty() && !mended_; }

  // The failed read that made the last Build fail; ok when it did not fail
  // for a read.
  Status read_status() const { return read_status_; }

  // The offset in the mail of offset `at` in the skeleton; -1 (no bound)
  // stays -1. An offset where something was left out leads to the start of
  // what was left out.
  int64_t ToMail(int64_t at) const;

 private:
  friend class SkeletonBuilder;
  struct Scan;

  // Ends the build (`built`: whole). Returns false.
  bool Ended(bool built);
  // Tells at_line of `event`; false when the build is to end.
  bool Tell(LineEvent event, size_t line);
  // Gives the builder a piece of a line, and tells what it makes.
  bool Piece(const char* p, size_t n, bool first, bool last);

  // A place where the skeleton and the mail part: skeleton offsets above
  // `at` lie `shift` bytes further on in the mail.
  struct Gap {
    int64_t at;
    int64_t shift;
  };

  std::string text_;
  std::vector<Gap> gaps_;
  std::vector<Cut> cuts_;
  bool mended_ = false;
  Status read_status_;
  std::unique_ptr<Scan> scan_;  // while a Build runs
};

#endif  // TARVIK_MAIL_SKELETON_H_
