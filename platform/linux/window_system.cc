// The active window system, the one used when none is set (nothing can be
// shown), and the quit message.
#include "platform/linux/window_system.h"

namespace {

// No display: windows cannot be made, dialogs cannot run, help is not shown.
class NoWindowSystem : public WindowSystem {
 public:
  bool CreateNative(HWND, const char*) override { return false; }
  void DestroyNative(HWND) override {}
  void Show(HWND, int) override {}
  std::string GetText(HWND) override { return ""; }
  void SetText(HWND, const char*) override {}
  void LimitText(HWND, int) override {}
  int RunLoop() override { return QuitPosted() ? TakeQuit() : 0; }
  void Fill(HWND, const RECT&, COLORREF) override {}
  void DrawPixels(HWND, int, int, int, int, const COLORREF*) override {}
  void DrawText(HWND, int, int, const std::string&, UINT, COLORREF, int,
                COLORREF) override {}
  int ChooseFile(HWND, const std::string&, std::string*) override {
    return IDCANCEL;
  }
  bool Help(HWND, const char*, UINT, DWORD) override { return false; }
  void SetCursorShape(int) override {}
  void Update(HWND) override {}
};

// The window system is one per process, as are its quit message and the
// backend that stands in for it.
struct State {
  WindowSystem* active = nullptr;
  bool quit_posted = false;
  int quit_code = 0;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

WindowSystem* SetWindowSystem(WindowSystem* system) {
  WindowSystem* old = state().active;
  state().active = system;
  return old;
}

WindowSystem& ActiveWindowSystem() {
  static NoWindowSystem none;
  return state().active ? *state().active : none;
}

void PostQuitMessage(int exitCode) {
  state().quit_posted = true;
  state().quit_code = exitCode;
}

bool QuitPosted() { return state().quit_posted; }

int TakeQuit() {
  state().quit_posted = false;
  return state().quit_code;
}
