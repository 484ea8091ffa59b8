#include "model/write_behind.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "tests/memory_platform.h"
#include "tests/watchdog.h"

namespace ftx {
namespace {

using testing::memory_platform;

// Block n of a test file: 1024 bytes that tell which block they are.
std::string block(int n) {
  std::string text = "block " + std::to_string(n) + " ";
  std::string data;
  while (data.size() < write_behind::SLOT_SIZE) data += text;
  data.resize(write_behind::SLOT_SIZE);
  return data;
}

TEST(WriteBehindTest, BlocksReachTheFileInOrder) {
  memory_platform sys;
  int handle = sys.create_new("OUT.FTX", file_access::read_write);
  int owner = 0;
  write_behind behind;
  std::string expected;
  for (int round = 0; round < 2; ++round) {
    // Many more blocks than slots; the second round after the thread ended.
    for (int n = 0; n < 1000; ++n) {
      ASSERT_TRUE(behind.hand_over(sys, handle, &owner, block(n).data(), block(n).size()));
      expected += block(n);
    }
    EXPECT_EQ(behind.pending_owner(), &owner);
    write_behind::failure failure = behind.wait_until_written();
    EXPECT_EQ(failure.owner, nullptr);
    EXPECT_EQ(behind.pending_owner(), nullptr);
    EXPECT_EQ(sys.files["OUT.FTX"], expected);
    behind.finish();
  }
}

TEST(WriteBehindTest, AFailedBlockDropsTheBlocksAfterIt) {
  memory_platform sys;
  int handle = sys.create_new("OUT.FTX", file_access::read_write);
  // Block 100 is stored in part, then the disk is full.
  sys.disk_space = 100 * 1024 + 300;
  int owner = 0;
  write_behind behind;
  std::string expected;
  int handed = 0;
  for (int n = 0; n < 300 && behind.hand_over(sys, handle, &owner, block(n).data(), 1024); ++n) {
    expected += block(n);
    ++handed;
  }
  EXPECT_GT(handed, 100);
  write_behind::failure failure = behind.wait_until_written();
  EXPECT_EQ(failure.owner, &owner);
  EXPECT_EQ(failure.error, -ENOSPC);
  EXPECT_EQ(sys.files["OUT.FTX"], expected.substr(0, 100 * 1024 + 300));

  // Once the failure is taken, blocks are written again.
  sys.disk_space = -1;
  ASSERT_TRUE(behind.hand_over(sys, handle, &owner, block(7).data(), 1024));
  EXPECT_EQ(behind.wait_until_written().owner, nullptr);
  EXPECT_EQ(sys.files["OUT.FTX"], expected.substr(0, 100 * 1024 + 300) + block(7));
}

// Runs of a few small blocks, each ended by a wait until written or a
// finish at every count of blocks, with every wait of both sides going to
// sleep at once: a lost wake leaves the run hung, which the watchdog
// reports.
TEST(WriteBehindTest, EveryRunEndsAtEveryPoint) {
  using namespace std::chrono_literals;
  const queue_pace sleepy{{0, 0}, {0, 0}};
  memory_platform sys;
  int handle = sys.create_new("OUT.FTX", file_access::read_write);
  int owner = 0;
  write_behind behind(sleepy);
  std::string expected;
  for (int count = 0; count < 300; ++count) {
    testing::watchdog dog("writing " + std::to_string(count) + " blocks behind", 5s);
    for (int n = 0; n < count; ++n) {
      std::string b = block(n).substr(0, size_t(1 + n % 13));
      ASSERT_TRUE(behind.hand_over(sys, handle, &owner, b.data(), b.size()));
      expected += b;
    }
    if (count % 2 == 0) {
      EXPECT_EQ(behind.wait_until_written().owner, nullptr);
    } else {
      behind.finish();
    }
    ASSERT_EQ(sys.files["OUT.FTX"], expected) << count << " blocks";
  }
}

}  // namespace
}  // namespace ftx
