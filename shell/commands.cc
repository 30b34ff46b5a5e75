// The Encode and Decode commands' work on a typed path: the engine's command
// with its reports as boxes, under the wait cursor, then the completion box.
// A mail's attachments are extracted in mail_commands.cc.
#include <string>

#include "engine/convert.h"
#include "engine/messages.h"
#include "platform/gdi.h"
#include "platform/message_box.h"
#include "shell/box_reporter.h"
#include "shell/tarvik_window.h"

namespace {

const char kEncodeCommand[] = "Encode";
const char kStopQuestion[] = "Stop the conversion?";

int announce(HWND owner, int error, const Completion& done,
             const char* command) {
  if (error == 0) MessageBox(owner, done.text.c_str(), done.caption, MB_OK);
  if (error == kConversionStopped)
    MessageBox(owner, kStoppedText, command, MB_OK);
  return error;
}

}  // namespace

int TMyWindow::RunConversion(const char* caption, BoxReporter& boxes,
                             bool stoppable,
                             const std::function<int()>& convert) {
  converting_ = caption;
  stoppable_ = stoppable;
  stop_ = false;
  boxes.StopWhen(&stop_);
  HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  int error = convert();
  // Done: an Escape or a Close that waited, which the cursor's change lets
  // in, asks nothing and closes nothing (the window is still in use here).
  stoppable_ = false;
  SetCursor(before);
  boxes.EndProgress();
  converting_ = nullptr;
  return error;
}

void TMyWindow::AskToStop() {
  if (!converting_ || !stoppable_ || asking_ || stop_) return;
  asking_ = true;
  int answer = MessageBox(HWindow, kStopQuestion, converting_,
                          MB_YESNO | MB_ICONQUESTION);
  asking_ = false;
  if (answer == IDYES) stop_ = true;
}

int TMyWindow::EncodeFile(const char* source) {
  BoxReporter boxes(HWindow);
  Completion done;
  int error = RunConversion(kEncodeCommand, boxes, true, [&] {
    return encode_command(source, &done, boxes, *disk_);
  });
  return announce(HWindow, error, done, kEncodeCommand);
}

int TMyWindow::DecodeFile(const char* source) {
  int asked;
  if (DecodeAsMail(source, &asked)) return asked;
  BoxReporter boxes(HWindow);
  Completion done;
  int error = RunConversion(kDecodeCommand, boxes, true, [&] {
    return decode_command(source, &done, boxes, *disk_);
  });
  return announce(HWindow, error, done, kDecodeCommand);
}
