// TMyWindow's classic engine members: each a forward to the engine, with
// the conversion's reports shown as the window's message boxes.
#include <cstring>
#include <string>

#include "engine/convert.h"
#include "engine/symbols.h"
#include "engine/tokenizer.h"
#include "shell/box_reporter.h"
#include "shell/tarvik_window.h"

int TMyWindow::code_main(int whatToDo, const char* fileName, char* fileOut) {
  BoxReporter boxes(HWindow);
  if (whatToDo) {
    std::string dest = fileOut;
    return convert(ENCODE, fileName, &dest, boxes, *disk_);
  }
  // The classic buffer receives the first output's path, which the
  // caller's buffer has room for (it holds the input path's length).
  std::string dest;
  int result = convert(DECODE, fileName, &dest, boxes, *disk_);
  if (!dest.empty()) std::memcpy(fileOut, dest.c_str(), dest.size() + 1);
  return result;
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
