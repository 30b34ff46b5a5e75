// XdndDrop: the source's side of XDND version 5 (Enter, Position, Status,
// Drop, the selection request, Finished) with Xlib.
#include "tests/window/xdnd_source.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

namespace {

// Plays the source in one drag and drop. It owns the XdndSelection selection through a 1x1 window
// that is never mapped, checks the target's XdndAware property, then sends Enter and Position. An
// event loop drives the rest: an accepting status triggers the drop, a selection request is
// answered with the data, and Finished means success. Session holds the connection, both windows
// and the offered type for its helpers.
struct Session {
  Display* d;
  Window source;
  Window target;
  Atom type;

  // False makes the server create a name it does not know yet, rather than return None.
  Atom A(const char* name) { return XInternAtom(d, name, False); }

  void Send(const char* message, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = target;
    e.xclient.message_type = A(message);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(source);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, target, False, NoEventMask, &e);
    XFlush(d);
  }

  // The next event within the patience; false when none came.
  bool Next(XEvent* e, std::chrono::steady_clock::time_point deadline) {
    // XPending also counts events Xlib has already read from the socket; poll alone would miss
    // those and could sleep until the deadline.
    while (!XPending(d)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) return false;
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left));
    }
    XNextEvent(d, e);
    return true;
  }
};

}  // namespace

bool XdndDrop(const std::string& display, unsigned long target, int x, int y,
              const std::string& type, const std::string& data,
              std::string* error) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) {
    *error = "cannot open the display " + display;
    return false;
  }
  Session s{d, 0, static_cast<Window>(target), 0};
  s.type = s.A(type.c_str());
  s.source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, s.A("XdndSelection"), s.source, CurrentTime);

  bool ok = false;
  Atom actual;
  int format;
  unsigned long count, after;
  unsigned char* aware = nullptr;
  // A missing property still returns Success, with no items, so the count has to be tested too.
  if (XGetWindowProperty(d, s.target, s.A("XdndAware"), 0, 1, False,
                         AnyPropertyType, &actual, &format, &count, &after,
                         &aware) != Success ||
      count == 0) {
    *error = "the target is not XdndAware";
  } else {
    Window child;
    int rx, ry;
    // XdndPosition carries root window coordinates, while the caller's are relative to the target.
    XTranslateCoordinates(d, s.target, DefaultRootWindow(d), x, y, &rx, &ry,
                          &child);
    // The protocol version sits in the top byte. The low bit stays clear because the single type
    // fits in the message itself.
    s.Send("XdndEnter", 5L << 24, static_cast<long>(s.type), 0, 0);
    // The point is packed into one long: (300, 200) becomes 300 * 65536 + 200 = 19661000.
    s.Send("XdndPosition", 0, (static_cast<long>(rx) << 16) | ry, CurrentTime,
           static_cast<long>(s.A("XdndActionCopy")));
    // One deadline covers the whole exchange, so further events do not extend the wait.
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool accepted = false, dropped = false;
    *error = "the target did not answer";
    XEvent e;
    while (s.Next(&e, deadline)) {
      if (e.type == ClientMessage &&
          e.xclient.message_type == s.A("XdndStatus")) {
        accepted = e.xclient.data.l[1] & 1;
        if (!accepted) {
          *error = "the target refused the drop";
          break;
        }
        // A target may send more than one status, but the drop must go out once.
        if (!dropped) s.Send("XdndDrop", 0, CurrentTime, 0, 0);
        dropped = true;
      } else if (e.type == SelectionRequest) {
        // The target asks for the data, in the type it chose.
        XSelectionRequestEvent& r = e.xselectionrequest;
        // The data is stored before the notification, since the requestor reads the property once
        // notified.
        XChangeProperty(d, r.requestor, r.property, r.target, 8,
                        PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
        XEvent notify{};
        notify.xselection.type = SelectionNotify;
        notify.xselection.requestor = r.requestor;
        notify.xselection.selection = r.selection;
        notify.xselection.target = r.target;
        notify.xselection.property = r.property;
        notify.xselection.time = r.time;
        XSendEvent(d, r.requestor, False, NoEventMask, &notify);
        XFlush(d);
      } else if (e.type == ClientMessage &&
                 e.xclient.message_type == s.A("XdndFinished")) {
        ok = true;
        break;
      }
    }
  }
  if (aware) XFree(aware);
  XDestroyWindow(d, s.source);
  XCloseDisplay(d);
  return ok;
}
