// TMyWindow's classic engine members: each a forward to the engine, with
// the conversion's reports shown as the window's message boxes.
#include "engine/convert.h"
#include "engine/symbols.h"
#include "engine/tokenizer.h"
#include "shell/box_reporter.h"
#include "shell/tarvik_window.h"

int TMyWindow::code_main(int whatToDo, const char* fileName, char* fileOut) {
  BoxReporter boxes(HWindow);
  return convert(whatToDo ? ENCODE : DECODE, fileName, fileOut, boxes, *disk_);
}

int TMyWindow::compare_token(TOKEN* token, const char* text) {
  return ::compare_token(token, text);
}

int TMyWindow::IsPunct(char blivit) { return ::IsPunct(blivit); }

void TMyWindow::fixname(char* name) { ::fixname(name); }

void TMyWindow::acquire_token(char* line, TOKENTYPE type, TOKEN* token) {
  ::acquire_token(line, type, token);
}

void TMyWindow::fputch(char blivit, Stream* f) { ::fputch(blivit, f); }

int TMyWindow::cvt_ascii(unsigned char alpha) { return ::cvt_ascii(alpha); }
