#include "model/waiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/watchdog.h"

namespace ftx {
namespace {

using namespace std::chrono_literals;

// Two threads hand a ball back and forth.  Each hand-over publishes the
// new count with a release store, as a queue publishes a block, then wakes
// the other side.  A side that does not try before it waits goes to sleep
// on every wait, just as the other side, having seen the ball, answers
// after a pause that sweeps through the moment the first one goes to sleep:
// a wake lost there leaves both asleep.
struct rally {
  std::atomic<unsigned> ball{0};
  waiter sides[2];
};

struct rally_case {
  const char* name;
  int spins[2];
  bool only_if_sleeping;  // wakes by wake_if_sleeping() rather than wake()
};

void play(rally& r, int side, unsigned rounds, const rally_case& c) {
  unsigned seed = 12345u + unsigned(side);
  for (unsigned n = unsigned(side); n < 2 * rounds; n += 2) {
    r.sides[side].wait_until([&] { return r.ball.load(std::memory_order_acquire) == n; },
                             c.spins[side]);
    seed = seed * 1103515245u + 12345u;
    volatile unsigned steps = (seed >> 16) % 64;
    while (steps > 0) steps = steps - 1;
    r.ball.store(n + 1, std::memory_order_release);
    waiter& other = r.sides[1 - side];
    if (c.only_if_sleeping)
      other.wake_if_sleeping();
    else
      other.wake();
  }
}

void PrintTo(const rally_case& c, std::ostream* os) { *os << c.name; }

class WaiterRallyTest : public ::testing::TestWithParam<rally_case> {};

TEST_P(WaiterRallyTest, NoHandOverIsLost) {
  const rally_case& c = GetParam();
  constexpr unsigned ROUNDS = 100'000;
  testing::watchdog dog(std::string("the rally ") + c.name, 5s);
  rally r;
  std::thread other([&] { play(r, 1, ROUNDS, c); });
  play(r, 0, ROUNDS, c);
  other.join();
  EXPECT_EQ(r.ball.load(), 2 * ROUNDS);
}

INSTANTIATE_TEST_SUITE_P(
    Rallies, WaiterRallyTest,
    ::testing::Values(rally_case{"BothSleep", {0, 0}, false},
                      rally_case{"FirstSleeps", {0, 3000}, false},
                      rally_case{"SecondSleeps", {3000, 0}, false},
                      rally_case{"FirstSleepsWokenIfSleeping", {0, 3000}, true}),
    [](const ::testing::TestParamInfo<rally_case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ftx
