// The headless window system.
#include "tests/support/headless_backend.h"

#include "platform/linux/drop.h"

#include <algorithm>

// Stands in for a desktop by keeping a record for each window and turning scripted user actions
// into the messages a program would receive. Calls from the program change the records or append
// to lists that tests read back. Windows that need painting wait in needs_paint_, which RunLoop
// empties before it takes another script step, and which Update can serve early for one window.
// Records outlive their windows: this lookup also finds destroyed ones, so callers check alive.
const HeadlessWindowSystem::Window* HeadlessWindowSystem::Find(
    HWND window) const {
  for (const Window& w : windows_)
    if (w.handle == window) return &w;
  return nullptr;
}

// Finds live windows only, so calls on a destroyed one change nothing. The pointer lasts until the
// next CreateNative, which may move the records.
HeadlessWindowSystem::Window* HeadlessWindowSystem::Record(HWND window) {
  for (Window& w : windows_)
    if (w.handle == window && w.alive) return &w;
  return nullptr;
}

HWND HeadlessWindowSystem::Control(HWND parent, int id) const {
  for (const Window& w : windows_)
    if (w.alive && w.parent == parent && w.id == id) return w.handle;
  return nullptr;
}

void HeadlessWindowSystem::Click(HWND button) {
  if (Busy()) return;
  const Window* w = Find(button);
  if (!w || !w->alive || w->kind != WindowKind::kButton) return;
  // The parent gets the click, with the control id in the low word and the notification in the
  // high one. The record is not touched afterwards, as the handler may create windows.
  SendMessage(w->parent, WM_COMMAND, MAKEWPARAM(w->id, BN_CLICKED),
              reinterpret_cast<LPARAM>(button));
}

void HeadlessWindowSystem::Type(HWND edit, const std::string& text) {
  if (Busy()) return;
  Window* w = Record(edit);
  if (!w || w->kind != WindowKind::kEdit) return;
  for (char c : text) {
    // With a limit of 3 and "ab" in the field, typing "cde" leaves "abc". SetText does not apply
    // this limit.
    if (w->limit >= 0 && static_cast<int>(w->text.size()) >= w->limit) break;
    w->text += c;
  }
}

void HeadlessWindowSystem::Expose(HWND window) {
  SendMessage(window, WM_PAINT, 0, 0);
}

void HeadlessWindowSystem::CloseFromSystemMenu(HWND window) {
  if (Busy()) return;
  SendMessage(window, WM_CLOSE, 0, 0);
}

void HeadlessWindowSystem::Drop(HWND window, const std::string& data) {
  if (Busy()) return;
  DropOnWindow(window, data);
}

void HeadlessWindowSystem::Update(HWND window) {
  ++updates_;
  auto at = std::find(needs_paint_.begin(), needs_paint_.end(), window);
  if (at == needs_paint_.end()) return;
  // Taken off the list before painting, so the loop does not paint it again for the same request.
  needs_paint_.erase(at);
  Expose(window);
}

void HeadlessWindowSystem::AnswerFileDialog(int result,
                                            const std::string& path) {
  answer_result_ = result;
  answer_path_ = path;
}

bool HeadlessWindowSystem::CreateNative(HWND window, const char* text) {
  // The two -1 values mean no text limit and never shown.
  windows_.push_back(Window{window, window->parent, window->kind,
                            window->class_name, window->id, text, window->x,
                            window->y, window->width, window->height,
                            window->client_width, window->client_height,
                            window->style, -1, -1, true});
  if (window->style & WS_VISIBLE) windows_.back().shown = SW_SHOW;
  return true;
}

// Ignores its argument and sweeps all records for handles that IsWindow no longer knows, so one
// call covers children that went with their parent. The handle must already be invalid by then, or
// its record stays alive.
void HeadlessWindowSystem::DestroyNative(HWND) {
  for (Window& w : windows_)
    if (w.alive && !IsWindow(w.handle)) w.alive = false;
  needs_paint_.erase(std::remove_if(needs_paint_.begin(), needs_paint_.end(),
                                    [](HWND h) { return !IsWindow(h); }),
                     needs_paint_.end());
}

void HeadlessWindowSystem::Show(HWND window, int cmdShow) {
  Window* w = Record(window);
  if (!w) return;
  w->shown = cmdShow;
  // Only generic windows are queued, each at most once here, so showing one twice before the loop
  // turns gives one paint.
  if (cmdShow != SW_HIDE && w->kind == WindowKind::kGeneric &&
      std::find(needs_paint_.begin(), needs_paint_.end(), window) ==
          needs_paint_.end())
    needs_paint_.push_back(window);
}

std::string HeadlessWindowSystem::GetText(HWND window) {
  Window* w = Record(window);
  return w ? w->text : "";
}

void HeadlessWindowSystem::SetText(HWND window, const char* text) {
  if (Window* w = Record(window)) w->text = text;
}

void HeadlessWindowSystem::LimitText(HWND window, int limit) {
  if (Window* w = Record(window)) w->limit = limit;
}

int HeadlessWindowSystem::RunLoop() {
  while (!QuitPosted()) {
    if (!needs_paint_.empty()) {
      HWND window = needs_paint_.front();
      needs_paint_.erase(needs_paint_.begin());
      Expose(window);
      continue;
    }
    if (script_.empty()) return kScriptEnded;
    // The step leaves the queue before it runs, so it may add further steps or enter a nested
    // RunLoop, which then goes on with the next one.
    std::function<void()> step = std::move(script_.front());
    script_.pop_front();
    step();
  }
  return TakeQuit();
}

// Stores a size instead of edges: left 10 and right 30 give width 20.
void HeadlessWindowSystem::Fill(HWND window, const RECT& rect, COLORREF color) {
  paints_.push_back(Paint{Paint::FILL,
                          window,
                          rect.left,
                          rect.top,
                          rect.right - rect.left,
                          rect.bottom - rect.top,
                          color,
                          {},
                          "",
                          0,
                          0});
}

void HeadlessWindowSystem::DrawPixels(HWND window, int x, int y, int width,
                                      int height, const COLORREF* pixels) {
  paints_.push_back(
      Paint{Paint::PIXELS, window, x, y, width, height, 0,
            std::vector<COLORREF>(pixels, pixels + width * height), "", 0, 0});
}

void HeadlessWindowSystem::DrawText(HWND window, int x, int y,
                                    const std::string& text, UINT align,
                                    COLORREF color, int bkMode, COLORREF) {
  paints_.push_back(
      Paint{Paint::TEXT, window, x, y, 0, 0, color, {}, text, align, bkMode});
}

int HeadlessWindowSystem::ChooseFile(HWND, const std::string& filter,
                                     std::string* path) {
  filters_.push_back(filter);
  int result = answer_result_;
  if (result == IDOK) *path = answer_path_;
  // An answer serves one dialog; the next is cancelled unless AnswerFileDialog is called again. On
  // any result but IDOK, *path keeps its value.
  answer_result_ = IDCANCEL;
  answer_path_.clear();
  return result;
}

bool HeadlessWindowSystem::Help(HWND owner, const char* file, UINT command,
                                DWORD data) {
  help_.push_back(HelpRequest{owner, file, command, data});
  return true;
}
