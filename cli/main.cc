// tarvik-cli: the conversion engine from the command line. Each FILE is
// converted as if typed into the window's field and its button clicked; each
// message box becomes one line.
#include <cstdio>
#include <cstring>

#include "engine/messages.h"
#include "platform/console_backend.h"
#include "shell/tarvik_window.h"

namespace {

const char kUsage[] =
    "usage: tarvik-cli encode FILE...\n"
    "       tarvik-cli decode FILE...\n"
    "       tarvik-cli --help\n"
    "\n"
    "encode  writes each FILE as MIME Base64 text into the current directory,\n"
    "        named by its base name followed by \".b64\".\n"
    "decode  writes the files that each FILE's Base64 sections carry into the\n"
    "        current directory; a section without a name replaces FILE.\n"
    "\n"
    "Exit status: 0 success; 1 a conversion failed; 3 a file was written but\n"
    "may be short (a warning was shown); 2 a usage error.\n";

// Passes every box and beep on, noting whether a warning was among them: a
// box after which the conversion went on and may have written a short file.
class WarningWatch : public MessageBackend {
 public:
  explicit WarningWatch(MessageBackend* to) : to_(to) {}
  int Box(HWND owner, const char* text, const char* caption,
          UINT style) override {
    if (std::strcmp(text, kMsgUnexpectedEof) == 0 ||
        std::strcmp(text, kMsgUnexpectedEndOfSection) == 0)
      warned_ = true;
    return to_->Box(owner, text, caption, style);
  }
  void Beep(UINT style) override { to_->Beep(style); }
  bool warned() const { return warned_; }

 private:
  MessageBackend* to_;
  bool warned_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  bool encode = argc >= 3 && std::strcmp(argv[1], "encode") == 0;
  bool decode = argc >= 3 && std::strcmp(argv[1], "decode") == 0;
  if (!encode && !decode) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  ConsoleBackend console(stdout, stderr);
  WarningWatch watch(&console);
  SetMessageBackend(&watch);
  TMyWindow window(nullptr, "Tarvik");
  bool failed = false;
  for (int i = 2; i < argc; ++i) {
    int error = encode ? window.EncodeFile(argv[i]) : window.DecodeFile(argv[i]);
    if (error) failed = true;
  }
  SetMessageBackend(nullptr);
  if (failed) return 1;
  return watch.warned() ? 3 : 0;
}
