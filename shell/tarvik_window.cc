// TMyWindow's window side: construction with its controls, the window class,
// painting the logo and the prompt, and the five commands.
#include "shell/tarvik_window.h"

#include <cstring>
#include <string>

#include "platform/application.h"
#include "platform/file_dialog.h"
#include "platform/gdi.h"
#include "platform/help.h"

const TResponseEntry TMyWindow::ResponseTable[] = {
    Response(ID_FIRST + ID_BUTTON1, &TMyWindow::HandleButton1Msg),
    Response(ID_FIRST + ID_BUTTON2, &TMyWindow::HandleButton2Msg),
    Response(ID_FIRST + ID_BUTTON3, &TMyWindow::HandleButton3Msg),
    Response(ID_FIRST + ID_BUTTON4, &TMyWindow::HandleButton4Msg),
    Response(ID_FIRST + ID_BUTTON5, &TMyWindow::HandleButton5Msg),
    Response(WM_PAINT, &TMyWindow::WMPaint),
    Response(WM_KEYDOWN, &TMyWindow::WMKeyDown),
    {0, nullptr}};

namespace {

// The program's own module, from which the resources are loaded.
HINSTANCE ProgramInstance(const TWindowsObject& window) {
  TApplication* app = window.GetApplication();
  return app ? app->hInstance : nullptr;
}

}  // namespace

TMyWindow::TMyWindow(TWindowsObject* AParent, const char* ATitle)
    : TWindow(AParent, ATitle), Edit1(nullptr) {
  Attr.W = 405;
  Attr.H = 200;
  new TButton(this, ID_BUTTON1, "Encode", 20, 130, 105, 30, FALSE);
  new TButton(this, ID_BUTTON2, "Decode", 145, 130, 105, 30, FALSE);
  new TButton(this, ID_BUTTON3, "Help", 270, 130, 105, 30, FALSE);
  new TButton(this, ID_BUTTON4, "Browse", 270, 60, 105, 30, FALSE);
  new TButton(this, ID_BUTTON5, "Quit", 270, 95, 105, 30, FALSE);
  Edit1 = new TEdit(this, ID_EDIT1, "", 20, 70, 215, 25, 80, FALSE);
  SetResponseTable(ResponseTable);
  // Beside the mouse, the keyboard: Tab through the controls, Return or
  // Space on a button. Return in the field presses nothing: the window has
  // no default button.
  EnableKBHandler();
}

TMyWindow::~TMyWindow() {}

void TMyWindow::GetWindowClass(WNDCLASS& AWndClass) {
  TWindow::GetWindowClass(AWndClass);
  AWndClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  AWndClass.hIcon = LoadIcon(AWndClass.hInstance, "ICON_1");
}

void TMyWindow::SetupWindow() {
  TWindow::SetupWindow();
  // What is typed first goes into the field.
  SetFocus(Edit1->HWindow);
  // "tarvik FILE", as a file manager starts it: FILE is taken as if chosen
  // with Browse, so the outputs go beside it. A FILE that cannot be taken
  // so goes into the field as it was given, if it fits; the field holds
  // what Encode and Decode read, so a part of it would name another file.
  TApplication* app = GetApplication();
  if (!app || !app->lpCmdLine || !*app->lpCmdLine) return;
  std::string given = app->lpCmdLine, shown;
  if (!PathForField(AbsolutePath(given), &shown)) shown = given;
  if (shown.size() <= static_cast<size_t>(MAXPATH - 1))
    SetWindowText(Edit1->HWindow, shown.c_str());
}

void TMyWindow::WMPaint(TMessage& Msg) {
  TWindow::WMPaint(Msg);
  DrawBMP();
  PaintText(HWindow, "File to MIME encode or decode:", 125, 95);
}

void TMyWindow::DrawBMP() {
  HDC dc = GetDC(HWindow);
  if (!dc) return;
  HBITMAP logo = LoadBitmap(ProgramInstance(*this), "BITMAP_1");
  if (logo) {
    BITMAP bm;
    GetObject(logo, sizeof bm, &bm);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, logo);
    BitBlt(dc, 20, 0, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(logo);
  }
  ReleaseDC(HWindow, dc);
}

void TMyWindow::PaintText(HWND hWindow, const char* text, int x, int y) {
  HDC dc = GetDC(hWindow);
  if (!dc) return;
  SetTextColor(dc, RGB(0, 0, 0));
  SetTextAlign(dc, TA_CENTER | TA_TOP);
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, x, y, text, static_cast<int>(std::strlen(text)));
  ReleaseDC(hWindow, dc);
}

void TMyWindow::Diagnostic(const char*) {}

void TMyWindow::HandleButton1Msg(TMessage&) {
  char source[80] = "";
  GetWindowText(Edit1->HWindow, source, sizeof source);
  EncodeFile(source);
}

void TMyWindow::HandleButton2Msg(TMessage&) {
  char source[80] = "";
  GetWindowText(Edit1->HWindow, source, sizeof source);
  DecodeFile(source);
}

void TMyWindow::HandleButton3Msg(TMessage&) {
  WinHelp(HWindow, "tarvik.hlp", HELP_CONTENTS, 0);
}

void TMyWindow::HandleButton4Msg(TMessage&) {
  char FileName[MAXPATH];
  std::strcpy(FileName, "*.*");
  TApplication* app = GetApplication();
  // The path keeps its case: Linux file names are case-sensitive.
  if (app &&
      app->ExecDialog(new TFileDialog(this, SD_FILEOPEN, FileName)) == IDOK)
    SetWindowText(Edit1->HWindow, FileName);
}

void TMyWindow::HandleButton5Msg(TMessage&) { CloseWindow(); }

void TMyWindow::WMKeyDown(TMessage& Msg) {
  if (converting_ && Msg.WParam == VK_ESCAPE)
    AskToStop();
  else
    DefaultResponse(Msg);
}

BOOL TMyWindow::CanClose() {
  if (!converting_) return TWindow::CanClose();
  AskToStop();
  return FALSE;
}
