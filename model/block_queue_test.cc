#include "model/block_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/watchdog.h"

namespace ftx {
namespace {

using namespace std::chrono_literals;

constexpr unsigned COUNT = 4;  // a small ring: it fills and empties often
using queue = block_queue<unsigned, COUNT>;

struct queue_case {
  const char* name;
  thread_end thread;
  queue_pace pace;
};

// Every wait goes to sleep at once, or the thread sleeps as soon as it
// waits while the program tries first, or the pace of the programs.
const queue_case QUEUE_CASES[] = {
    {"ThreadConsumesAllSleep", thread_end::consumer, {{0, 0}, {0, 0}}},
    {"ThreadProducesAllSleep", thread_end::producer, {{0, 0}, {0, 0}}},
    {"ThreadConsumesThreadSleeps", thread_end::consumer, {{3000, 0}, {0, 0}}},
    {"ThreadProducesThreadSleeps", thread_end::producer, {{3000, 0}, {0, 0}}},
    {"ThreadConsumesProgramSleeps", thread_end::consumer, {{0, 0}, {3000, 0}}},
    {"ThreadConsumesAsPrograms", thread_end::consumer, {}},
    {"ThreadProducesAsPrograms", thread_end::producer, {}},
};

// A pause of 0 to 63 steps, different each time: the two ends meet at
// every moment of each other's hand-over.
void pause(unsigned& seed) {
  seed = seed * 1103515245u + 12345u;
  volatile unsigned steps = (seed >> 16) % 64;
  while (steps > 0) steps = steps - 1;
}

void PrintTo(const queue_case& c, std::ostream* os) { *os << c.name; }

class BlockQueueTest : public ::testing::TestWithParam<queue_case> {};

// The consumer takes every block in order, then learns of the end.  A
// wake lost on the way leaves both ends asleep, which the watchdog reports.
TEST_P(BlockQueueTest, BlocksArriveInOrderThenTheEnd) {
  const queue_case& c = GetParam();
  constexpr unsigned BLOCKS = 100'000;
  testing::watchdog dog(std::string("the queue run ") + c.name, 5s);
  queue q(c.thread, c.pace);
  for (int round = 0; round < 2; ++round) {
    unsigned taken = 0;
    bool in_order = true;
    std::thread consumer([&] {
      unsigned seed = 7;
      while (const unsigned* b = q.oldest()) {
        in_order = in_order && *b == taken;
        ++taken;
        pause(seed);
        q.pop();
      }
    });
    unsigned seed = 3;
    for (unsigned n = 0; n < BLOCKS; ++n) {
      unsigned* b = q.room();
      ASSERT_NE(b, nullptr);
      *b = n;
      q.push();
      pause(seed);
      if (n % 1000 == 999) q.wait_until_empty();
    }
    q.end();
    consumer.join();
    EXPECT_TRUE(in_order);
    EXPECT_EQ(taken, BLOCKS);
    q.reset();  // and the second round starts from nothing
  }
}

// A producer waiting for room learns of the end, and so does a consumer
// waiting for a block: the waits of both ends come back empty.
TEST_P(BlockQueueTest, TheEndEndsEveryWait) {
  const queue_case& c = GetParam();
  testing::watchdog dog(std::string("the ended waits of ") + c.name, 5s);
  queue q(c.thread, c.pace);
  // A full ring: the producer waits for room.
  for (unsigned n = 0; n < COUNT; ++n) {
    *q.room() = n;
    q.push();
  }
  unsigned not_yet = 0;
  unsigned* room = &not_yet;
  std::thread producer([&] { room = q.room(); });
  std::this_thread::sleep_for(2ms);
  q.end();
  producer.join();
  EXPECT_EQ(room, nullptr);
  // The blocks pushed before the end are still taken.
  for (unsigned n = 0; n < COUNT; ++n) {
    ASSERT_NE(q.oldest(), nullptr);
    EXPECT_EQ(*q.oldest(), n);
    q.pop();
  }
  EXPECT_EQ(q.oldest(), nullptr);

  // An empty ring: the consumer waits for a block.
  q.reset();
  const unsigned* oldest = &not_yet;
  std::thread consumer([&] { oldest = q.oldest(); });
  std::this_thread::sleep_for(2ms);
  q.end();
  consumer.join();
  EXPECT_EQ(oldest, nullptr);
}

TEST(BlockQueueTest, TheSecondOldestIsThereOnlyOncePushed) {
  queue q(thread_end::consumer);
  EXPECT_EQ(q.second_oldest(), nullptr);
  *q.room() = 10;
  q.push();
  EXPECT_EQ(q.second_oldest(), nullptr);
  *q.room() = 11;
  q.push();
  ASSERT_NE(q.second_oldest(), nullptr);
  EXPECT_EQ(*q.second_oldest(), 11u);
  EXPECT_EQ(*q.oldest(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Paces, BlockQueueTest, ::testing::ValuesIn(QUEUE_CASES),
                         [](const ::testing::TestParamInfo<queue_case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ftx
