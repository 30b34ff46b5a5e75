// A real X server for the end-to-end tests of the window (Linux's and
// tarvik.exe's under Wine): Xvfb on a free display, driven by xdotool, and
// the processes around it. Every wait is bounded by kPatience.
#ifndef TARVIK_TESTS_SUPPORT_X_SESSION_H_
#define TARVIK_TESTS_SUPPORT_X_SESSION_H_

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

const auto kPatience = std::chrono::seconds(30);

// The path of the program `name` on PATH, or "".
std::string FindProgram(const std::string& name);

// Polls `ready` every 20 ms until it holds (true) or the patience runs out
// (false).
bool WaitFor(const std::function<bool()>& ready);

// Starts `argv` with `env_extra` added to (or replacing entries of) the
// environment, standard input from /dev/null, standard output to `out_fd`
// (-1: to `log`), standard error to `log`; `keep_fd` stays open in it.
// Returns its pid.
pid_t Spawn(const std::vector<std::string>& argv,
            const std::vector<std::string>& env_extra, const std::string& log,
            int out_fd = -1, int keep_fd = -1);

// Waits for `pid` to end within the patience; its status, or -1.
int WaitExit(pid_t pid);

// Ends `pid` (SIGTERM, then SIGKILL) when it still runs, and reaps it.
void Stop(pid_t pid);

// One Xvfb and xdotool on it. Not copied: it owns the server.
class XSession {
 public:
  XSession() = default;
  ~XSession() { Stop(server_); }
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // Whether Xvfb and xdotool are installed.
  static bool Available();
  // Starts Xvfb on a free display of 1024 x 768, its messages and
  // xdotool's into `log`; `scratch` is a file for xdotool's output. False
  // when no display came.
  bool Start(const std::string& log, const std::string& scratch);
  // Drives the X server that runs on `display` (":N"), which someone else
  // started and ends, as Start's would be. False when it cannot be reached.
  bool Use(const std::string& display, const std::string& log,
           const std::string& scratch);
  // ":N".
  const std::string& display() const { return display_; }

  // Runs xdotool with `args` on the display; its standard output, its
  // status into *status (-1: it did not end).
  std::string Xdotool(const std::vector<std::string>& args,
                      int* status = nullptr);
  // The first visible window whose name is exactly `name`, or 0.
  unsigned long FindWindow(const std::string& name);
  // FindWindow, waited for; 0 when it did not come.
  unsigned long AwaitWindow(const std::string& name);
  // A click of the first button at (`x`, `y`) of `window`.
  void ClickAt(unsigned long window, int x, int y);
  // The width and height of `window`; 0, 0 when it cannot be read.
  std::pair<int, int> Size(unsigned long window);

 private:
  std::string xdotool_, log_, scratch_, display_;
  pid_t server_ = -1;
};

#endif  // TARVIK_TESTS_SUPPORT_X_SESSION_H_
