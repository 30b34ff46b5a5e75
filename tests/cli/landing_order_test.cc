// The turns of names when FILEs are converted many at a time: the stem that
// two names share, and a name's wait for the FILEs before its own.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "cli/landing_order.h"

namespace {

TEST(LandingKey, TheStemThatAFreeAlternativeKeeps) {
  const struct {
    const char* name;
    const char* key;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"report (1).pdf", "report.pdf"},
      {"out/report (12).pdf", "report.pdf"},
      {"a.tar (2).gz", "a.tar.gz"},
      {"README (3)", "README"},
      {"x (a).pdf", "x (a).pdf"},  // not a number: a name of its own
      {"x ().pdf", "x ().pdf"},
      {"(1).pdf", "(1).pdf"},
      {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.key, LandingKey(c.name)) << c.name;
}

TEST(LandingOrder, ANameWaitsOnlyForEarlierFilesThatMayTakeIt) {
  LandingOrder order(3);
  order.Announce(0, {"a.pdf"});
  order.Announce(1, {"b.pdf"});
  // FILE 2 names b.pdf: FILE 1 may take it too, FILE 0 may not.
  std::atomic<bool> landed{false};
  std::thread later([&] {
    order.Await(2, "b.pdf");
    landed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(landed);
  order.Await(2, "c.pdf");  // no earlier FILE names it: no wait
  order.Done(1);
  later.join();
  EXPECT_TRUE(landed);
  // A FILE that may name anything holds every name until it ends.
  LandingOrder any(2);
  any.AnnounceAny(0);
  std::atomic<bool> passed{false};
  std::thread waiting([&] {
    any.Await(1, "z");
    passed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(passed);
  any.Done(0);
  waiting.join();
  EXPECT_TRUE(passed);
}

}  // namespace
