// The library's control objects: TButton, a push button, and TEdit, an edit
// field. Each is a child window of its parent, at a position and size in the
// parent's client area; its click or change reaches the parent as a
// notification (ID_FIRST + its id in the parent's response table).
#ifndef TARVIK_PLATFORM_CONTROLS_H_
#define TARVIK_PLATFORM_CONTROLS_H_

#include "platform/window.h"

class TControl : public TWindow {
 public:
  // A visible child with WS_CHILD, WS_VISIBLE, WS_GROUP and WS_TABSTOP.
  TControl(TWindowsObject* AParent, int AnId, LPCSTR ATitle, int X, int Y,
           int W, int H);
};

class TButton : public TControl {
 public:
  // BS_DEFPUSHBUTTON when `IsDefault`, else BS_PUSHBUTTON.
  TButton(TWindowsObject* AParent, int AnId, LPCSTR AText, int X, int Y, int W,
          int H, BOOL IsDefault);
  LPCSTR GetClassName() override;
};

class TEdit : public TControl {
 public:
  // A bordered field (WS_BORDER, ES_LEFT, ES_AUTOHSCROLL; ES_MULTILINE when
  // `Multiline`) into which at most `TextLen` - 1 characters can be typed.
  TEdit(TWindowsObject* AParent, int AnId, LPCSTR AText, int X, int Y, int W,
        int H, WORD TextLen, BOOL Multiline);
  LPCSTR GetClassName() override;
  // Makes the window's limit TextLen - 1 characters.
  void SetupWindow() override;

  // The field's text into `AString` of `MaxChars` characters, terminator
  // included; returns its length.
  int GetText(LPSTR AString, int MaxChars);
  void SetText(LPCSTR AString);

  WORD TextLen;
};

#endif  // TARVIK_PLATFORM_CONTROLS_H_
