// tarvik-help FILE: the help viewer that WinHelp starts as a program of its
// own. Shows FILE (HTML) in FLTK's help view, with its links, until the user
// closes it; a file that cannot be read is reported in a box. Drawn at the
// scale of Tarvik's windows (TARVIK_SCALE, the display's Xft.dpi).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Help_Dialog.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include "platform/linux/desktop_scale.h"
#include "platform/linux/display_scale.h"

#include <FL/x.H>  // last: Xlib's macros

int main(int argc, char** argv) {
  std::string a = argc == 2 ? argv[1] : "";
  if (a == "--version" || a == "-V") {
    std::fputs("tarvik-help (Tarvik) " TARVIK_VERSION "\n", stdout);
    return 0;
  }
  if (a == "--help" || a == "-h") {
    std::fputs("Usage: tarvik-help FILE\nShow the help file FILE (HTML).\n",
               stdout);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarvik-help FILE\n");
    return 2;
  }
  Fl::background(192, 192, 192);
  // The class by which Tarvik finds an open viewer to raise.
  Fl_Window::default_xclass("tarvik-help");
  const char* file = argv[1];
  std::ifstream in(file, std::ios::binary);
  if (access(file, R_OK) != 0 || !in) {
    fl_message_title("Help");
    fl_alert("Cannot find the help file %s.", file);
    return 1;
  }
  // The text is given to the view as it is: loading it by name would take a
  // "#" in the path for an anchor. Its links lead within the text.
  std::ostringstream text;
  text << in.rdbuf();
  fl_open_display();
  const int scale = DisplayScale(std::getenv("TARVIK_SCALE"),
                                 XResourceManagerString(fl_display));
  Fl::scrollbar_size(Fl::scrollbar_size() * scale);
  Fl_Help_Dialog help;
  help.value(text.str().c_str());
  help.show();
  // The dialog keeps its window to itself: it is the one just shown. Its
  // text is scaled by the dialog, which lays it out again.
  ScaleWindow(Fl::first_window(), scale);
  help.textsize(static_cast<Fl_Fontsize>(help.textsize() * scale));
  return Fl::run();
}
