// The desktop's message boxes and beeps: a modal box over its owner with the
// caption as its title, the text, the stop icon for MB_ICONHAND or the
// question mark for MB_ICONQUESTION, and one OK button, or Yes and No (Y,
// N; Return is Yes, Escape No), or Yes, No and Cancel (Y, N, Escape;
// Return is Yes); the beep is the display's bell. A box is as wide as its
// caption needs in the window manager's title bar, cannot be resized, and
// is a dialog to the window manager (no maximise button); once it is gone
// its owner is painted whole again. Without a display a box becomes a line
// on standard error, "CAPTION: TEXT", and a question is answered Cancel, or
// No where there is no Cancel.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include "platform/linux/desktop_backend.h"

#include <FL/x.H>  // last: Xlib's macros

namespace {

std::vector<std::string> Lines(const char* text) {
  std::vector<std::string> lines(1);
  for (const char* p = text; *p; ++p) {
    if (*p == '\n')
      lines.emplace_back();
    else
      lines.back() += *p;
  }
  return lines;
}

// The text, drawn as it is: no label symbols, no shortcut marks.
class Text : public Fl_Box {
 public:
  Text(int x, int y, int w, int h, std::vector<std::string> lines)
      : Fl_Box(x, y, w, h), lines_(std::move(lines)) {}

  void draw() override {
    fl_font(kSystemFont, kSystemFontSize * DesktopScale());
    fl_color(FL_BLACK);
    int line_height = fl_height();
    for (size_t i = 0; i < lines_.size(); ++i)
      fl_draw(
          lines_[i].c_str(), static_cast<int>(lines_[i].size()), x(),
          y() + static_cast<int>(i) * line_height + line_height - fl_descent());
  }

 private:
  std::vector<std::string> lines_;
};

// The box's icon, `s` times as large: the stop sign, a red disc with a
// white bar, or the question mark, a blue disc with a white "?".
class BoxIcon : public Fl_Box {
 public:
  BoxIcon(int x, int y, int s, bool question)
      : Fl_Box(x, y, 32 * s, 32 * s), s_(s), question_(question) {}
  void draw() override {
    fl_color(FL_BLACK);
    fl_pie(x(), y(), 32 * s_, 32 * s_, 0, 360);
    fl_color(question_ ? fl_rgb_color(0, 0, 192) : fl_rgb_color(255, 0, 0));
    fl_pie(x() + s_, y() + s_, 30 * s_, 30 * s_, 0, 360);
    fl_color(FL_WHITE);
    if (question_) {
      fl_font(FL_HELVETICA_BOLD, 24 * s_);
      fl_draw("?", x(), y(), 32 * s_, 32 * s_, FL_ALIGN_CENTER);
    } else {
      fl_rectf(x() + 7 * s_, y() + 13 * s_, 18 * s_, 6 * s_);
    }
  }

 private:
  int s_;
  bool question_;
};

// The button that dismissed a box: its result is its user data, which the
// box's window (closed by the window manager, or Escape) keeps as well.
struct Answer {
  int result;
};

void Dismiss(Fl_Widget* widget, void* data) {
  Fl_Window* window = widget->window() ? widget->window() : widget->as_window();
  Answer* answer = static_cast<Answer*>(window ? window->user_data() : nullptr);
  if (answer && widget != window) answer->result = fl_intptr_t(data);
  if (window) window->hide();
}

// A box's button; the first also answers Return, besides its own shortcut.
class BoxButton : public Fl_Button {
 public:
  BoxButton(int x, int y, int w, int h, const char* label, bool takes_return)
      : Fl_Button(x, y, w, h, label), takes_return_(takes_return) {}
  int handle(int event) override {
    if (event == FL_SHORTCUT && takes_return_ &&
        (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
      do_callback();
      return 1;
    }
    return Fl_Button::handle(event);
  }

 private:
  bool takes_return_;
};

// What a window manager's title bar takes beside the caption, at scale 1:
// the icon and the buttons, the margins, and a font that may be larger than
// the system font.
const int kTitleBarExtra = 110;
const double kTitleFontRatio = 1.25;

// Makes the shown window `box` a dialog to the window manager, one that it
// does not maximise (the _NET_WM_WINDOW_TYPE of the Extended Window
// Manager Hints). Set before the window manager has managed it: the map
// request that show() made is still in Xlib's queue, and this follows it
// in the same flush.
void MarkAsDialog(Fl_Window* box) {
  Window xid = fl_xid(box);
  if (!xid) return;
  Atom type = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False);
  Atom dialog = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(fl_display, xid, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&dialog), 1);
}

struct ButtonSpec {
  const char* label;
  int result;
  int shortcut;  // 0: none
};

class DesktopMessages : public MessageBackend {
 public:
  int Box(HWND owner, const char* text, const char* caption,
          UINT style) override {
    if (!DesktopOpenDisplay()) {
      std::fprintf(stderr, "%s: %s\n", caption, text);
      return (style & MB_TYPEMASK) == MB_YESNOCANCEL ? IDCANCEL : IDOK;
    }
    std::vector<std::string> lines = Lines(text);
    const int s = DesktopScale();
    fl_font(kSystemFont, kSystemFontSize * s);
    int text_width = 0;
    for (const std::string& l : lines)
      text_width = std::max(
          text_width, static_cast<int>(fl_width(l.c_str(), l.size()) + 0.5));
    int text_height = fl_height() * static_cast<int>(lines.size());

    const UINT type = style & MB_TYPEMASK;
    const bool question = type == MB_YESNOCANCEL || type == MB_YESNO;
    std::vector<ButtonSpec> buttons = {{"OK", IDOK, 0}};
    if (question) buttons = {{"Yes", IDYES, 'y'}, {"No", IDNO, 'n'}};
    if (type == MB_YESNOCANCEL) buttons.push_back({"Cancel", IDCANCEL, 0});
    const int nbuttons = static_cast<int>(buttons.size());
    const bool stop = (style & MB_ICONHAND) != 0;
    const bool has_icon = stop || (style & MB_ICONQUESTION) != 0;
    const int margin = 16 * s, icon = 32 * s, button_w = 80 * s,
              button_h = 26 * s;
    const int gap = 8 * s;
    int text_x = has_icon ? margin + icon + margin : margin + 4 * s;
    int body_h = std::max(text_height, has_icon ? icon : 0);
    int buttons_w = nbuttons * button_w + (nbuttons - 1) * gap;
    fl_font(kSystemFont,
            static_cast<int>(kSystemFontSize * kTitleFontRatio * s + 0.5));
    int caption_width =
        static_cast<int>(fl_width(caption) + 0.5) + kTitleBarExtra * s;
    int width = std::max({text_x + text_width + margin + 4 * s,
                          buttons_w + 2 * margin, caption_width});
    int height = margin + body_h + margin + button_h + 12 * s;
    int text_y = margin + (body_h - text_height) / 2;

    // The window manager's Close, or Escape: Cancel where there is one,
    // else No.
    Answer answer{type == MB_YESNOCANCEL ? IDCANCEL : question ? IDNO : IDOK};
    Fl_Double_Window box(width, height);
    box.copy_label(caption);
    box.set_modal();
    box.size_range(width, height, width, height);
    box.callback(Dismiss, &answer);
    if (has_icon) new BoxIcon(margin, margin + (body_h - icon) / 2, s, !stop);
    new Text(text_x, text_y, text_width, text_height, lines);
    Fl_Button* first = nullptr;
    for (int i = 0; i < nbuttons; ++i) {
      Fl_Button* b =
          new BoxButton((width - buttons_w) / 2 + i * (button_w + gap),
                        height - 12 * s - button_h, button_w, button_h,
                        buttons[i].label, i == 0);
      b->labelfont(kSystemFont);
      b->labelsize(kSystemFontSize * s);
      b->callback(Dismiss, reinterpret_cast<void*>(
                               static_cast<fl_intptr_t>(buttons[i].result)));
      if (buttons[i].shortcut) b->shortcut(buttons[i].shortcut);
      if (!first) first = b;
    }
    box.end();

    // Centred over the owner's window when it is shown.
    Fl_Window* over = nullptr;
    if (owner && IsWindow(owner) && owner->kind == WindowKind::kGeneric)
      over = static_cast<Fl_Window*>(owner->native);
    if (over && over->shown())
      box.position(over->x() + (over->w() - width) / 2,
                   over->y() + (over->h() - height) / 2);
    else
      box.position((Fl::w() - width) / 2, (Fl::h() - height) / 2);
    box.show();
    MarkAsDialog(&box);
    first->take_focus();
    while (box.shown()) Fl::wait();
    // What the box covered is painted again, all of it.
    if (over && over->shown()) over->redraw();
    return answer.result;
  }

  void Beep(UINT style) override {
    if (DesktopOpenDisplay())
      fl_beep(style == MB_ICONHAND ? FL_BEEP_ERROR : FL_BEEP_DEFAULT);
  }
};

}  // namespace

MessageBackend* DesktopMessageBackend() {
  static DesktopMessages messages;
  return &messages;
}
