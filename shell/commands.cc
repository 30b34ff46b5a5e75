// The Encode and Decode commands' work on a typed path: the engine's command
// with its reports as boxes, under the wait cursor, then the completion box.
#include "engine/convert.h"
#include "platform/gdi.h"
#include "platform/message_box.h"
#include "shell/box_reporter.h"
#include "shell/tarvik_window.h"

namespace {

int announce(HWND owner, int error, const Completion& done) {
  if (error == 0) MessageBox(owner, done.text.c_str(), done.caption, MB_OK);
  return error;
}

}  // namespace

int TMyWindow::EncodeFile(const char* source) {
  BoxReporter boxes(HWindow);
  Completion done;
  HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  int error = encode_command(source, &done, boxes, *disk_);
  SetCursor(before);
  return announce(HWindow, error, done);
}

int TMyWindow::DecodeFile(const char* source) {
  BoxReporter boxes(HWindow);
  Completion done;
  HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  int error = decode_command(source, &done, boxes, *disk_);
  SetCursor(before);
  return announce(HWindow, error, done);
}
