// The processes of the end-to-end tests, and XSession.
#include "tests/support/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// Runs programs as child processes and drives an X display with xdotool. Start launches Xvfb and
// learns its display number through a pipe, while Use takes a display that is already there; one
// of them has to succeed before windows are sought or clicked. Those calls go through Xdotool,
// which spawns the tool, waits for it and returns what it wrote to the scratch file. Waiting is
// mostly polling, bounded by kPatience.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t at = 0;
  // The bound is inclusive and `at` steps past the colon: in "/usr/bin:/bin", 13 characters long,
  // entries start at 0 and 9, then 14 ends the loop.
  while (at <= dirs.size()) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(at, end - at) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return "";
}

bool WaitFor(const std::function<bool()>& ready) {
  const auto deadline = Clock::now() + kPatience;
  // The condition is tested before the clock, so it is tried at least once.
  while (!ready()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The argument and environment arrays are built before fork, since the child of a threaded process
// should not allocate memory. They point into argv and env, which must stay unchanged until
// execve. A failed fork returns -1.
pid_t Spawn(const std::vector<std::string>& argv,
            const std::vector<std::string>& env_extra, const std::string& log,
            int out_fd, int keep_fd) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    // The comparison includes the equals sign: "DISPLAY=:5" replaces the inherited DISPLAY but not
    // a variable whose name merely starts that way.
    for (const std::string& x : env_extra)
      if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0)
        replaced = true;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), env_extra.begin(), env_extra.end());
  std::vector<char*> args, envp;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int err = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(in, 0);
    dup2(out_fd >= 0 ? out_fd : err, 1);
    dup2(err, 2);
    // An inherited pipe end would stay open as long as the child lives and hide the end of file
    // from its reader. keep_fd survives under its own number.
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != keep_fd) close(fd);
    // execve does not search PATH, so argv[0] must be a path. If it fails, _exit leaves without
    // running the parent's exit handlers or flushing its buffers a second time.
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// Returns the raw wait status, not the exit code: exit(1) gives 256 on Linux. -1 means that time
// ran out or that waitpid had no such child.
int WaitExit(pid_t pid) {
  int status = -1;
  bool ended = WaitFor([&] {
    pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno != EINTR);
  });
  return ended ? status : -1;
}

void Stop(pid_t pid) {
  // A child that has already ended is reaped here. The test for pid <= 0 matters because kill
  // would take 0 or -1 as a whole group of processes.
  if (pid <= 0 || waitpid(pid, nullptr, WNOHANG) != 0) return;
  kill(pid, SIGTERM);
  if (WaitExit(pid) == -1) {
    // SIGKILL cannot be caught or ignored, so the wait after it needs no deadline.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

bool XSession::Available() {
  return !FindProgram("Xvfb").empty() && !FindProgram("xdotool").empty();
}

bool XSession::Start(const std::string& log, const std::string& scratch) {
  log_ = log;
  scratch_ = scratch;
  xdotool_ = FindProgram("xdotool");
  std::string xvfb = FindProgram("Xvfb");
  if (xvfb.empty() || xdotool_.empty()) return false;
  // Xvfb finds a free display itself and writes its number to the pipe.
  int fds[2];
  if (pipe(fds) != 0) return false;
  // The pipe's write end is passed both as the number in the argument and as keep_fd, so that it
  // is still open when Xvfb writes to it.
  server_ = Spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                   "1024x768x24", "-nolisten", "tcp", "-noreset"},
                  {}, log_, -1, fds[1]);
  // Once the parent's copy is closed, an Xvfb that exits early shows up as end of file, and the
  // loop below need not wait for the deadline.
  close(fds[1]);
  std::string number;
  const auto deadline = Clock::now() + kPatience;
  // The number may come in pieces, and only the newline shows that it is whole: "9" and then "9\n"
  // give ":99".
  while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buf[16];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, n);
    }
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) return false;
  display_ = ":" + number.substr(0, number.find('\n'));
  return true;
}

bool XSession::Use(const std::string& display, const std::string& log,
                   const std::string& scratch) {
  log_ = log;
  scratch_ = scratch;
  xdotool_ = FindProgram("xdotool");
  display_ = display;
  int status = -1;
  // A harmless query tests whether the display answers; without xdotool the status stays -1 and
  // Use fails.
  if (!xdotool_.empty()) Xdotool({"getdisplaygeometry"}, &status);
  return status == 0;
}

std::string XSession::Xdotool(const std::vector<std::string>& args,
                              int* status) {
  std::vector<std::string> argv = {xdotool_};
  argv.insert(argv.end(), args.begin(), args.end());
  // Each call empties the scratch file, so calls sharing it must not overlap.
  int out = open(scratch_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = Spawn(argv, {"DISPLAY=" + display_}, log_, out);
  close(out);
  int s = WaitExit(pid);
  // Stop ends a tool that outlasted the wait, before its output is read.
  if (s == -1) Stop(pid);
  if (status) *status = s;
  return Contents(scratch_);
}

// The name is matched whole and literally: "a (1)" becomes "^a \(1\)$". Of several matches the
// first id printed is taken; no output gives 0, which AwaitWindow reads as not there yet.
unsigned long XSession::FindWindow(const std::string& name) {
  std::string pattern = "^";
  for (char c : name) {
    if (std::strchr(".^$*+?()[]{}|\\", c)) pattern += '\\';
    pattern += c;
  }
  pattern += "$";
  std::string ids = Xdotool({"search", "--onlyvisible", "--name", pattern});
  return std::strtoul(ids.c_str(), nullptr, 10);
}

unsigned long XSession::AwaitWindow(const std::string& name) {
  unsigned long id = 0;
  WaitFor([&] { return (id = FindWindow(name)) != 0; });
  return id;
}

void XSession::ClickAt(unsigned long window, int x, int y) {
  Xdotool({"mousemove", "--window", std::to_string(window), std::to_string(x),
           std::to_string(y), "click", "1"});
}

std::pair<int, int> XSession::Size(unsigned long window) {
  std::string g =
      Xdotool({"getwindowgeometry", "--shell", std::to_string(window)});
  // The output has lines such as WIDTH=640; 6 and 7 skip the keys, and atoi stops at the line's
  // end. A missing key gives {0, 0}.
  size_t w = g.find("WIDTH="), h = g.find("HEIGHT=");
  if (w == std::string::npos || h == std::string::npos) return {0, 0};
  return {std::atoi(g.c_str() + w + 6), std::atoi(g.c_str() + h + 7)};
}
