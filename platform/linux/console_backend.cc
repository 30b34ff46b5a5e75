// Message boxes as console lines.
#include "platform/linux/console_backend.h"

int ConsoleBackend::Box(HWND, const char* text, const char* caption,
                        UINT style) {
  if (style == MB_OK) {
    std::fprintf(out_, "%s\n", text);
    std::fflush(out_);
  } else {
    std::fprintf(err_, "%s: %s\n", caption, text);
    std::fflush(err_);
  }
  // Nobody answers a question here: Cancel, or No where there is none.
  switch (style & MB_TYPEMASK) {
    case MB_YESNOCANCEL:
      return IDCANCEL;
    case MB_YESNO:
      return IDNO;
    default:
      return IDOK;
  }
}

void ConsoleBackend::Beep(UINT) {}
