// The Encode and Decode commands' work on a typed path: the engine's command
// with its reports as boxes, under the wait cursor, then the completion box;
// and a mail message's attachments extracted, when the user asks for it.
#include <string>
#include <vector>

#include "engine/convert.h"
#include "engine/messages.h"
#include "mail/extract.h"
#include "mail/looks_like_mail.h"
#include "platform/gdi.h"
#include "platform/message_box.h"
#include "shell/box_reporter.h"
#include "shell/tarvik_window.h"

namespace {

const char kEncodeCommand[] = "Encode";
const char kDecodeCommand[] = "Decode";
const char kStopQuestion[] = "Stop the conversion?";
const char kStoppedText[] = "Conversion stopped.";

int announce(HWND owner, int error, const Completion& done,
             const char* command) {
  if (error == 0) MessageBox(owner, done.text.c_str(), done.caption, MB_OK);
  if (error == kConversionStopped)
    MessageBox(owner, kStoppedText, command, MB_OK);
  return error;
}

// The names of the files that an extraction wrote.
class WrittenFiles : public ExtractListener {
 public:
  void Wrote(const PartListing& part) override { names.push_back(part.file); }
  void Listed(const PartListing&) override {}
  std::vector<std::string> names;
};

// Beyond this many characters of names, the rest are counted, not named.
const size_t kNamesShown = 60;

// "Extracted 3 files: a.pdf, b.xlsx, c.jpg.", or with the first names
// only, "... a.pdf, b.xlsx and 7 more.".
std::string extracted_text(const std::vector<std::string>& names) {
  std::string text = "Extracted " + std::to_string(names.size()) +
                     (names.size() == 1 ? " file: " : " files: ");
  std::string listed;
  size_t shown = 0;
  for (; shown < names.size(); ++shown) {
    std::string more = shown ? ", " + names[shown] : names[shown];
    if (shown > 0 && listed.size() + more.size() > kNamesShown) break;
    listed += more;
  }
  if (shown < names.size())
    listed += " and " + std::to_string(names.size() - shown) + " more";
  return text + listed + ".";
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
  if (FileLooksLikeMail(*disk_, source)) {
    std::string question =
        std::string(source) +
        " is a mail message.\nExtract all of its attachments?\n"
        "(No: decode it as a MIME Base64 text.)";
    int answer = MessageBox(HWindow, question.c_str(), kDecodeCommand,
                            MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES) return ExtractMail(source);
    if (answer != IDNO) return 0;
  }
  BoxReporter boxes(HWindow);
  Completion done;
  int error = RunConversion(kDecodeCommand, boxes, true, [&] {
    return decode_command(source, &done, boxes, *disk_);
  });
  return announce(HWindow, error, done, kDecodeCommand);
}

int TMyWindow::ExtractMail(const char* source) {
  BoxReporter boxes(HWindow, true);
  WrittenFiles written;
  ExtractOptions options;
  int error = RunConversion(kDecodeCommand, boxes, true, [&] {
    return extract(source, options, boxes, written, *disk_);
  });
  if (error == kExtractStopped)
    MessageBox(HWindow, kStoppedText, kDecodeCommand, MB_OK);
  if (error) return error;
  std::string text = written.names.empty()
                         ? std::string(source) + " holds no attachments."
                         : extracted_text(written.names);
  MessageBox(HWindow, text.c_str(), kDecodeCompleteCaption, MB_OK);
  return 0;
}
