// TMyWindow, Tarvik's main window: its controls, its window class, its
// painting and its commands. It also carries the conversion engine's classic
// interface as virtual members (code_main, the tokenizer's steps, cvt_ascii,
// fputch): short forwards to engine/, whose reports it shows as message
// boxes. A TMyWindow can exist without its window (HWindow 0).
#ifndef TARVIK_SHELL_TARVIK_WINDOW_H_
#define TARVIK_SHELL_TARVIK_WINDOW_H_

#include <functional>

#include "engine/disk.h"
#include "engine/stream.h"
#include "engine/token.h"
#include "platform/controls.h"
#include "platform/window.h"

class BoxReporter;

const int ID_BUTTON1 = 101;  // Encode
const int ID_BUTTON2 = 102;  // Decode
const int ID_BUTTON3 = 103;  // Help
const int ID_BUTTON4 = 104;  // Browse
const int ID_BUTTON5 = 105;  // Quit
const int ID_EDIT1 = 106;    // the file path

// The caption of Decode's boxes, and the text of a conversion stopped, which
// the commands of the classic verbs and of today's mail share.
inline constexpr char kDecodeCommand[] = "Decode";
inline constexpr char kStoppedText[] = "Conversion stopped.";

class TMyWindow : public TWindow {
 public:
  // A window of 405 x 200 (frame and caption included) with the five push
  // buttons and the edit field Edit1 as children; their windows are made
  // when the framework creates this one.
  TMyWindow(TWindowsObject* AParent, const char* ATitle);
  ~TMyWindow() override;
  // The framework's class attributes with the light grey brush and ICON_1.
  void GetWindowClass(WNDCLASS& AWndClass) override;
  void SetupWindow() override;
  // While a conversion runs the window stays (FALSE), after asking whether
  // to stop it (AskToStop); else TRUE when every child agrees.
  BOOL CanClose() override;

  // convert() (engine/convert.h) with its reports shown as message boxes
  // owned by this window: nonzero `whatToDo` encodes into the file
  // `fileOut`; 0 decodes into the current directory and copies the first
  // output's path into `fileOut`, which must hold at least 80 characters and
  // strlen(fileName) + 1. Returns 0 on success, or 1 after the failure has
  // been shown.
  virtual int code_main(int whatToDo, const char* fileName, char* fileOut);

  // The engine's tokenizer (engine/tokenizer.h), cvt_ascii and fputch
  // (engine/symbols.h), as the window's classic interface has them.

  virtual int compare_token(TOKEN* token, const char* text);
  virtual int IsPunct(char blivit);
  virtual void fixname(char* name);
  virtual void acquire_token(char* line, TOKENTYPE type, TOKEN* token);
  virtual void fputch(char blivit, Stream* f);
  virtual int cvt_ascii(unsigned char alpha);

  // Draws one line of `text` into the client area of `hWindow`, black and
  // transparent, centred on `x` with the top of its cell at `y`.
  virtual void PaintText(HWND hWindow, const char* text, int x, int y);
  // Draws the logo BITMAP_1 with its top-left corner at (20, 0).
  virtual void DrawBMP();
  // Does nothing; nothing calls it.
  virtual void Diagnostic(const char* diag);

  // The response functions (ResponseTable binds them): painting, and the
  // Encode, Decode, Help, Browse and Quit buttons.
  void WMPaint(TMessage& Msg);
  void HandleButton1Msg(TMessage& Msg);
  void HandleButton2Msg(TMessage& Msg);
  void HandleButton3Msg(TMessage& Msg);
  void HandleButton4Msg(TMessage& Msg);
  void HandleButton5Msg(TMessage& Msg);
  // Escape: while a conversion runs, asks whether to stop it (AskToStop);
  // else nothing.
  void WMKeyDown(TMessage& Msg);
  static const TResponseEntry ResponseTable[];

  // What the Encode and Decode commands do with `source` typed in the edit
  // field: convert it (encode_command, decode_command of engine/convert.h)
  // and announce success in a box. Every stream of the conversion is closed
  // when they return. Return the conversion's result. A mail message or an
  // mbox (mail/looks_like_mail.h) is decoded only after a question: Yes
  // extracts its attachments (ExtractMail), No decodes it by the classic
  // rules, Cancel does nothing (and gives 0). A conversion that the user
  // stopped (AskToStop) leaves no output and announces "Conversion
  // stopped."; they return kConversionStopped then.
  int EncodeFile(const char* source);
  int DecodeFile(const char* source);
  // Where the mail layer is built: when `source` is a mail message or an
  // mbox, asks whether to extract its attachments, and returns true with
  // *result set for Yes (ExtractMail's result) and Cancel (0); false for No
  // and for any other file, which DecodeFile decodes by the classic rules.
  // Without the mail layer (Windows), always false.
  bool DecodeAsMail(const char* source, int* result);
  // The attachments of the mail `source` written into the current
  // directory by the mail layer's extract (mail/extract.h), its reports
  // shown as boxes with their reasons; then one box names the files
  // written. Returns extract's result.
  int ExtractMail(const char* source);

  // Makes the engine reach files through `disk`, which the caller keeps
  // (nullptr: the real disk).
  void UseDisk(Disk* disk) { disk_ = disk ? disk : &system_disk_; }

  TEdit* Edit1;

  // The question "Stop the conversion?" (Yes, No) under the running
  // command's caption; Yes stops it at its next block. Asked once at a
  // time, and only while a conversion that can stop runs.
  void AskToStop();

 private:
  // Runs `convert` under the wait cursor as the command `caption`, the
  // window kept open meanwhile; with `stoppable`, `boxes` stops it when the
  // user asks (AskToStop). The title as it was afterwards. Returns what
  // `convert` returned.
  int RunConversion(const char* caption, BoxReporter& boxes, bool stoppable,
                    const std::function<int()>& convert);

  SystemDisk system_disk_;
  Disk* disk_ = &system_disk_;
  const char* converting_ = nullptr;  // the running command's caption
  bool stoppable_ = false;            // it stops when asked
  bool stop_ = false;                 // the user asked it to stop
  bool asking_ = false;               // the question is shown
};

#endif  // TARVIK_SHELL_TARVIK_WINDOW_H_
