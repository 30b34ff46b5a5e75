// The threads of a run: each takes the next FILE in order; the first thread
// of the run prints each FILE's lines once it and those before it are done.
#include "cli/parallel_files.h"

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/cli_process.h"

#ifndef _WIN32
namespace {

// The signal that wakes a worker's read that waits, once Ctrl-C came.
const int kWake = SIGUSR2;

extern "C" void Wake(int) {}  // its work is done by interrupting the read

}  // namespace
#endif

int JobsFor(int jobs) {
#ifdef _WIN32
  // Windows has no sysconf: the processors that the library counts.
  long cores = static_cast<long>(std::thread::hardware_concurrency());
#else
  long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
#endif
  long n = jobs > 0 ? jobs : cores > 0 ? cores : 1;
  // Each conversion may hold a live temporary, of which a run keeps 64.
  return static_cast<int>(std::min(n, kMaxJobs));
}

void RunFiles(const std::vector<std::string>& names, int jobs, Lines& lines,
              Disk& disk, const ConvertOne& convert, bool quiet) {
  const int files = static_cast<int>(names.size());
  jobs = std::min(JobsFor(jobs), files);
  if (jobs <= 1) {
    for (int k = 0; k < files; ++k)
      if (!convert(k, lines, disk, nullptr)) return;
    return;
  }
  LandingOrder order(files);
  struct Done {
    bool done = false;
    bool go_on = true;
    int status = 0;
    Lines::Captured captured;
  };
  std::vector<Done> done(files);
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  int running = jobs;  // threads not yet ended; under `mutex`
  auto work = [&] {
    for (int k; !stop && (k = next++) < files;) {
      Lines::Captured captured;
      Lines own(quiet, &captured);
      OrderedDisk ordered(disk, order, k);
      bool go_on = convert(k, own, ordered, &order);
      order.Done(k);
      if (!go_on) {
        stop = true;
        order.Stop();  // the FILEs waiting for a name's turn take none
      }
      std::lock_guard<std::mutex> lock(mutex);
      done[k].captured = std::move(captured);
      done[k].status = own.status();
      done[k].go_on = go_on;
      done[k].done = true;
      changed.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex);
    --running;
    changed.notify_all();
  };
#ifndef _WIN32
  // The signals that end or stop the run are the first thread's alone, so
  // that their handlers never run in a worker between its making and its
  // registering a temporary. A worker's read that waits for a pipe is
  // woken by kWake instead, once Ctrl-C came.
  struct sigaction wake, wake_before;
  std::memset(&wake, 0, sizeof wake);
  wake.sa_handler = Wake;
  sigemptyset(&wake.sa_mask);
  sigaction(kWake, &wake, &wake_before);  // no SA_RESTART: reads return
  sigset_t signals, before;
  sigemptyset(&signals);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, sig);
  pthread_sigmask(SIG_BLOCK, &signals, &before);
#endif
  std::vector<std::thread> threads;
  for (int t = 0; t < jobs; ++t) threads.emplace_back(work);
#ifndef _WIN32
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
  // Waits under `lock` until `ready`, waking the workers for as long as a
  // Ctrl-C has come and they are not done.
  auto wait = [&](std::unique_lock<std::mutex>& lock, auto ready) {
    while (!ready()) {
      changed.wait_for(lock, std::chrono::milliseconds(100));
      if (!Interrupted()) continue;
      stop = true;
      order.Stop();
#ifndef _WIN32
      for (std::thread& t : threads) pthread_kill(t.native_handle(), kWake);
#endif
    }
  };
  // Each FILE's lines, in order, as soon as it is done.
  for (int k = 0; k < files; ++k) {
    std::unique_lock<std::mutex> lock(mutex);
    wait(lock, [&] { return done[k].done || (stop && next <= k); });
    if (!done[k].done) break;  // never started: the run was ended before
    Done d = std::move(done[k]);
    lock.unlock();
    lines.set_file(names[k]);
    lines.Replay(d.captured, d.status);
    if (!d.go_on) break;
  }
  {
    std::unique_lock<std::mutex> lock(mutex);
    wait(lock, [&] { return running == 0; });
  }
  for (std::thread& t : threads) t.join();
#ifndef _WIN32
  sigaction(kWake, &wake_before, nullptr);
#endif
}
