// The threads of a run: each takes the next FILE in order; the first thread
// of the run prints each FILE's lines once it and those before it are done.
#include "cli/parallel_files.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

int JobsFor(int jobs) {
  if (jobs > 0) return jobs;
#ifdef _WIN32
  // Windows has no sysconf: the processors that the library counts.
  long cores = static_cast<long>(std::thread::hardware_concurrency());
#else
  long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
#endif
  return cores > 0 ? static_cast<int>(cores) : 1;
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
  auto work = [&] {
    for (int k; !stop && (k = next++) < files;) {
      Lines::Captured captured;
      Lines own(quiet, &captured);
      OrderedDisk ordered(disk, order, k);
      bool go_on = convert(k, own, ordered, &order);
      order.Done(k);
      if (!go_on) stop = true;
      std::lock_guard<std::mutex> lock(mutex);
      done[k].captured = std::move(captured);
      done[k].status = own.status();
      done[k].go_on = go_on;
      done[k].done = true;
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < jobs; ++t) threads.emplace_back(work);
  // Each FILE's lines, in order, as soon as it is done.
  for (int k = 0; k < files; ++k) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return done[k].done || (stop && next <= k); });
    if (!done[k].done) break;  // never started: the run was ended before
    Done d = std::move(done[k]);
    lock.unlock();
    lines.set_file(names[k]);
    lines.Replay(d.captured, d.status);
    if (!d.go_on) break;
  }
  for (std::thread& t : threads) t.join();
}
