#include "model/read_ahead.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/memory_platform.h"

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

TEST(ReadAheadTest, BlocksComeInOrderThenTheEnd) {
  memory_platform sys;
  sys.files["IN.FTX"] = numbered_blocks();
  int handle = sys.open_existing("IN.FTX", file_access::read_only);
  int owner = 0;
  read_ahead ahead;
  ahead.start(sys, handle, &owner);
  EXPECT_EQ(ahead.owner(), &owner);
  std::string taken;
  EXPECT_EQ(take_all(ahead, &taken), 0);
  EXPECT_EQ(taken, sys.files["IN.FTX"]);
  char block[read_ahead::SLOT_SIZE];
  EXPECT_EQ(ahead.next(block), 0);  // the end stays
  ahead.stop();
  EXPECT_EQ(ahead.owner(), nullptr);
}

TEST(ReadAheadTest, AFailureComesWhereTheReadWouldHaveFailed) {
  memory_platform sys;
  sys.files["IN.FTX"] = numbered_blocks();
  sys.read_failure_at = 100 * 1024 + 10;
  int handle = sys.open_existing("IN.FTX", file_access::read_only);
  int owner = 0;
  read_ahead ahead;
  ahead.start(sys, handle, &owner);
  std::string taken;
  EXPECT_EQ(take_all(ahead, &taken), -EIO);
  EXPECT_EQ(taken, sys.files["IN.FTX"].substr(0, 100 * 1024 + 10));
  ahead.stop();
}

TEST(ReadAheadTest, StoppedInTheMiddleAndStartedAgain) {
  memory_platform sys;
  sys.files["IN.FTX"] = numbered_blocks();
  int handle = sys.open_existing("IN.FTX", file_access::read_only);
  int owner = 0;
  read_ahead ahead;
  ahead.start(sys, handle, &owner);
  char block[read_ahead::SLOT_SIZE];
  ASSERT_EQ(ahead.next(block), 1024);
  ahead.stop();  // the thread may be anywhere ahead: the caller seeks
  sys.seek(handle, 1024);
  ahead.start(sys, handle, &owner);
  std::string taken;
  EXPECT_EQ(take_all(ahead, &taken), 0);
  EXPECT_EQ(taken, sys.files["IN.FTX"].substr(1024));
}

}  // namespace
}  // namespace ftx
