// Message boxes and beeps. Every report of the engine and the shell goes
// through MessageBox, every beep through MessageBeep; both are handed to the
// active MessageBackend, which decides how they reach the user (a modal box on
// the desktop, a line on the console, a record in a test).
#ifndef TARVIK_PLATFORM_LINUX_MESSAGE_BOX_H_
#define TARVIK_PLATFORM_LINUX_MESSAGE_BOX_H_

#include "platform/linux/win.h"

// How boxes and beeps reach the user. Implementations: ConsoleBackend,
// RecordingBackend, and the desktop's own.
class MessageBackend {
 public:
  virtual ~MessageBackend() {}
  // Shows one box and returns when the user has dismissed it; returns the
  // button pressed: IDOK for a box of the one OK button; IDYES, IDNO or
  // IDCANCEL for MB_YESNOCANCEL (IDCANCEL where nobody can answer); IDYES
  // or IDNO for MB_YESNO (IDNO where nobody can answer).
  virtual int Box(HWND owner, const char* text, const char* caption,
                  UINT style) = 0;
  // Sounds the alert of `style`; returns at once.
  virtual void Beep(UINT style) = 0;
};

// Makes `backend` the one that receives every later box and beep, and returns
// the one it replaces. The caller keeps ownership; nullptr restores the
// default, which writes to standard error like ConsoleBackend.
MessageBackend* SetMessageBackend(MessageBackend* backend);

// Shows `text` under `caption` in a box owned by `owner` (0: no owner) with
// the style MB_OK or MB_ICONHAND, or MB_YESNOCANCEL or MB_YESNO with
// MB_ICONQUESTION;
// returns the button pressed once it is dismissed (MessageBackend::Box).
int MessageBox(HWND owner, const char* text, const char* caption, UINT style);

// Sounds the alert of `style` (MB_ICONHAND: the stop sound). Always TRUE.
BOOL MessageBeep(UINT style);

#endif  // TARVIK_PLATFORM_LINUX_MESSAGE_BOX_H_
