// The desktop's message boxes and beeps: a modal box over its owner with the
// caption as its title, the text, the stop icon for MB_ICONHAND, and one OK
// button; the beep is the display's bell. Without a display a box becomes a
// line on standard error, "CAPTION: TEXT".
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

#include "platform/desktop_backend.h"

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

// The stop icon: a red disc with a white bar, `s` times as large.
class StopIcon : public Fl_Box {
 public:
  StopIcon(int x, int y, int s) : Fl_Box(x, y, 32 * s, 32 * s), s_(s) {}
  void draw() override {
    fl_color(FL_BLACK);
    fl_pie(x(), y(), 32 * s_, 32 * s_, 0, 360);
    fl_color(fl_rgb_color(255, 0, 0));
    fl_pie(x() + s_, y() + s_, 30 * s_, 30 * s_, 0, 360);
    fl_color(FL_WHITE);
    fl_rectf(x() + 7 * s_, y() + 13 * s_, 18 * s_, 6 * s_);
  }

 private:
  int s_;
};

void Dismiss(Fl_Widget* widget, void*) {
  Fl_Window* window = widget->window() ? widget->window() : widget->as_window();
  if (window) window->hide();
}

class DesktopMessages : public MessageBackend {
 public:
  int Box(HWND owner, const char* text, const char* caption,
          UINT style) override {
    if (!DesktopOpenDisplay()) {
      std::fprintf(stderr, "%s: %s\n", caption, text);
      return IDOK;
    }
    std::vector<std::string> lines = Lines(text);
    const int s = DesktopScale();
    fl_font(kSystemFont, kSystemFontSize * s);
    int text_width = 0;
    for (const std::string& l : lines)
      text_width = std::max(
          text_width, static_cast<int>(fl_width(l.c_str(), l.size()) + 0.5));
    int text_height = fl_height() * static_cast<int>(lines.size());

    const bool stop = (style & MB_ICONHAND) != 0;
    const int margin = 16 * s, icon = 32 * s, button_w = 80 * s,
              button_h = 26 * s;
    int text_x = stop ? margin + icon + margin : margin + 4 * s;
    int body_h = std::max(text_height, stop ? icon : 0);
    int width =
        std::max(text_x + text_width + margin + 4 * s, button_w + 2 * margin);
    int height = margin + body_h + margin + button_h + 12 * s;
    int text_y = margin + (body_h - text_height) / 2;

    Fl_Double_Window box(width, height);
    box.copy_label(caption);
    box.set_modal();
    box.callback(Dismiss);  // the window manager's Close, or Escape
    if (stop) new StopIcon(margin, margin + (body_h - icon) / 2, s);
    new Text(text_x, text_y, text_width, text_height, lines);
    Fl_Button* ok =
        new Fl_Button((width - button_w) / 2, height - 12 * s - button_h,
                      button_w, button_h, "OK");
    ok->shortcut(FL_Enter);
    ok->labelfont(kSystemFont);
    ok->labelsize(kSystemFontSize * s);
    ok->callback(Dismiss);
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
    ok->take_focus();
    while (box.shown()) Fl::wait();
    return IDOK;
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
