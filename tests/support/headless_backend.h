// The headless window system, for tests: no display. Windows are records
// (kind, id, text, position, size, style, field limit) kept in creation
// order; what display contexts draw is kept as a list of operations; the
// user's input is played from a script of steps inside the message loop, or
// sent at once; the file-open dialog gives the answer set beforehand; help
// requests are recorded, and so are the focus and the windows with
// dialog-style keys.
#ifndef TARVIK_TESTS_SUPPORT_HEADLESS_BACKEND_H_
#define TARVIK_TESTS_SUPPORT_HEADLESS_BACKEND_H_

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/window_system.h"

class HeadlessWindowSystem : public WindowSystem {
 public:
  struct Window {
    HWND handle;
    HWND parent;
    WindowKind kind;
    std::string class_name;
    int id;
    std::string text;
    int x, y, width, height;
    int client_width, client_height;
    DWORD style;
    int limit;  // the most characters that typing puts in; -1: no limit
    int shown;  // the last show state; -1: never shown
    bool alive;
  };

  struct Paint {
    enum Kind { FILL, PIXELS, TEXT } kind;
    HWND window;
    int x, y, width, height;  // TEXT: width and height 0
    COLORREF color;           // FILL: the colour; TEXT: the text colour
    std::vector<COLORREF> pixels;
    std::string text;
    UINT align;
    int bk_mode;
  };

  struct HelpRequest {
    HWND owner;
    std::string file;
    UINT command;
    DWORD data;
  };

  // The loop's return when its script ends before a quit was posted.
  static const int kScriptEnded = -1000;

  // Every window made, in creation order.
  const std::vector<Window>& windows() const { return windows_; }
  const Window* Find(HWND window) const;
  // The live child of `parent` with control id `id`, or 0.
  HWND Control(HWND parent, int id) const;
  const std::vector<Paint>& paints() const { return paints_; }
  void ClearPaints() { paints_.clear(); }
  const std::vector<HelpRequest>& help_requests() const { return help_; }
  // The patterns that the file-open dialog was asked to show, one per run.
  const std::vector<std::string>& dialog_filters() const { return filters_; }

  // The user's actions, sent at once; dropped, as the desktop drops them,
  // while the wait cursor shows.
  void Click(HWND button);
  // Types `text` at the end of the field, as far as its limit allows.
  void Type(HWND edit, const std::string& text);
  void Expose(HWND window);
  void CloseFromSystemMenu(HWND window);
  // `data` dropped on `window` from another program (DropOnWindow).
  void Drop(HWND window, const std::string& data);
  // The window is uncovered: it is painted at the loop's next turn, or by
  // UpdateWindow.
  void Uncover(HWND window) { needs_paint_.push_back(window); }

  // The cursor shapes set, in order (IDC_ARROW_ID, IDC_WAIT_ID), and the
  // UpdateWindow calls.
  const std::vector<int>& cursor_shapes() const { return cursor_shapes_; }
  int updates() const { return updates_; }

  // Steps that the message loop runs one by one while no quit is posted.
  void Then(std::function<void()> step) { script_.push_back(std::move(step)); }
  // The next file-open dialog ends with `result`; with IDOK it has chosen
  // `path` (absolute).
  void AnswerFileDialog(int result, const std::string& path = "");

  bool CreateNative(HWND window, const char* text) override;
  void DestroyNative(HWND window) override;
  void Show(HWND window, int cmdShow) override;
  std::string GetText(HWND window) override;
  void SetText(HWND window, const char* text) override;
  void LimitText(HWND window, int limit) override;
  // Paints every shown window that needs it, runs the next step, and so on
  // until a quit is posted; kScriptEnded when the steps run out first.
  int RunLoop() override;
  void Fill(HWND window, const RECT& rect, COLORREF color) override;
  void DrawPixels(HWND window, int x, int y, int width, int height,
                  const COLORREF* pixels) override;
  void DrawText(HWND window, int x, int y, const std::string& text, UINT align,
                COLORREF color, int bkMode, COLORREF bkColor) override;
  int ChooseFile(HWND owner, const std::string& filter,
                 std::string* path) override;
  bool Help(HWND owner, const char* file, UINT command, DWORD data) override;
  void SetCursorShape(int shape) override {
    cursor_shapes_.push_back(shape);
    if (on_cursor) on_cursor(shape);
  }
  // Runs after each cursor change, as the input that waited comes in then.
  std::function<void(int shape)> on_cursor;
  // Paints `window` if it needs it.
  void Update(HWND window) override;
  // Recorded: the control that has the focus, the windows with dialog keys.
  void SetFocus(HWND window) override { focus_ = window; }
  void EnableDialogKeys(HWND window) override {
    dialog_keys_.push_back(window);
  }
  HWND focus() const { return focus_; }
  const std::vector<HWND>& dialog_keys() const { return dialog_keys_; }

 private:
  Window* Record(HWND window);
  bool Busy() const {
    return !cursor_shapes_.empty() && cursor_shapes_.back() == IDC_WAIT_ID;
  }

  std::vector<Window> windows_;
  std::vector<Paint> paints_;
  std::vector<HelpRequest> help_;
  std::vector<std::string> filters_;
  std::deque<std::function<void()>> script_;
  std::vector<HWND> needs_paint_;
  std::vector<int> cursor_shapes_;
  int updates_ = 0;
  HWND focus_ = nullptr;
  std::vector<HWND> dialog_keys_;
  int answer_result_ = IDCANCEL;
  std::string answer_path_;
};

#endif  // TARVIK_TESTS_SUPPORT_HEADLESS_BACKEND_H_
