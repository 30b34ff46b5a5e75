// The desktop window system on FLTK: main windows, push buttons and edit
// fields; painting through fl_draw; the File Open dialog; Help, which finds
// the help file and hands it to the viewer (platform/linux/desktop_help.h).
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "platform/linux/desktop_backend.h"
#include "platform/linux/desktop_help.h"
#include "platform/linux/desktop_scale.h"
#include "platform/linux/display_scale.h"
#include "platform/linux/drop.h"
#include "platform/linux/help.h"

#include <FL/x.H>  // last: Xlib's macros

#ifndef TARVIK_DATA_FROM_BIN
#define TARVIK_DATA_FROM_BIN "../share/tarvik"
#endif

namespace {

Fl_Color ColorOf(COLORREF c) {
  return fl_rgb_color(static_cast<uchar>(GetRValue(c)),
                      static_cast<uchar>(GetGValue(c)),
                      static_cast<uchar>(GetBValue(c)));
}

// The directory of the running program, or "" when it cannot be told.
std::string ProgramDirectory() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  path[n] = '\0';
  char* slash = std::strrchr(path, '/');
  if (!slash) return "";
  *slash = '\0';
  return path;
}

std::string CurrentDirectory() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) ? path : "";
}

// The user's input to a window, which a busy window drops.
bool IsInput(int event) {
  switch (event) {
    case FL_PUSH:
    case FL_RELEASE:
    case FL_DRAG:
    case FL_MOUSEWHEEL:
    case FL_KEYBOARD:
    case FL_KEYUP:
    case FL_SHORTCUT:
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_RELEASE:
    case FL_PASTE:
      return true;
  }
  return false;
}

// What a window or its field does with a drag and drop: takes every drop,
// and hands the dropped data to DropOnWindow.
class DropTarget {
 public:
  // The event's handling for `window`; -1 when it is no part of a drop.
  int Handle(int event, HWND window) {
    switch (event) {
      case FL_DND_ENTER:
      case FL_DND_LEAVE:
        // A release whose data never came ends here, and at a click.
        dropping_ = false;
        return 1;
      case FL_DND_DRAG:
        return 1;
      case FL_PUSH:
        dropping_ = false;
        return -1;
      case FL_DND_RELEASE:
        dropping_ = true;
        return 1;
      case FL_PASTE:
        if (!dropping_) return -1;
        dropping_ = false;
        DropOnWindow(window, std::string(Fl::event_text(), Fl::event_length()));
        return 1;
    }
    return -1;
  }

 private:
  bool dropping_ = false;  // the paste that comes is the drop's data
};

// A top-level window: paints by sending WM_PAINT, closes by sending
// WM_CLOSE, keeps its controls where they were made when it is resized,
// leaves the arrow keys alone, and Tab too unless its dialog-style keys are
// on (EnableDialogKeys), and takes drops. While the program is busy its
// input never reaches it (DispatchUnlessBusy).
class MainWindow : public Fl_Window {
 public:
  MainWindow(HWND window, int w, int h, const char* title)
      : Fl_Window(w, h), window_(window) {
    copy_label(title);
    box(FL_FLAT_BOX);
    color(ColorOf(window->background));
    callback(OnClose, this);
    // All controls lie above and to the left of this empty corner, so a
    // resize moves none of them.
    corner_ = new Fl_Box(w, h, 0, 0);
    resizable(corner_);
    size_range(1, 1);
    xclass("tarvik");
  }

  bool painting() const { return painting_; }
  HWND handle() const { return window_; }
  void enable_dialog_keys() { dialog_keys_ = true; }

  // The control `widget` takes the focus at once when this window has it,
  // else when it gets it.
  void FocusOn(Fl_Widget* widget) {
    if (Fl::focus() && contains(Fl::focus()))
      widget->take_focus();
    else
      first_focus_ = widget;
  }

 protected:
  void draw() override {
    if (damage() & ~FL_DAMAGE_CHILD) {
      painting_ = true;
      SendMessage(window_, WM_PAINT, 0, 0);
      painting_ = false;
    }
    draw_children();
  }

  int handle(int event) override {
    // A drop on a control that does not take it is the window's.
    if (event >= FL_DND_ENTER && event <= FL_DND_RELEASE) {
      if (Fl_Window::handle(event)) return 1;
      return drop_.Handle(event, window_);
    }
    if (event == FL_PASTE) {
      int dropped = drop_.Handle(event, window_);
      if (dropped >= 0) return dropped;
    }
    if (event == FL_FOCUS && first_focus_ && !contains(Fl::focus())) {
      Fl_Widget* first = first_focus_;
      first_focus_ = nullptr;
      if (first->take_focus()) return 1;
    }
    if (event == FL_KEYBOARD && dialog_keys_ && DialogKey()) return 1;
    if (event == FL_KEYBOARD) {
      switch (Fl::event_key()) {
        case FL_Tab:
        case FL_Up:
        case FL_Down:
        case FL_Left:
        case FL_Right:
          return 1;
      }
    }
    return Fl_Window::handle(event);
  }

 private:
  static void OnClose(Fl_Widget*, void* self) {
    // Escape does not close a main window; the window manager's Close does.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    SendMessage(static_cast<MainWindow*>(self)->window_, WM_CLOSE, 0, 0);
  }

  // Tab, Shift+Tab and Return as a dialog takes them; false for any other
  // key, and for these when they have nothing to do.
  bool DialogKey() {
    const int key = Fl::event_key();
    const bool ctrl_or_alt = Fl::event_state() & (FL_CTRL | FL_ALT | FL_META);
    if (ctrl_or_alt) return false;
    // The controls that Tab visits, in creation order.
    std::vector<Fl_Widget*> stops;
    int at = -1;
    for (HWND c = GetWindow(window_, GW_CHILD); c;
         c = GetWindow(c, GW_HWNDNEXT)) {
      Fl_Widget* w = static_cast<Fl_Widget*>(c->native);
      if (!w || !(c->style & WS_TABSTOP) || !w->visible() || !w->active())
        continue;
      if (w == Fl::focus()) at = static_cast<int>(stops.size());
      stops.push_back(w);
    }
    // Shift+Tab, ISO_Left_Tab in most layouts, comes as Tab and Shift: FLTK
    // names a key by its first level.
    if (key == FL_Tab && !stops.empty()) {
      const int n = static_cast<int>(stops.size());
      const int step = Fl::event_state() & FL_SHIFT ? n - 1 : 1;
      int next = at < 0 ? (step == 1 ? 0 : n - 1) : (at + step) % n;
      stops[next]->take_focus();
      return true;
    }
    // Return presses the focused button, and nothing else: in the field it
    // would go on as a shortcut and move the focus.
    if ((key == FL_Enter || key == FL_KP_Enter) && at >= 0) {
      if (Fl_Button* b = dynamic_cast<Fl_Button*>(stops[at])) b->do_callback();
      return true;
    }
    return false;
  }

  HWND window_;
  DropTarget drop_;
  Fl_Box* corner_;
  bool painting_ = false;
  bool dialog_keys_ = false;          // EnableDialogKeys was called
  Fl_Widget* first_focus_ = nullptr;  // takes the focus when the window does
};

// A single-line edit field that holds at most as many bytes as its limit:
// the window's buffers count bytes, and a character may take several. An
// edit that would go past the limit is refused, as typing past it is.
class EditField : public Fl_Input {
 public:
  EditField(HWND window, int x, int y, int w, int h)
      : Fl_Input(x, y, w, h), window_(window) {}
  void set_byte_limit(int limit) {
    byte_limit_ = limit;
    maximum_size(limit);
  }

 protected:
  int handle(int event) override {
    // A drop replaces the field's text as any drop on the window does, not
    // inserted where it falls.
    int dropped = drop_.Handle(event, window_);
    if (dropped >= 0) return dropped;
    if (byte_limit_ < 0) return Fl_Input::handle(event);
    std::string before = value();
    int cursor = position(), other = mark();
    int handled = Fl_Input::handle(event);
    if (size() > byte_limit_) {
      value(before.c_str());
      position(cursor, other);
    }
    return handled;
  }

 private:
  HWND window_;
  DropTarget drop_;
  int byte_limit_ = -1;
};

// The first widget of type T in the tree of `group`, or nullptr.
template <class T>
T* FindWidget(Fl_Group* group) {
  for (int i = 0; i < group->children(); ++i) {
    if (T* found = dynamic_cast<T*>(group->child(i))) return found;
    if (Fl_Group* inner = group->child(i)->as_group())
      if (T* found = FindWidget<T>(inner)) return found;
  }
  return nullptr;
}

// The File Open dialog's name field without its completion, which fights
// a user who types faster than it lists directories (a path typed at 30 ms
// a key came out mixed with the names it completed): the dialog's own
// handling runs only for Return; as the text changes, only its OK button
// follows it.
class TypedName {
 public:
  TypedName(Fl_File_Input* field, Fl_Button* ok)
      : field_(field),
        ok_(ok),
        own_(field->callback()),
        own_data_(field->user_data()) {
    field->callback(Changed, this);
    field->when(FL_WHEN_CHANGED | FL_WHEN_ENTER_KEY_ALWAYS);
  }

 private:
  static void Changed(Fl_Widget* w, void* data) {
    TypedName* self = static_cast<TypedName*>(data);
    const int key = Fl::event_key();
    if (Fl::event() == FL_KEYBOARD && (key == FL_Enter || key == FL_KP_Enter)) {
      self->own_(w, self->own_data_);
      return;
    }
    if (!self->ok_) return;
    if (*self->field_->value())
      self->ok_->activate();
    else
      self->ok_->deactivate();
  }

  Fl_File_Input* field_;
  Fl_Button* ok_;
  Fl_Callback* own_;
  void* own_data_;
};

void OnClick(Fl_Widget*, void* data) {
  HWND button = static_cast<HWND>(data);
  SendMessage(button->parent, WM_COMMAND, MAKEWPARAM(button->id, BN_CLICKED),
              reinterpret_cast<LPARAM>(button));
}

// The icon as FLTK wants it: RGBA bytes, each pixel a square of `scale`.
Fl_RGB_Image* IconImage(HICON icon, int scale, std::vector<uchar>* bytes) {
  bytes->clear();
  for (int y = 0; y < icon->height * scale; ++y)
    for (int x = 0; x < icon->width * scale; ++x) {
      uint32_t p = icon->rgba[(y / scale) * icon->width + x / scale];
      bytes->push_back((p >> 16) & 0xFF);
      bytes->push_back((p >> 8) & 0xFF);
      bytes->push_back(p & 0xFF);
      bytes->push_back((p >> 24) & 0xFF);
    }
  return new Fl_RGB_Image(bytes->data(), icon->width * scale,
                          icon->height * scale, 4);
}

class Desktop : public WindowSystem {
 public:
  bool CreateNative(HWND window, const char* text) override {
    if (!DesktopOpenDisplay()) return false;
    const int s = DesktopScale();
    if (window->kind == WindowKind::kGeneric) {
      if (window->parent) return false;  // only main windows are needed
      MainWindow* w = new MainWindow(window, window->client_width * s,
                                     window->client_height * s, text);
      if (window->x != CW_USEDEFAULT) w->position(window->x * s, window->y * s);
      if (window->icon) {
        std::vector<uchar> bytes;
        Fl_RGB_Image* image = IconImage(window->icon, s, &bytes);
        w->icon(image);  // copied
        delete image;
      }
      w->end();
      window->native = w;
      return true;
    }
    MainWindow* parent = window->parent
                             ? static_cast<MainWindow*>(window->parent->native)
                             : nullptr;
    if (!parent) return false;
    parent->begin();
    Fl_Widget* widget;
    if (window->kind == WindowKind::kButton) {
      Fl_Button* b = new Fl_Button(window->x * s, window->y * s,
                                   window->width * s, window->height * s);
      b->copy_label(text);
      b->callback(OnClick, window);
      b->labelfont(kSystemFont);
      b->labelsize(kSystemFontSize * s);
      widget = b;
    } else {
      Fl_Input* input = new EditField(window, window->x * s, window->y * s,
                                      window->width * s, window->height * s);
      input->box(FL_BORDER_BOX);
      input->color(FL_WHITE);
      input->textfont(kSystemFont);
      input->textsize(kSystemFontSize * s);
      input->when(FL_WHEN_NEVER);
      input->value(text);
      widget = input;
    }
    parent->end();
    if (!(window->style & WS_VISIBLE)) widget->hide();
    window->native = widget;
    return true;
  }

  void DestroyNative(HWND window) override {
    Fl_Widget* widget = static_cast<Fl_Widget*>(window->native);
    if (!widget) return;
    widget->hide();
    if (Fl_Group* parent = widget->parent()) parent->remove(widget);
    // Deleted once the event that led here has been handled.
    Fl::delete_widget(widget);
    window->native = nullptr;
  }

  void Show(HWND window, int cmdShow) override {
    Fl_Widget* widget = static_cast<Fl_Widget*>(window->native);
    if (!widget) return;
    if (cmdShow == SW_HIDE) {
      widget->hide();
      return;
    }
    widget->show();
    if (cmdShow == SW_SHOWMINIMIZED && window->kind == WindowKind::kGeneric)
      static_cast<Fl_Window*>(widget)->iconize();
  }

  std::string GetText(HWND window) override {
    Fl_Widget* widget = static_cast<Fl_Widget*>(window->native);
    if (!widget) return "";
    if (window->kind == WindowKind::kEdit)
      return static_cast<Fl_Input*>(widget)->value();
    return widget->label() ? widget->label() : "";
  }

  void SetText(HWND window, const char* text) override {
    Fl_Widget* widget = static_cast<Fl_Widget*>(window->native);
    if (!widget) return;
    if (window->kind == WindowKind::kEdit) {
      Fl_Input* input = static_cast<Fl_Input*>(widget);
      input->value(text);
      input->position(input->size());
    } else if (window->kind == WindowKind::kGeneric) {
      // Fl_Window's own copy_label, which tells the window manager too.
      static_cast<Fl_Window*>(widget)->copy_label(text);
    } else {
      widget->copy_label(text);
    }
  }

  void LimitText(HWND window, int limit) override {
    if (EditField* input = static_cast<EditField*>(window->native))
      input->set_byte_limit(limit);
  }

  int RunLoop() override {
    while (!QuitPosted() && Fl::first_window()) Fl::wait();
    return QuitPosted() ? TakeQuit() : 0;
  }

  void Fill(HWND window, const RECT& rect, COLORREF color) override {
    if (!Begin(window)) return;
    const int s = DesktopScale();
    fl_rectf(rect.left * s, rect.top * s, (rect.right - rect.left) * s,
             (rect.bottom - rect.top) * s, ColorOf(color));
  }

  void DrawPixels(HWND window, int x, int y, int width, int height,
                  const COLORREF* pixels) override {
    if (!Begin(window)) return;
    // Each pixel a square of the scale.
    const int s = DesktopScale();
    std::vector<uchar> rgb;
    rgb.reserve(static_cast<size_t>(width) * height * 3 * s * s);
    for (int row = 0; row < height * s; ++row)
      for (int col = 0; col < width * s; ++col) {
        COLORREF p = pixels[(row / s) * width + col / s];
        rgb.push_back(static_cast<uchar>(GetRValue(p)));
        rgb.push_back(static_cast<uchar>(GetGValue(p)));
        rgb.push_back(static_cast<uchar>(GetBValue(p)));
      }
    fl_draw_image(rgb.data(), x * s, y * s, width * s, height * s, 3, 0);
  }

  void DrawText(HWND window, int x, int y, const std::string& text, UINT align,
                COLORREF color, int bkMode, COLORREF bkColor) override {
    if (!Begin(window)) return;
    const int s = DesktopScale();
    x *= s;
    y *= s;
    fl_font(kSystemFont, kSystemFontSize * s);
    int width = static_cast<int>(fl_width(text.c_str(), text.size()) + 0.5);
    int height = fl_height();
    int left = x;
    if ((align & TA_CENTER) == TA_CENTER)
      left = x - width / 2;
    else if (align & TA_RIGHT)
      left = x - width;
    int baseline;
    if ((align & TA_BASELINE) == TA_BASELINE)
      baseline = y;
    else if (align & TA_BOTTOM)
      baseline = y - fl_descent();
    else
      baseline = y + height - fl_descent();
    if (bkMode == OPAQUE)
      fl_rectf(left, baseline - height + fl_descent(), width, height,
               ColorOf(bkColor));
    fl_color(ColorOf(color));
    fl_draw(text.c_str(), static_cast<int>(text.size()), left, baseline);
  }

  int ChooseFile(HWND, const std::string& filter, std::string* path) override {
    if (!DesktopOpenDisplay()) return IDCANCEL;
    std::string dir = CurrentDirectory();
    Fl_File_Chooser chooser(dir.c_str(), filter.c_str(),
                            Fl_File_Chooser::SINGLE, "Open");
    chooser.preview(0);
    // At the scale of the program's windows, scroll bars too.
    Fl_Window* dialog = chooser.newButton->window();
    const int scrollbar = Fl::scrollbar_size();
    Fl::scrollbar_size(scrollbar * DesktopScale());
    ScaleWindow(dialog, DesktopScale());
    Fl_File_Input* name = FindWidget<Fl_File_Input>(dialog);
    std::unique_ptr<TypedName> typed;
    if (name)
      typed.reset(new TypedName(name, FindWidget<Fl_Return_Button>(dialog)));
    chooser.show();
    // What is typed replaces the name shown.
    if (name) name->position(name->size(), 0);
    while (chooser.shown()) Fl::wait();
    Fl::scrollbar_size(scrollbar);
    const char* chosen = chooser.count() > 0 ? chooser.value() : nullptr;
    if (!chosen || !*chosen) return IDCANCEL;
    std::string full = chosen;
    if (full[0] != '/') full = dir + "/" + full;
    *path = full;
    return IDOK;
  }

  bool Help(HWND, const char* file, UINT, DWORD) override {
    // One viewer at a time: an open one is raised. The one this program
    // started last may not have its window yet; while it runs, no other
    // starts.
    if (!DesktopOpenDisplay()) return false;
    if (RaiseOpenHelpViewer()) return true;
    if (HelpViewerRunning(viewer_)) return true;
    std::string program_dir = ProgramDirectory();
    std::string found =
        FindHelpFile(file, {CurrentDirectory(), program_dir,
                            program_dir + "/" + TARVIK_DATA_FROM_BIN});
    // A file that is nowhere goes to the viewer by name: it reports it.
    return StartHelpViewer(program_dir + "/tarvik-help",
                           found.empty() ? file : found, &viewer_);
  }

  void SetCursorShape(int shape) override {
    bool busy = shape == IDC_WAIT_ID;
    // The input that came while busy and is still waiting is dropped too.
    if (busy_ && !busy) Fl::check();
    busy_ = busy;
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
      if (dynamic_cast<MainWindow*>(w))
        w->cursor(busy ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
    Fl::flush();
  }

  bool busy() const { return busy_; }

  void SetFocus(HWND window) override {
    Fl_Widget* widget = static_cast<Fl_Widget*>(window->native);
    if (!widget || window->kind == WindowKind::kGeneric || !window->parent)
      return;
    if (MainWindow* top = static_cast<MainWindow*>(window->parent->native))
      top->FocusOn(widget);
  }

  void EnableDialogKeys(HWND window) override {
    if (window->kind != WindowKind::kGeneric || window->parent) return;
    if (MainWindow* w = static_cast<MainWindow*>(window->native))
      w->enable_dialog_keys();
  }

  void Update(HWND) override {
    // Expose events are read and painted; input is dropped while busy.
    Fl::check();
  }

 private:
  pid_t viewer_ = -1;  // the help viewer that Help started last
  bool busy_ = false;  // the wait cursor shows

  // Makes the window the target of fl_draw: inside its own paint it already
  // is; at any other time it is made so.
  static bool Begin(HWND window) {
    if (!IsWindow(window) || window->kind != WindowKind::kGeneric) return false;
    MainWindow* w = static_cast<MainWindow*>(window->native);
    if (!w || !w->shown()) return false;
    if (!w->painting()) w->make_current();
    return true;
  }
};

// Every event of the program passes here: while it is busy, the user's
// input to its main windows (keys to a focused button too) is dropped, and
// drops are refused; a message box's input is not. Only Escape and the
// window manager's Close reach a busy main window, as WM_KEYDOWN with
// VK_ESCAPE and as WM_CLOSE, by which a long command can be asked to stop.
int DispatchUnlessBusy(int event, Fl_Window* window) {
  Desktop* desktop = static_cast<Desktop*>(DesktopWindowSystem());
  MainWindow* main = window ? dynamic_cast<MainWindow*>(window) : nullptr;
  if (desktop->busy() && main && (IsInput(event) || event == FL_CLOSE)) {
    if (event == FL_KEYBOARD && Fl::event_key() == FL_Escape)
      SendMessage(main->handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    else if (event == FL_CLOSE)
      SendMessage(main->handle(), WM_CLOSE, 0, 0);
    return event == FL_DND_ENTER || event == FL_DND_DRAG ? 0 : 1;
  }
  return Fl::handle_(event, window);
}

}  // namespace

bool DesktopOpenDisplay() {
  static int state = 0;  // 0 not tried, 1 open, -1 none
  if (state == 0) {
    Display* display = XOpenDisplay(nullptr);
    if (display) {
      fl_open_display(display);
      Fl::event_dispatch(DispatchUnlessBusy);
      state = 1;
    } else {
      const char* name = std::getenv("DISPLAY");
      if (name && *name)
        std::fprintf(stderr, "%s: cannot open the X display \"%s\"\n",
                     program_invocation_short_name, name);
      else
        std::fprintf(stderr, "%s: no X display: DISPLAY is not set\n",
                     program_invocation_short_name);
      state = -1;
    }
  }
  return state == 1;
}

int DesktopScale() {
  static int scale = 0;
  if (scale == 0) {
    if (!fl_display) return 1;
    scale = DisplayScale(std::getenv("TARVIK_SCALE"),
                         XResourceManagerString(fl_display));
  }
  return scale;
}

WindowSystem* DesktopWindowSystem() {
  static Desktop desktop;
  return &desktop;
}
