// The turns of names when FILEs are converted many at a time: the stem that
// two names share, and a name's wait for the FILEs before its own.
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
  LandingOrder order(4);
  order.Announce(0, {"a.pdf"});
  order.Announce(1, {"b.pdf"});
  // FILE 2 has not announced yet: it holds every name for the FILEs after
  // it.
  const struct {
    int k;
    const char* key;
    bool may;
  } before[] = {
      {0, "a.pdf", true},   // nothing before FILE 0
      {1, "a.pdf", false},  // FILE 0 may take it
      {1, "b.pdf", true},   // its own key: nothing before it takes it
      {2, "b.pdf", false},  // FILE 1 may
      {2, "c.pdf", true},   // no earlier FILE names it
      {3, "c.pdf", false},  // FILE 2 has not said what it names
  };
  for (const auto& c : before)
    EXPECT_EQ(c.may, order.MayLand(c.k, c.key)) << c.k << " " << c.key;
  order.AnnounceAny(2);  // may name anything, until it ends
  EXPECT_FALSE(order.MayLand(3, "z"));
  order.Done(1);
  EXPECT_TRUE(order.MayLand(2, "b.pdf"));
  EXPECT_FALSE(order.MayLand(3, "b.pdf"));
  order.Done(2);
  EXPECT_TRUE(order.MayLand(3, "b.pdf"));
  EXPECT_FALSE(order.MayLand(3, "a.pdf"));  // FILE 0 is still running
}

TEST(LandingOrder, AStopEndsEveryWaitAndTakesNoName) {
  LandingOrder order(2);
  order.AnnounceAny(0);
  bool landed = true;
  std::thread waiting([&] { landed = order.Await(1, "x"); });
  order.Stop();
  waiting.join();
  EXPECT_FALSE(landed);
  EXPECT_FALSE(order.Await(1, "x"));  // and none after
}

}  // namespace
