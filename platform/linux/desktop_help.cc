// The help viewer found on the display and raised (Xlib, on FLTK's display),
// or started as a process of its own.
#include "platform/linux/desktop_help.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <FL/x.H>  // last: Xlib's macros

namespace {

// True when `w` is shown, or iconified by the window manager (its WM_STATE
// says so); a viewer's hidden windows, such as its tooltips, are neither.
bool ShownOrIconic(Window w) {
  XWindowAttributes a;
  if (XGetWindowAttributes(fl_display, w, &a) && a.map_state == IsViewable)
    return true;
  Atom state = XInternAtom(fl_display, "WM_STATE", False), type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool iconic =
      XGetWindowProperty(fl_display, w, state, 0, 1, False, state, &type,
                         &format, &count, &after, &data) == Success &&
      data && count == 1 && *reinterpret_cast<long*>(data) == IconicState;
  if (data) XFree(data);
  return iconic;
}

// A top-level window of the help viewer (named "tarvik-help" in its class
// hint) on the display, whoever started it, shown or iconified; 0 when
// there is none. Looks three levels down from the root: the clients of a
// window manager's frames, and of their wrappers.
Window FindHelpViewer() {
  std::vector<Window> level = {RootWindow(fl_display, fl_screen)};
  for (int depth = 0; depth < 3; ++depth) {
    std::vector<Window> next;
    for (Window w : level) {
      Window root, parent, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(fl_display, w, &root, &parent, &children, &count))
        continue;
      for (unsigned int i = 0; i < count; ++i) {
        // FLTK names the instance as given and capitalises the class.
        XClassHint hint{};
        bool viewer = XGetClassHint(fl_display, children[i], &hint) &&
                      hint.res_name &&
                      std::strcmp(hint.res_name, "tarvik-help") == 0;
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        if (viewer && ShownOrIconic(children[i])) {
          Window found = children[i];
          XFree(children);
          return found;
        }
        next.push_back(children[i]);
      }
      if (children) XFree(children);
    }
    level.swap(next);
  }
  return 0;
}

// Brings `w` to the front: through the window manager where there is one
// (_NET_ACTIVE_WINDOW), and directly where there is none.
void RaiseWindow(Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(fl_display, "_NET_ACTIVE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // from an application
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XMapRaised(fl_display, w);
  XFlush(fl_display);
}

}  // namespace

bool RaiseOpenHelpViewer() {
  Window open = FindHelpViewer();
  if (!open) return false;
  RaiseWindow(open);
  return true;
}

bool HelpViewerRunning(pid_t pid) {
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (!f) return true;
  char stat[512];
  size_t n = std::fread(stat, 1, sizeof stat - 1, f);
  std::fclose(f);
  stat[n] = '\0';
  // "PID (NAME) STATE ...": the state follows the name's last ")".
  const char* close = std::strrchr(stat, ')');
  return !(close && close[1] == ' ' && close[2] == 'Z');
}

bool StartHelpViewer(const std::string& program, const std::string& file,
                     pid_t* pid) {
  // The viewer runs in a session of its own, as a grandchild that nobody
  // waits for, so it outlives this program; the child tells its pid.
  int told[2];
  if (pipe2(told, O_CLOEXEC) != 0) return false;
  pid_t child = fork();
  if (child < 0) {
    close(told[0]);
    close(told[1]);
    return false;
  }
  if (child == 0) {
    setsid();
    pid_t grandchild = fork();
    if (grandchild == 0) {
      for (int fd = 3; fd < 1024; ++fd) close(fd);
      execl(program.c_str(), "tarvik-help", file.c_str(),
            static_cast<char*>(nullptr));
      execlp("tarvik-help", "tarvik-help", file.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    ssize_t ignored = write(told[1], &grandchild, sizeof grandchild);
    (void)ignored;
    _exit(0);
  }
  close(told[1]);
  pid_t started = -1;
  if (read(told[0], &started, sizeof started) == sizeof started) *pid = started;
  close(told[0]);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return true;
}
