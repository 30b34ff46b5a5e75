// The Decode command on a mail message: the question, and the attachments
// extracted by the mail layer when the user asks for it. The build for
// Windows, which has no mail layer, takes no_mail_commands.cc instead.
#include <string>
#include <vector>

#include "engine/convert.h"
#include "engine/messages.h"
#include "mail/extract.h"
#include "mail/looks_like_mail.h"
#include "platform/message_box.h"
#include "shell/box_reporter.h"
#include "shell/tarvik_window.h"

namespace {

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

bool TMyWindow::DecodeAsMail(const char* source, int* result) {
  if (!FileLooksLikeMail(*disk_, source)) return false;
  std::string question =
      std::string(source) +
      " is a mail message.\nExtract all of its attachments?\n"
      "(No: decode it as a MIME Base64 text.)";
  int answer = MessageBox(HWindow, question.c_str(), kDecodeCommand,
                          MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDNO) return false;
  *result = answer == IDYES ? ExtractMail(source) : 0;
  return true;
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
