// Routes MessageBox and MessageBeep to the active backend.
#include "platform/linux/message_box.h"

#include <cstdio>

#include "platform/linux/console_backend.h"

namespace {

// The window system is one per process, and so is the backend that stands in
// for it: this is the layer's only state.
struct Route {
  MessageBackend* active = nullptr;
};

Route& route() {
  static Route r;
  return r;
}

MessageBackend& active() {
  static ConsoleBackend fallback(stderr, stderr);
  MessageBackend* b = route().active;
  return b ? *b : fallback;
}

}  // namespace

MessageBackend* SetMessageBackend(MessageBackend* backend) {
  MessageBackend* old = route().active;
  route().active = backend;
  return old;
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT style) {
  return active().Box(owner, text ? text : "", caption ? caption : "", style);
}

BOOL MessageBeep(UINT style) {
  active().Beep(style);
  return TRUE;
}
