// TMyWindow, Tarvik's main window: its controls, its window class, its
// painting, its commands, and the conversion engine, whose steps are virtual
// members defined in engine/. A TMyWindow can exist without its window
// (HWindow 0): tarvik-cli and the tests run the engine that way.
#ifndef TARVIK_SHELL_TARVIK_WINDOW_H_
#define TARVIK_SHELL_TARVIK_WINDOW_H_

#include "engine/disk.h"
#include "engine/stream.h"
#include "engine/token.h"
#include "platform/controls.h"
#include "platform/window.h"

#include <string>

const int ID_BUTTON1 = 101;  // Encode
const int ID_BUTTON2 = 102;  // Decode
const int ID_BUTTON3 = 103;  // Help
const int ID_BUTTON4 = 104;  // Browse
const int ID_BUTTON5 = 105;  // Quit
const int ID_EDIT1 = 106;    // the file path

// The encoded file's name for the typed path `source`: the base name of its
// last element (without the extension, cut to 8 characters) followed by
// ".b64", with no directory: the file goes to the current directory.
std::string encoded_name(const char* source);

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

  // Converts the file `fileName` in one direction: nonzero `whatToDo`
  // encodes into the file `fileOut`; 0 decodes into the current directory
  // and copies the first output's path into `fileOut`, which must hold at
  // least 80 characters and strlen(fileName) + 1. Returns 0 on success, or 1
  // after the failure has been reported in a message box.
  virtual int code_main(int whatToDo, const char* fileName, char* fileOut);

  // 1 when the `token->length` characters of the word equal the start of
  // `text`, letters a to z taken as A to Z; else 0 (always 0 for length 0).
  virtual int compare_token(TOKEN* token, const char* text);
  // 1 for a punctuation character, 0 for a digit, a letter, "-", "." or "/".
  virtual int IsPunct(char blivit);
  // Cuts `name` in place at its first punctuation character.
  virtual void fixname(char* name);
  // Goes on with the scan of `line` that `token` records and leaves in it the
  // next word of kind `type` (any kind for NONE), or NONE at the line's end.
  virtual void acquire_token(char* line, TOKENTYPE type, TOKEN* token);

  // Writes one byte to `f`.
  virtual void fputch(char blivit, Stream* f);
  // The value of a Base64 symbol (0 to 63); -2 for "=", -1 for other bytes.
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
  static const TResponseEntry ResponseTable[];

  // What the Encode and Decode commands do with `source` typed in the edit
  // field: convert it, announce success in a box, close every stream.
  // Return code_main's result.
  int EncodeFile(const char* source);
  int DecodeFile(const char* source);

  // Every stream that the engine opened; the commands close them all after
  // each conversion.
  StreamTable& Streams() { return streams_; }
  // Makes the engine reach files through `disk` (nullptr: the real disk).
  void UseDisk(Disk* disk) { streams_.set_disk(disk ? disk : &posix_disk_); }

  TEdit* Edit1;

 private:
  PosixDisk posix_disk_;
  StreamTable streams_;
};

#endif  // TARVIK_SHELL_TARVIK_WINDOW_H_
