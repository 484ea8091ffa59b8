#include "model/read_ahead.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "tests/memory_platform.h"
#include "tests/watchdog.h"

namespace ftx {
namespace {

using testing::memory_platform;

// 200 blocks of text that tell which block they are, and a short last one.
std::string numbered_blocks() {
  std::string text;
  for (int n = 0; text.size() < 200 * read_ahead::SLOT_SIZE; ++n) text += std::to_string(n) + " ";
  text.resize(200 * read_ahead::SLOT_SIZE);
  return text + "the last, short block";
}

// Takes every block until the end or a failure; gives what was taken and
// the last result.
long take_all(read_ahead& ahead, std::string* taken) {
  char block[read_ahead::SLOT_SIZE];
  long n;
  while ((n = ahead.next(block)) > 0) taken->append(block, size_t(n));
  return n;
}

// IN.FTX of numbered blocks, open, and read ahead from its start.
struct reading_ahead {
  explicit reading_ahead(long read_failure_at = -1, queue_pace pace = {}) : ahead(pace) {
    sys.files["IN.FTX"] = numbered_blocks();
    sys.read_failure_at = read_failure_at;
    handle = sys.open_existing("IN.FTX", file_access::read_only);
    ahead.start(sys, handle, &owner);
  }
  memory_platform sys;
  int handle;
  int owner = 0;
  read_ahead ahead;
};

TEST(ReadAheadTest, BlocksComeInOrderThenTheEnd) {
  reading_ahead r;
  EXPECT_EQ(r.ahead.owner(), &r.owner);
  std::string taken;
  EXPECT_EQ(take_all(r.ahead, &taken), 0);
  EXPECT_EQ(taken, r.sys.files["IN.FTX"]);
  char block[read_ahead::SLOT_SIZE];
  EXPECT_EQ(r.ahead.next(block), 0);  // the end stays
  r.ahead.stop();
  EXPECT_EQ(r.ahead.owner(), nullptr);
}

TEST(ReadAheadTest, AFailureComesWhereTheReadWouldHaveFailed) {
  reading_ahead r(100 * 1024 + 10);
  std::string taken;
  EXPECT_EQ(take_all(r.ahead, &taken), -EIO);
  EXPECT_EQ(taken, r.sys.files["IN.FTX"].substr(0, 100 * 1024 + 10));
}

TEST(ReadAheadTest, StoppedInTheMiddleAndStartedAgain) {
  reading_ahead r;
  char block[read_ahead::SLOT_SIZE];
  ASSERT_EQ(r.ahead.next(block), 1024);
  r.ahead.stop();  // the thread may be anywhere ahead: the caller seeks
  r.sys.seek(r.handle, 1024);
  r.ahead.start(r.sys, r.handle, &r.owner);
  std::string taken;
  EXPECT_EQ(take_all(r.ahead, &taken), 0);
  EXPECT_EQ(taken, r.sys.files["IN.FTX"].substr(1024));
}

// Reading ahead stopped after every count of blocks taken, at the end and
// past it, with every wait of both sides going to sleep at once: a lost
// wake leaves the run hung, which the watchdog reports.
TEST(ReadAheadTest, EveryRunEndsAtEveryPoint) {
  using namespace std::chrono_literals;
  reading_ahead r(-1, queue_pace{{0, 0}, {0, 0}});
  const std::string& file = r.sys.files["IN.FTX"];
  const long blocks = long(file.size() / read_ahead::SLOT_SIZE) + 1;
  char block[read_ahead::SLOT_SIZE];
  for (long count = 0; count <= blocks + 1; ++count) {
    testing::watchdog dog("reading " + std::to_string(count) + " blocks ahead", 5s);
    r.sys.seek(r.handle, 0);
    r.ahead.start(r.sys, r.handle, &r.owner);
    std::string taken;
    long n = 1;
    for (long k = 0; k < count && n > 0; ++k) {
      n = r.ahead.next(block);
      if (n > 0) taken.append(block, size_t(n));
    }
    r.ahead.stop();
    ASSERT_EQ(taken, file.substr(0, taken.size()));
    ASSERT_EQ(taken.size(), std::min(file.size(), size_t(count) * read_ahead::SLOT_SIZE));
  }
}

}  // namespace
}  // namespace ftx
