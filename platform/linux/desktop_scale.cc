// ScaleWindow: a whole tree of widgets made larger in place.
#include "platform/linux/desktop_scale.h"

#include <FL/Fl_Browser_.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Window.H>

namespace {

void ScaleTexts(Fl_Widget* w, int s) {
  w->labelsize(w->labelsize() * s);
  if (Fl_Input_* input = dynamic_cast<Fl_Input_*>(w))
    input->textsize(input->textsize() * s);
  if (Fl_Browser_* browser = dynamic_cast<Fl_Browser_*>(w))
    browser->textsize(browser->textsize() * s);
  if (Fl_File_Browser* files = dynamic_cast<Fl_File_Browser*>(w))
    files->iconsize(static_cast<uchar>(files->iconsize() * s));
  if (Fl_Menu_* menu = dynamic_cast<Fl_Menu_*>(w))
    menu->textsize(menu->textsize() * s);
}

// The children of `group`, whose places are all relative to one window:
// each is set directly, since a group's own resize would move and stretch
// its children by its resizing rules instead.
void ScaleChildren(Fl_Group* group, int s) {
  for (int i = 0; i < group->children(); ++i) {
    Fl_Widget* c = group->child(i);
    c->Fl_Widget::resize(c->x() * s, c->y() * s, c->w() * s, c->h() * s);
    ScaleTexts(c, s);
    if (Fl_Group* inner = c->as_group()) {
      ScaleChildren(inner, s);
      inner->init_sizes();
    }
  }
}

}  // namespace

void ScaleWindow(Fl_Window* window, int scale) {
  if (!window || scale <= 1) return;
  // Without a resizable widget the window's resize leaves its children
  // alone; they are scaled one by one below.
  Fl_Widget* resizable = window->resizable();
  window->resizable(nullptr);
  window->size(window->w() * scale, window->h() * scale);
  window->resizable(resizable);
  ScaleTexts(window, scale);
  ScaleChildren(window, scale);
  window->init_sizes();
  window->size_range(window->w() / 2, window->h() / 2);
}
