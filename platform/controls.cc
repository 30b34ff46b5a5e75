// TControl, TButton and TEdit.
#include "platform/controls.h"

TControl::TControl(TWindowsObject* AParent, int AnId, LPCSTR ATitle, int X,
                   int Y, int W, int H)
    : TWindow(AParent, ATitle) {
  // Plain assignment replaces whatever style the TWindow constructor left. The button and edit
  // constructors run their bodies after this one, so they add their bits with |=.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP;
  Attr.X = X;
  Attr.Y = Y;
  Attr.W = W;
  Attr.H = H;
  Attr.Id = AnId;
}

TButton::TButton(TWindowsObject* AParent, int AnId, LPCSTR AText, int X, int Y,
                 int W, int H, BOOL IsDefault)
    : TControl(AParent, AnId, AText, X, Y, W, H) {
  Attr.Style |= IsDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

LPCSTR TButton::GetClassName() { return "BUTTON"; }

TEdit::TEdit(TWindowsObject* AParent, int AnId, LPCSTR AText, int X, int Y,
             int W, int H, WORD ATextLen, BOOL Multiline)
    : TControl(AParent, AnId, AText, X, Y, W, H), TextLen(ATextLen) {
  Attr.Style |= WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
  if (Multiline) Attr.Style |= ES_MULTILINE;
}

LPCSTR TEdit::GetClassName() { return "EDIT"; }

void TEdit::SetupWindow() {
  TControl::SetupWindow();
  // TextLen counts the terminator: 80 gives a limit of 79 typed characters. A TextLen of 0 sends
  // no message, since 0 - 1 would pass -1 as the limit.
  if (TextLen > 0) SendMessage(HWindow, EM_LIMITTEXT, TextLen - 1, 0);
}

int TEdit::GetText(LPSTR AString, int MaxChars) {
  return GetWindowText(HWindow, AString, MaxChars);
}

void TEdit::SetText(LPCSTR AString) { SetWindowText(HWindow, AString); }
