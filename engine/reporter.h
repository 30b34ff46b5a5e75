// Reporter: how a conversion's messages leave the engine. Every message is
// one Report call that carries its kind, so that a caller knows what it means
// (a failure, a warning that an output may be short, a note) without reading
// its text; the texts themselves are the classic ones (engine/messages.h).
// The window shows each report as a message box, tarvik-cli as a line.
#ifndef TARVIK_ENGINE_REPORTER_H_
#define TARVIK_ENGINE_REPORTER_H_

class Reporter {
 public:
  enum Kind {
    kFailure,  // the conversion ends with result 1 right after it
    kWarning,  // the conversion goes on; an output may be short
    kNote,     // the conversion goes on; the report itself loses nothing
  };

  // One message.
  struct Message {
    Kind kind;
    const char* text;     // the text (engine/messages.h has the classic ones)
    const char* caption;  // "Error", or the input path ("File not found.")
    bool beep;            // the stop alert sounds before it, as the classic
                          // program decided for each message
    int os_error;         // the errno value of the system call behind a
                          // failure, which the classic text does not give
                          // (0 when there is none, or the refusal was
                          // Tarvik's own)
  };

  virtual ~Reporter() {}

  // Hands over one message, whose strings live only for the call. A
  // reporter may take its time (a modal box); it cannot fail.
  virtual void Report(const Message& message) = 0;

  // How far the conversion has read its input: `done` bytes of `total` (-1
  // when the input is not a regular file), after each block it reads. A
  // reporter that shows it decides how often; by default nothing is shown.
  // Returns whether the conversion goes on: false stops it before it uses
  // the block just read (the user asked it to stop). It then writes
  // nothing more: the output being written is removed (its temporary; a
  // file of its name stays as it was), an input that was to be replaced
  // stays as it is, nothing is reported, and convert returns
  // kConversionStopped (engine/convert.h). A reporter that never stops
  // keeps the default, true; a caller of Progress that cannot stop may
  // ignore what it returns.
  virtual bool Progress(long long done, long long total) {
    (void)done;
    (void)total;
    return true;
  }
};

#endif  // TARVIK_ENGINE_REPORTER_H_
